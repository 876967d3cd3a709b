#pragma once
// The formatting actions of the page editors: font styles, fonts, colours, alignment,
// indents, lists, insertions, tables, the clipboard and undo. Every action works on one
// editor (the one its target function names), is one undo step, and shows a checked and
// enabled state that follows the caret and selection of that editor. Menus, tool bars and
// dialog buttons bind to these actions instead of doing the work themselves.

#include "platform/richtext/RVStyle.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QActionGroup;
class QTextTable;

namespace qv {

class RichViewEdit;
class RVAControlPanel;
class RVEditorBase;
struct RVBreakInfo;

// ---- primitives over the selection of an editor (one undo step each) ----

// Asks the editor's style conversion once per distinct text style of the selection (the
// caret's style without a selection) and applies change to a copy of each.
void ConvertSelectionTextStyles(RichViewEdit &editor, const std::function<void(RVTextStyle &)> &change);
// Sets (on) or clears (off) font style bits.
void SetFontStyleOfSelection(RichViewEdit &editor, int flags, bool on);
// Text colour (back false) or background colour (back true).
void SetColorOfSelection(RichViewEdit &editor, int color, bool back);
// Font name and/or size; a null pointer keeps that property of every style.
void SetFontOfSelection(RichViewEdit &editor, const QString *fontName, const int *size);
// Changes a copy of the paragraph style of every paragraph of the selection, each keeping
// the rest of its own style.
void ChangeParaStylesOfSelection(RichViewEdit &editor, const std::function<void(RVParaStyle &)> &change);
void SetAlignmentOfSelection(RichViewEdit &editor, int alignment);
// Moves the left indent of the selected paragraphs by delta pixels (never below 0).
void IndentSelection(RichViewEdit &editor, int delta);
// The distinct text styles of the selection, in document order (the caret's without one).
std::vector<int> SelectionTextStyles(RichViewEdit &editor);

// ---- lists ----

// The list style of a kind (rvlstBullet, rvlstDecimal, ...), appended when the sheet has none.
int ListStyleOfKind(RVStyle &style, int listType);
// The list style of a paragraph's marker; -1 when the caret paragraph is no list item.
int CaretListStyle(RichViewEdit &editor);
// Makes every paragraph of the selection an item of the list style; a list that starts
// after earlier items of the same style starts again at 1.
void ApplyListToSelection(RichViewEdit &editor, int listNo);
// Makes the selected paragraphs normal paragraphs again.
void RemoveListFromSelection(RichViewEdit &editor);

// ---- tables ----

// The innermost table holding the caret: the scope that holds it, its item number there
// and the selected block of cells (the caret's cell without a cell selection).
struct RVCaretTable {
    RVEditorBase *Scope = nullptr;
    int ItemNo = -1;
    int Row = 0, Col = 0, Rows = 1, Cols = 1;
    QTextTable *Table = nullptr;
};
bool FindCaretTable(RichViewEdit &editor, RVCaretTable &out);
// Inserts a table as wide as the editor with equal columns and puts the caret in its
// first cell.
bool InsertTableAtCaret(RichViewEdit &editor, int rows, int cols);

// ---- the action set ----

class RVActionSet : public QObject {
    Q_OBJECT
public:
    // target names the editor the actions work on (nullptr: none, all disabled).
    RVActionSet(std::function<RichViewEdit *()> target, QObject *parent = nullptr);
    // Over an action panel: its default control, else the focused editor.
    RVActionSet(RVAControlPanel &panel, QObject *parent = nullptr);

    RichViewEdit *Target() const;
    // The action of a name ("rvActionFontBold1", ...); nullptr for an unknown name.
    QAction *Action(const QString &name) const;
    const QStringList &Names() const { return m_names; }
    // Checked and enabled states from the target's caret, selection and history.
    void UpdateState();
    // While held (a long run of edits nobody watches, an import's page walk), the states
    // are not taken after each change; the release takes them once.
    void SetHeld(bool held);

    // Binds a button to an action: a click runs the action, the button shows its state.
    static void Bind(QAbstractButton *button, QAction *action);
    // Binds a menu item (or any action) to an action: triggering runs it, the item mirrors
    // the state; withShortcut also shows the action's key (which the item does not take:
    // keys reach the actions from the focused editor).
    static void Bind(QAction *item, QAction *action, bool withShortcut);

signals:
    // After every UpdateState: bound controls take the actions' states again (a host may
    // have changed them in between).
    void StateUpdated();

public:
    // ---- what the host provides ----
    // Asks for a colour; false when the author cancels. Unset: a colour dialog of its own.
    std::function<bool(int current, int &chosen)> ChooseColor;
    // The horizontal line to insert; false cancels. Unset: a thin line.
    std::function<bool(RVBreakInfo &info)> ChooseLine;
    // Print preview of an editor; unset leaves the action disabled.
    std::function<void(RichViewEdit &editor)> OnPrintPreview;
    // Table properties; unset: the set's own dialog.
    std::function<void(RichViewEdit &editor)> OnTableProperties;
    // After every action that changed the target (the style box follows the caret).
    std::function<void(RichViewEdit &editor)> OnExecuted;

    // The font action without its dialog: only the properties given change.
    void ApplyFont(const QString *fontName, const int *size);
    // The font dialog: the properties the author changes apply, the others stay per style.
    void FontDialog();
    void ToggleList(int listType);
    void BulletsAndNumberingDialog();
    void InsertSymbolDialog();
    void TablePropertiesDialog(RichViewEdit &editor);

private:
    QAction *Add(const char *name, const QString &caption, const std::function<void(RichViewEdit &)> &run,
                 bool checkable = false, const QKeySequence &key = {});
    void Run(const std::function<void(RichViewEdit &)> &run);
    void Track(RichViewEdit *editor);
    void ToggleStyle(int flag);
    void ChooseTextColor(bool back);
    bool PickColor(RichViewEdit &editor, int current, int &chosen);
    void TableCommand(const std::function<void(RichViewEdit &, RVCaretTable &)> &fn);
    void SetCellsVAlign(int valign);
    void SetCellsBorders(int borders, bool toggle);

    std::function<RichViewEdit *()> m_target;
    QHash<QString, QAction *> m_actions;
    QStringList m_names;
    QActionGroup *m_align = nullptr;
    QPointer<RichViewEdit> m_tracked;
    QObject *m_dying = nullptr; // an editor being destroyed
    std::vector<QMetaObject::Connection> m_trackConnections;
    bool m_updating = false;
    bool m_held = false;
};

} // namespace qv
