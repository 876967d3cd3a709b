// The main window's formatting actions and every control bound to them: the formatting and
// main tool bars, the translation tool bar, the Edit, Insert, Format and Table menus and the
// page editors' context menus.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "editor/qv_EditorCommands.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QEvent>
#include <QMenu>
#include <QTabWidget>

namespace qv {

namespace {
// Controls and the action each is bound to. Buttons and menu items of the same action show
// the same state.
const struct {
    const char *control;
    const char *action;
} kBindings[] = {
    // The formatting tool bar.
    {"btnBold", "rvActionFontBold1"},
    {"btnItalic", "rvActionFontItalic1"},
    {"btnUnderline", "rvActionFontUnderline1"},
    {"btnAlignLeft", "rvActionAlignLeft1"},
    {"btnAlignCenter", "rvActionAlignCenter"},
    {"btnAlignRight", "rvActionAlignRight1"},
    {"btnNumbering", "rvActionParaNumbering1"},
    {"btnBullets", "rvActionParaBullets1"},
    {"btnTextColor", "rvActionFontColor1"},
    {"btnTextBackColor", "rvActionFontBackColor1"},
    {"btnParaBackColor", "rvActionParaColor1"},
    // The main tool bar.
    {"btnRvCut", "rvActionCut1"},
    {"btnRvCopy", "rvActionCopy1"},
    {"btnRvPaste", "rvActionPaste1"},
    {"btnRvUndo", "rvActionUndo1"},
    {"btnRvRedo", "rvActionRedo1"},
    {"btnDecreaseIndent", "rvActionIndentDec1"},
    {"btnIncreaseIndent", "rvActionIndentInc1"},
    // The translation tool bar (the translation editor is the target on its page).
    {"btnTrBold", "rvActionFontBold1"},
    {"btnTrItalic", "rvActionFontItalic1"},
    {"btnTrUnderline", "rvActionFontUnderline1"},
    {"btnTrAlignLeft", "rvActionAlignLeft1"},
    {"btnTrAlignCenter", "rvActionAlignCenter"},
    {"btnTrAlignRight", "rvActionAlignRight1"},
    {"btnTrTextColor", "rvActionFontColor1"},
    {"btnTrTextBackColor", "rvActionFontBackColor1"},
    // Edit.
    {"mnuEditUndo", "rvActionUndo1"},
    {"mnuEditRedo", "rvActionRedo1"},
    {"mnuEditCut", "rvActionCut1"},
    {"mnuEditCopy", "rvActionCopy1"},
    {"mnuEditPaste", "rvActionPaste1"},
    {"mnuEditSelectAll", "rvActionSelectAll1"},
    // Insert.
    {"mnuInsertPageBreak", "rvActionInsertPageBreak1"},
    {"mnuInsertLine", "rvActionInsertHLine1"},
    {"mnuInsertSymbol", "rvActionInsertSymbol1"},
    // Format.
    {"mnuFont", "rvActionFontEx1"},
    {"mnuBold", "rvActionFontBold1"},
    {"mnuItalic", "rvActionFontItalic1"},
    {"mnuUnderline", "rvActionFontUnderline1"},
    {"mnuBullets", "rvActionParaBullets1"},
    {"mnuNumbering", "rvActionParaNumbering1"},
    {"mnuBulletsandNumbering", "rvActionParaList1"},
    // Table.
    {"mnuTableInsertColLeft", "rvActionTableInsertColLeft1"},
    {"mnuTableInsertColRight", "rvActionTableInsertColRight1"},
    {"mnuInsertRowAbove", "rvActionTableInsertRowsAbove1"},
    {"mnuInsertRowBelow", "rvActionTableInsertRowsBelow1"},
    {"mnuDeleteRows", "rvActionTableDeleteRows1"},
    {"mnuDeleteColumns", "rvActionTableDeleteCols1"},
    {"mnuDeleteTable", "rvActionTableDeleteTable1"},
    {"mnuSelectTable", "rvActionTableSelectTable1"},
    {"mnuSelectColumns", "rvActionTableSelectCols1"},
    {"mnuSelectRows", "rvActionTableSelectRows1"},
    {"mnuSelectCell", "rvActionTableSelectCell1"},
    {"mnuAlignToTheTop", "rvActionTableCellVAlignTop1"},
    {"mnuAlignToTheMiddle", "rvActionTableCellVAlignMiddle1"},
    {"mnuAlignToTheBottom", "rvActionTableCellVAlignBottom1"},
    {"mnuDefaultCellVerticalAlignment", "rvActionTableCellVAlignDefault1"},
    {"mnuLeft", "rvActionTableCellLeftBorder1"},
    {"mnuTop", "rvActionTableCellTopBorder1"},
    {"mnuRight", "rvActionTableCellRightBorder1"},
    {"mnuBottom", "rvActionTableCellBottomBorder1"},
    {"mnuAll", "rvActionTableCellAllBorders1"},
    {"mnuNone", "rvActionTableCellNoBorders1"},
    {"mnuSplitCells", "rvActionTableSplitCells1"},
    {"mnuMergeCells", "rvActionTableMergeCells1"},
    {"mnuTableProperties", "rvActionTableProperties1"},
    // The page editors' context menu.
    {"mnuPopTableInsertColLeft", "rvActionTableInsertColLeft1"},
    {"mnuPopTableInsertColRight", "rvActionTableInsertColRight1"},
    {"mnuPopInsertRowAbove", "rvActionTableInsertRowsAbove1"},
    {"mnuPopInsertRowBelow", "rvActionTableInsertRowsBelow1"},
    {"mnuPopDeleteRows", "rvActionTableDeleteRows1"},
    {"mnuPopDeleteColumns", "rvActionTableDeleteCols1"},
    {"mnuPopDeleteTable", "rvActionTableDeleteTable1"},
    {"mnuPopSelectTable", "rvActionTableSelectTable1"},
    {"mnuPopSelectColumns", "rvActionTableSelectCols1"},
    {"mnuPopSelectRows", "rvActionTableSelectRows1"},
    {"mnuPopSelectCell", "rvActionTableSelectCell1"},
    {"mnuPopAlignToTheTop", "rvActionTableCellVAlignTop1"},
    {"mnuPopAlignToTheMiddle", "rvActionTableCellVAlignMiddle1"},
    {"mnuPopAlignToTheBottom", "rvActionTableCellVAlignBottom1"},
    {"mnuPopDefaultCellVerticalAlignment", "rvActionTableCellVAlignDefault1"},
    {"mnuPopLeft", "rvActionTableCellLeftBorder1"},
    {"mnuPopTop", "rvActionTableCellTopBorder1"},
    {"mnuPopRight", "rvActionTableCellRightBorder1"},
    {"mnuPopBottom", "rvActionTableCellBottomBorder1"},
    {"mnuPopAll", "rvActionTableCellAllBorders1"},
    {"mnuPopNone", "rvActionTableCellNoBorders1"},
    {"mnuPopSplitCells", "rvActionTableSplitCells1"},
    {"mnuPopMergeCells", "rvActionTableMergeCells1"},
    {"mnuPopTableProperties", "rvActionTableProperties1"},
    {"mnuPopCut", "rvActionCut1"},
    {"mnuPopCopy", "rvActionCopy1"},
    {"mnuPopPaste", "rvActionPaste1"},
    // The translation editor's context menu.
    {"mnuPopTrCut", "rvActionCut1"},
    {"mnuPopTrCopy", "rvActionCopy1"},
    {"mnuPopTrPaste", "rvActionPaste1"},
};

// A page editor made read-only (a heading, a locked or referenced page) or writable again
// sends no signal: its read-only change is heard here, so that the actions follow it.
class TRichTextReadOnlyWatch : public QObject {
public:
    TRichTextReadOnlyWatch(std::function<void()> changed, QObject *parent) : QObject(parent), m_changed(std::move(changed)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the page has loaded (the loaders switch the state back and forth), not inside.
        if (event->type() == QEvent::ReadOnlyChange && m_changed && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    m_changed();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
    bool m_pending = false;
};

// Menu items that show the key of their action (the main menu only: one place per key).
bool ShowsKey(const QString &control) { return !control.startsWith(u"mnuPop") && control.startsWith(u"mnu"); }

// Keys the page editors do not handle themselves; they reach the actions through the
// focused editor only, so that a key pressed in a tree or a field never formats a page.
const char *const kEditorKeys[] = {"rvActionFontBold1",  "rvActionFontItalic1", "rvActionFontUnderline1",
                                   "rvActionAlignLeft1", "rvActionAlignCenter", "rvActionAlignRight1",
                                   "rvActionAlignJustify1"};
} // namespace

RichViewEdit *TfrmMain::RichTextActionTarget() const
{
    // The translations page works on its editor; everywhere else the action panel names the
    // editor (a dialog's while it is open), else the focused one.
    if (pcMain && tsTranslations && pcMain->currentWidget() == tsTranslations && ActiveTrEditor)
        return ActiveTrEditor;
    if (RichViewEdit *d = RVAControlPanel1.DefaultControl()) {
        // A page editor out of sight that cannot be edited (a heading's) offers nothing.
        if (d->isReadOnly() && !d->isVisibleTo(this) && d->window() == this)
            return nullptr;
        return d;
    }
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *ed = qobject_cast<RichViewEdit *>(w))
            return ed;
    return nullptr;
}

void TfrmMain::BuildRichTextActions()
{
    rvActions = new RVActionSet([this] { return RichTextActionTarget(); }, this);
    Register(rvActions, QStringLiteral("rvActions"));
    rvActions->ChooseColor = [this](int current, int &chosen) {
        if (!cd)
            cd = new QColorDialog(this);
        auto *dialog = qobject_cast<QColorDialog *>(cd);
        dialog->setCurrentColor(ColorToQColor(current, Qt::black));
        if (ShowModal(*dialog) != QDialog::Accepted)
            return false;
        chosen = QColorToColor(dialog->currentColor());
        return true;
    };
    rvActions->ChooseLine = [this](RVBreakInfo &info) {
        if (!ShowHorizontalLineDialog)
            return true; // a plain line
        THorizontalLineDialogValues values;
        values.Color = info.Color == kColorNone ? kColorBlack : info.Color;
        values.WidthIndex = info.Width >= 1 && info.Width <= 6 ? info.Width - 1 : 0;
        if (ShowHorizontalLineDialog(values) != mrOk)
            return false;
        info.Color = values.Color;
        if (values.WidthIndex >= 0 && values.WidthIndex <= 5)
            info.Width = values.WidthIndex + 1;
        return true;
    };
    rvActions->OnPrintPreview = [this](RichViewEdit &) { mnuFilePrintPagePreviewClick(); };
    rvActions->OnExecuted = [this](RichViewEdit &) {
        // The style box and the ruler follow the caret after every action.
        RvScrollCurTextStyleChanged();
        if (RVRuler1)
            RVRuler1->UpdateIndents();
    };

    for (const auto &b : kBindings) {
        const QString name = QLatin1String(b.control);
        QAction *action = rvActions->Action(QLatin1String(b.action));
        if (!action)
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(Control(name)))
            RVActionSet::Bind(button, action);
        else if (QAction *item = Action(name))
            RVActionSet::Bind(item, action, ShowsKey(name));
    }
    for (const char *name : {"mnuLoadRTFDocument", "mnuPopLoadPageFrom"})
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this] { mnuLoadRTFDocumentClick(); });
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnInsertTable"))))
        connect(b, &QAbstractButton::clicked, this, [this] { mnuTableInsertTableClick(); });
    // The keys reach the actions from the focused page editor.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll}) {
        if (!ed)
            continue;
        for (const char *name : kEditorKeys) {
            QAction *action = rvActions->Action(QLatin1String(name));
            auto *key = new QAction(ed);
            key->setShortcut(action->shortcut());
            key->setShortcutContext(Qt::WidgetShortcut);
            ed->addAction(key);
            connect(key, &QAction::triggered, action, &QAction::trigger);
        }
    }
    // The states follow the editor entered (its entry handler names it the target first).
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll}) {
        if (!ed)
            continue;
        auto entered = ed->OnEnter;
        ed->OnEnter = [this, entered] {
            if (entered)
                entered();
            if (rvActions)
                rvActions->UpdateState();
        };
    }
    auto *readOnlyWatch = new TRichTextReadOnlyWatch([this] { rvActions->UpdateState(); }, rvActions);
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll})
        if (ed)
            ed->installEventFilter(readOnlyWatch);
    connect(pcMain, &QTabWidget::currentChanged, rvActions, [this] { rvActions->UpdateState(); });
    for (QMenu *menu : {mnuEdit, mnuInsert, mnuFormat, mnuTable, popRV, popTrRv})
        if (menu)
            connect(menu, &QMenu::aboutToShow, rvActions, [this] { rvActions->UpdateState(); });
    // The commands beside the actions that put something into the page follow the same
    // state: Insert Table, and Paste as Plain Text while the clipboard holds text.
    connect(rvActions, &RVActionSet::StateUpdated, this, [this] {
        // The page editor of the tab shown (the commands go there when no editor has the focus).
        const bool translations = pcMain && pcMain->currentWidget() == tsTranslations;
        const bool contents = pcMain && pcMain->currentWidget() == tsContentsTopics;
        const auto writable = [](const RichViewEdit *e) { return e && !e->isReadOnly(); };
        const bool table = translations ? writable(rvTrScroll) : contents && writable(rvScroll);
        for (const char *name : {"mnuTableInsertTable", "btnInsertTable"}) {
            if (QAction *a = Action(QLatin1String(name)))
                a->setEnabled(table);
            else if (auto *b = qobject_cast<QAbstractButton *>(Control(QLatin1String(name))))
                b->setEnabled(table);
        }
        if (QAction *a = Action(QStringLiteral("mnuMainPasteAsPlainText"))) {
            // Text, or formatted text that has some (the editor's own, RTF, HTML).
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            bool text = data && ((data->hasText() && !data->text().isEmpty()) || data->hasFormat(RichViewEdit::RVFMimeType()));
            for (const QString &format : RichViewEdit::ForeignPasteReader().Formats)
                text = text || (data && data->hasFormat(format));
            a->setEnabled(text && (translations ? writable(ActiveTrEditor) : contents && writable(ActiveEditor)));
        }
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, rvActions, [this] { rvActions->UpdateState(); });
    RVAControlPanel1.OnChange = [this] {
        if (rvActions)
            rvActions->UpdateState();
    };
    rvActions->UpdateState();
}

} // namespace qv
