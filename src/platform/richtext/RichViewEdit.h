#pragma once
// The rich-text editor of page documents: a QTextEdit that renders and edits a document
// through RVTextMapping. It works hidden, without a screen, for the compilers' work editors.
//
// Positions: an item number with an offset (text items 0 .. length, other items 0 before
// and 1 after), or a linear position counting characters from the scope's start, each
// paragraph start and line break counting 1 and a table counting 1. A scope is the whole
// document (the editor itself) or one table cell (its in-place editor, see InplaceEditor).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTextMapping.h"

#include <QTextEdit>
#include <functional>
#include <map>
#include <memory>

class QMimeData;

namespace qv {

class RichViewEdit;

// Search options of SearchText.
enum RVSearchOption : int { rvseoDown = 1, rvseoMatchCase = 2, rvseoWholeWord = 4 };

// The item operations of one scope. The editor is the scope of the whole document; a cell
// editor is the scope of one cell of a table at the level above.
class RVEditorBase {
public:
    virtual ~RVEditorBase() = default;
    virtual RVScope Scope() const = 0;
    RichViewEdit &Editor() const { return *m_editor; }

    // Items as they are now (read from the editor).
    RVDocument GetDocument() const;
    int ItemCount() const;
    int GetItemStyle(int itemNo) const;
    QString GetItemText(int itemNo) const;
    QString GetItemTag(int itemNo) const;
    int GetItemPara(int itemNo) const;
    bool IsParaStart(int itemNo) const;
    bool IsFromNewLine(int itemNo) const;
    int GetOffsBeforeItem(int itemNo) const;
    int GetOffsAfterItem(int itemNo) const;
    // The control of a control item (the editor keeps it), nullptr for other items.
    RVControl *GetItemControl(int itemNo) const;
    // Changes as one undoable step each.
    void SetItemTextEd(int itemNo, const QString &text);
    void SetItemTagEd(int itemNo, const QString &tag);

    // Caret and selection.
    int GetCurrentItemNo() const;       // item holding the caret (-1 in an empty scope)
    int GetOffsetInCurrentItem() const;
    void GetSelectionBounds(int &startItem, int &startOffs, int &endItem, int &endOffs, bool normalize = true) const;
    void SetSelectionBounds(int startItem, int startOffs, int endItem, int endOffs);
    bool SelectionExists() const;
    QString GetSelText() const;
    void Deselect();
    void SelectAll();
    int GetLinearCaretPos() const;
    void SetLinearCaretPos(int pos);
    // Selects length characters from start (0 puts the caret at start); the range is kept
    // inside the scope.
    void SetLinearSelection(int start, int length);
    void GetLinearSelection(int &start, int &length) const;
    // Linear position <-> item and offset.
    void LinearToItem(int linear, int &itemNo, int &offset) const;
    int ItemToLinear(int itemNo, int offset) const;

    // Text style of the item at the caret, the caret's tag.
    int GetCurrentTextStyle() const;
    QString GetCurrentTag() const;
    int GetCurrentParaStyle() const;

    // Finds text from the caret (down or up); a match lies within one text item. The match
    // becomes the selection with the caret at its end (at its start searching up).
    bool SearchText(const QString &text, int options = rvseoDown);

    // The cell editor of the table cell holding the caret, when the caret is inside a table
    // of this scope; nullptr otherwise. It stays valid while the caret is in that cell.
    RVEditorBase *InplaceEditor() const;
    // For a table item of this scope, the cell holding the caret; false when it holds none.
    bool GetEditedCell(int &row, int &col) const;

protected:
    explicit RVEditorBase(RichViewEdit *editor) : m_editor(editor) {}
    int QtPosition(int itemNo, int offset) const;
    void QtToItem(int qtPos, int &itemNo, int &offset) const;
    const std::vector<RVMappedItem> &Where() const;
    RichViewEdit *m_editor;
};

class RVCellEditor : public RVEditorBase {
public:
    RVCellEditor(RichViewEdit *editor, RVScope scope) : RVEditorBase(editor), m_scope(scope) {}
    RVScope Scope() const override { return m_scope; }

private:
    RVScope m_scope;
};

class RichViewEdit : public QTextEdit, public RVEditorBase {
    Q_OBJECT
public:
    explicit RichViewEdit(QWidget *parent = nullptr);
    ~RichViewEdit() override;
    RVScope Scope() const override { return {}; }

    // The style sheet, shared with other editors and documents that use it.
    const std::shared_ptr<RVStyle> &StylePtr() const { return m_map->StylePtr(); }
    RVStyle &Style() const { return *m_map->StylePtr(); }
    void SetStyle(std::shared_ptr<RVStyle> style);
    RVLayout Layout;

    // Content.
    void Clear();
    void LoadDocument(const RVDocument &doc);
    // Lays out again after changes made to the style sheet.
    void Format();
    void LoadRVF(const QByteArray &data, const RVLoadOptions &options = {});
    void LoadRVFFromStream(QIODevice &device) { LoadRVF(device.readAll()); }
    QByteArray SaveRVF(bool selectionOnly = false) const;
    void SaveRVFToStream(QIODevice &device, bool selectionOnly = false) const;
    void LoadText(const QString &text, int styleNo, int paraNo);
    QString GetPlainText(int lineWidth = 80) const { return GetDocument().GetPlainText(lineWidth); }
    bool IsEmptyDocument() const { return ItemCount() == 0; }

    // Editing at the caret (in the innermost scope). Each is one undo step; protected text is
    // honoured and read-only editors refuse (returning false where a result is given).
    bool InsertText(const QString &text);
    bool InsertRVFFromStream(const QByteArray &data);
    bool InsertPicture(const QString &name, const RVPicture &picture, int vAlign = rvvaBaseline);
    bool InsertHotPicture(const QString &name, const RVPicture &picture, int vAlign = rvvaBaseline);
    bool InsertControl(const QString &name, std::unique_ptr<RVControl> control, int vAlign = rvvaBaseline);
    bool InsertPageBreak();
    bool InsertBreak(const RVBreakInfo &info = {});
    bool InsertLineBreak();
    bool InsertParagraphBreak();
    bool InsertTab();
    bool InsertTable(std::unique_ptr<RVTable> table);
    bool DeleteSelection();
    void ApplyTextStyle(int styleNo);
    void ApplyParaStyle(int paraNo);
    void SetCurrentTag(const QString &tag);
    void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);

    // The style typed text gets; follows the caret.
    int CurTextStyleNo() const { return m_curTextStyle; }
    void SetCurTextStyleNo(int styleNo);
    int CurParaStyleNo() const { return GetCurrentParaStyle(); }

    bool Modified() const;
    void SetModified(bool modified);
    // Undo steps kept: -1 no limit, 0 no undo.
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int limit);
    void Undo() { undo(); }
    void Redo() { redo(); }
    void ClearUndo();

    // Clipboard: plain text, Unicode text, the document stream and pictures.
    void Copy() { copy(); }
    void Cut() { cut(); }
    void Paste() { paste(); }
    static QString RVFMimeType();

    // Events.
    std::function<void()> OnChange;
    std::function<void()> OnCurTextStyleChanged;
    std::function<void(const QString &clickedWord, int styleNo)> OnRVDblClick;
    std::function<void(int itemNo)> OnJump; // Ctrl+click on a link; the link's item in the innermost scope
    std::function<void(int itemNo)> OnRVMouseMove; // item under the mouse, -1 over none
    RVControlActionHandler OnControlAction;
    std::function<void(const QMimeData &data, bool &doDefault)> OnPaste;
    std::function<void()> OnEnter;

    RVTextMapping &Mapping() const { return *m_map; }
    // The scope of the innermost cell holding the caret (the document when none).
    RVEditorBase &InnermostEditor();

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    friend class RVEditorBase;
    const std::vector<RVMappedItem> &PositionsOf(const RVScope &scope) const;
    RVScope ScopeAt(int qtPos, int level) const;
    // Whether typing may change the text between two positions (protection).
    bool CanEditRange(int from, int to, bool inserting) const;
    QTextCharFormat TypingFormat(int pos);
    bool InsertItemsAtCaret(const RVDocument &doc, bool styleSheetsDiffer);
    void ContentsChanged();
    void CaretMoved();
    // Calls fn(item number in its scope, item id, control) for every control item.
    void ForEachControl(const RVScope &scope, const std::function<void(int, int, RVControl *)> &fn) const;
    void FireControlActions(RVControlAction action, const RVControlActionHandler &handler);
    // Control actions of edits, undo and redo: compares the controls in the document with
    // those seen before the change.
    void TrackControls(int pos, int removed, int added);
    void ResetControlTracking();
    // Raises rvcaDestroyInUndoList for the held controls (only those redo would bring back).
    void DropHeldControls(bool redoSideOnly);
    std::vector<std::pair<QTextTable *, QTextTableCell>> TableChain(int qtPos) const;
    RVEditorBase *CellEditorAt(int depth, QTextTable *table, int row, int col) const;

    std::unique_ptr<RVTextMapping> m_map;
    int m_curTextStyle = 0;
    int m_undoLimit = -1;
    mutable bool m_positionsValid = false;
    mutable RVScope m_cachedScope;
    mutable std::vector<RVMappedItem> m_cachedWhere;
    mutable std::vector<std::unique_ptr<RVCellEditor>> m_cells; // by depth
    bool m_building = false;
    // Controls in the document by item id: item number in its scope, control.
    std::map<int, std::pair<int, RVControl *>> m_liveControls;
    // Controls an edit, undo or redo took out, which undo or redo may bring back.
    struct HeldControl {
        int ItemNo;
        RVControl *Control;
        bool OnRedoSide; // taken out by undo: only redo brings it back
    };
    std::map<int, HeldControl> m_heldControls;
    int m_undoSteps = 0;        // undo steps when the controls were last compared
    bool m_commandAdded = false; // a new undo command since then (an edit, not a redo)
};

} // namespace qv
