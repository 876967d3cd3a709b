// The main window's edit commands of the page editors: the active editor, the modified
// mark, the edit-field clipboard menu, the Edit and Format menus, find and replace set-up,
// Convert to Unicode, horizontal lines, tables, protection, spell-checking all
// popups and the two diagnosis commands.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_PropertyNumbers.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace qv {

namespace {

// Looks each name up first among the controls and then among the actions, so one list can mix both
// kinds. Control may hand back a widget or an action; if it yields neither, the registry of
// actions is asked. A name found nowhere is skipped without an error, so a misspelt one goes
// unnoticed.
void Enable(TfrmMain &f, std::initializer_list<const char *> names, bool on)
{
    for (const char *n : names) {
        QObject *o = f.Control(QLatin1String(n));
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(on);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(on);
        else if (QAction *act = f.Action(QLatin1String(n)))
            act->setEnabled(on);
    }
}

// The class name as the form designs name it (without the namespace).
QString ShortClassName(const QObject *o)
{
    const QString name = QLatin1String(o->metaObject()->className());
    // For example "qv::TRzButtonEdit" has its last colon at index 3, so the name from index 4 on,
    // "TRzButtonEdit", is returned. A name without a colon gives -1 and is returned whole.
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// One value for each command of the edit-field menu; both switches in ClipboardCommand must handle
// a value added here.
enum class ClipOp { Cut, Copy, Paste, SelectAll };

// The clipboard command on the focused control of the active form, by the control's class.
void ClipboardCommand(QWidget *form, ClipOp op)
{
    // focusWidget() of the form remembers the child that holds its focus, so the command does not
    // depend on a widget passed in by the menu. A null form and a form without a focused child
    // both end in the exception below.
    QWidget *w = form ? form->focusWidget() : nullptr;
    if (!w)
        throw Exception(QStringLiteral("No control has the focus"));
    // The class name serves the button-edit test and the error text; the choice of the editing
    // interface goes by qobject_cast.
    const QString cls = ShortClassName(w);
    // The rich editor is no QLineEdit and has its own clipboard methods, so it is dealt with first
    // and leaves the function here.
    if (auto *rv = qobject_cast<RichViewEdit *>(w)) {
        switch (op) {
        case ClipOp::Cut: rv->Cut(); break;
        case ClipOp::Copy: rv->Copy(); break;
        case ClipOp::Paste: rv->Paste(); break;
        case ClipOp::SelectAll: rv->SelectAll(); break;
        }
        return;
    }
    // Only Select All is refused for this class. Cut, Copy and Paste go on to the cast below and
    // work if the control is a QLineEdit.
    if (op == ClipOp::SelectAll && cls == QLatin1String("TRzButtonEdit"))
        throw Exception(QStringLiteral("A button edit cannot select all"));
    auto *edit = qobject_cast<QLineEdit *>(w);
    // Errors are thrown rather than shown: the four menu handlers catch them and decide whether to
    // log or drop them.
    if (!edit)
        throw Exception(QStringLiteral("The control %1 is no single-line edit").arg(cls));
    switch (op) {
    case ClipOp::Cut: edit->cut(); break;
    case ClipOp::Copy: edit->copy(); break;
    case ClipOp::Paste: edit->paste(); break;
    case ClipOp::SelectAll: edit->selectAll(); break;
    }
}

// Dialogs have edit fields of their own, so the active window is asked first. activeWindow() is
// null while no window of the application is active, and then the main window is used.
QWidget *ActiveForm(QWidget *mainWindow)
{
    QWidget *active = QApplication::activeWindow();
    return active ? active : mainWindow;
}
} // namespace

// ---------------- active editor and modified mark ----------------

void TfrmMain::RvScrollEnter(RichViewEdit *sender)
{
    try {
        // Find and replace need a page editor, so entering one enables both the buttons and the
        // menu items.
        Enable(*this, {"btnRvFind", "btnReplace", "mnuEditFind", "mnuEditReplace"}, true);
        // ActiveEditor is what WorkingEditor returns on the contents tab, so the Format commands,
        // clearing protection and the style diagnosis all follow the editor entered last.
        ActiveEditor = sender;
        RVAControlPanel1.SetDefaultControl(sender);
        // The enter event is connected before BuildEditorParts creates the ruler, hence the test.
        if (RVRuler1)
            RVRuler1->SetEditor(sender);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RvScrollEnter exception: ") + What(e));
    }
}

void TfrmMain::rvScrollClick()
{
    try {
        // Clicking in the scrolling region makes it the active editor again even when no enter
        // event comes, for instance because it already has the focus.
        ActiveEditor = rvScroll;
        RVAControlPanel1.SetDefaultControl(rvScroll);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT rvScrollClick: ") + What(e), 3);
    }
}

void TfrmMain::rvScrollChange(RichViewEdit * /*editor*/)
{
    try {
        // The mark always goes on the scrolling region, whichever editor changed; filling the
        // editors while a page loads is no edit.
        if (BO_RV_MODIFIED || !rvScroll || rvScroll->isReadOnly() || BO_LOADING_TOPIC || BO_LOADING_POPUP)
            return;
        // The flag is set before SetModified is called, so a change reported from within that call
        // would return at the guard above. Later edits return there too, until the flag is
        // cleared.
        BO_RV_MODIFIED = true;
        rvScroll->SetModified(true);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("rvScrollChange"), What(e));
    }
}

void TfrmMain::rvScrollControlResized(RVEditorBase &editor, int itemNo, RVControl *control)
{
    AfterControlResized(editor, itemNo, control, [this] { BO_RV_MODIFIED = true; }, HotImageEndDock);
}

// ---------------- edit-field menu ----------------

void TfrmMain::mnuPCutClick()
{
    try {
        ClipboardCommand(ActiveForm(this), ClipOp::Cut);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPCutClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPCopyClick()
{
    try {
        ClipboardCommand(ActiveForm(this), ClipOp::Copy);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPCopyClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPPasteClick()
{
    try {
        ClipboardCommand(ActiveForm(this), ClipOp::Paste);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("mnuPPasteClick"), What(e));
    }
}

void TfrmMain::mnuPSelectAllClick()
{
    try {
        ClipboardCommand(ActiveForm(this), ClipOp::SelectAll);
    } catch (const std::exception &) {
        // Safe to drop: Select All writes nothing, and the command ignores its errors by design
        // (a control that cannot select all keeps its selection).
    }
}

// ---------------- Edit menu ----------------

void TfrmMain::mnuEditClick()
{
    try {
        // Runs each time the Edit menu is about to open. The three popup-only items are hidden
        // first and shown again only for the popups tab, so a menu last opened there leaves
        // nothing behind on another tab.
        for (const char *n : {"mnuEditPopupDivider", "mnuConverttoaTopic", "popConvertAllPopupsToTopics"})
            if (QAction *a = Action(QLatin1String(n)))
                a->setVisible(false);
        // The items are shared by topics and popups and are given new texts below. Action can
        // return null for each of them, so every use is guarded.
        QAction *del = Action(QStringLiteral("mnuEditDeleteTopic"));
        QAction *add = Action(QStringLiteral("mnuAddTopicHeading"));
        QAction *fromOther = Action(QStringLiteral("mnuAddaPagefromanotherProject"));
        if (pcMain->currentWidget() == tsContentsTopics) {
            // Copy and Paste follow the formatting actions; deleting several pages waits for its
            // dialog and stays disabled.
            Enable(*this, {"mnuAddTopicHeading", "mnuEditDeleteTopic", "btnRvFind", "btnReplace", "mnuEditFind",
                           "mnuEditReplace"},
                   true);
            // Both branches must set the same properties, because the actions keep whatever the
            // last opening of the menu gave them.
            if (pcLeft->currentWidget() == tsC) {
                if (del) {
                    del->setText(LoadStrWDef(QStringLiteral("IDS_MNU_DELETE_TOPIC"), QStringLiteral("Delete Topic/Heading")));
                    del->setStatusTip(LoadStrWDef(QStringLiteral("IDS_MNU_DELETE_TOPIC_HINT"),
                                                  QStringLiteral("Deletes the current Topic/Heading")));
                }
                if (add) {
                    const QString t = LoadStrWDef(QStringLiteral("IDS_ADD_TOPIC_HEADING"), QStringLiteral("Add a Topic/Heading"));
                    add->setText(t);
                    add->setStatusTip(t);
                    // The picture belongs to adding a topic; the popups branch sets -1 to take it
                    // away again.
                    add->setProperty("ImageIndex", 125);
                }
                if (fromOther)
                    fromOther->setText(LoadStrWDef(QStringLiteral("IDS_ADD_TOPIC_FROM_ANOTHER_PROJECT"),
                                                   QStringLiteral("Add a Topic from another Project")));
                // Adding and deleting need the contents tree, not the navigation list.
                const bool treeShown = !vtC->isHidden();
                // This overrides the general enabling above, which has just switched both actions
                // on. The popups branch has no such test, so there they stay enabled.
                if (del)
                    del->setEnabled(treeShown);
                if (add)
                    add->setEnabled(treeShown);
            } else if (pcLeft->currentWidget() == tsP) {
                if (del) {
                    del->setText(LoadStrWDef(QStringLiteral("IDS_MNU_DELETE_POPUP"), QStringLiteral("Delete Popup")));
                    del->setStatusTip(
                        LoadStrWDef(QStringLiteral("IDS_MNU_DELETE_POPUP_HINT"), QStringLiteral("Deletes the current Popup")));
                }
                if (add) {
                    const QString t = LoadStrWDef(QStringLiteral("IDS_ADD_POPUP"), QStringLiteral("Add a new Popup"));
                    add->setText(t);
                    add->setStatusTip(t);
                    add->setProperty("ImageIndex", -1);
                }
                if (fromOther)
                    fromOther->setText(LoadStrWDef(QStringLiteral("IDS_ADD_POPUP_FROM_ANOTHER_PROJECT"),
                                                   QStringLiteral("Add a Popup from another Project")));
                for (const char *n : {"mnuEditPopupDivider", "mnuConverttoaTopic", "popConvertAllPopupsToTopics"})
                    if (QAction *a = Action(QLatin1String(n)))
                        a->setVisible(true);
            }
            // Restoring is offered only if the project keeps at least one restore point: a setting
            // that RestorePointsKeptOf turns into 0 disables the item, 1 or more enables it.
            if (QAction *restore = Action(QStringLiteral("mnuRestoretoanearlierPoint")))
                restore->setEnabled(RestorePointsKeptOf(GetProjectProperty(pp::RestorePointsKept)) > 0);
        } else {
            // Off the contents tab there is no page to add or delete. The find items are left
            // alone, as the find window also works on the translations tab.
            Enable(*this, {"mnuAddTopicHeading", "mnuEditDeleteTopic", "mnuDeleteMultiplePages"}, false);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuEditClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT mnuEditClick: ") + What(e), 3);
    }
}

// ---------------- find and replace ----------------

namespace {
void PlaceFindParts(TfrmFind &f, bool replace)
{
    f.ShowReplace(replace);
}

// Points the single find window at the editors of the current tab before it is shown, since the
// user may have changed tabs since the last search. Without a window or a host nothing happens.
void ShowFindWindow(TfrmMain &m, bool replace)
{
    if (!m.frmFind || !m.frmFind->Host)
        return;
    TfrmFind &f = *m.frmFind;
    if (m.pcMain->currentWidget() == m.tsContentsTopics) {
        f.ScrollEditor = m.rvScroll;
        f.NonscrollEditor = m.rvNonscroll;
    } else if (m.pcMain->currentWidget() == m.tsTranslations) {
        f.ScrollEditor = m.rvTrScroll;
        f.NonscrollEditor = m.rvTrNonscroll;
    } else {
        // On other tabs there are no editors to search, so the window is neither changed nor
        // shown.
        return;
    }
    PlaceFindParts(f, replace);
    // The tree comes from the host and is fetched anew at each call, so that it fits the tab just
    // as the editors do.
    f.SearchTree = f.Host->ModeTree();
    // A cancel left over from an earlier search must not carry over into the next one.
    f.SearchCancelled = false;
    // Showing a hidden window sends the Show event on which its texts are loaded in the current
    // language; raise() brings a window that is already open to the front.
    f.show();
    f.raise();
}
} // namespace

// Both prepare the one find window for the current mode and show it.
void TfrmMain::btnRvFindClick()
{
    // While a page is being saved the command is ignored without a message, before any editor is
    // handed to the find window.
    if (PageSaveInProgress)
        return;
    try {
        ShowFindWindow(*this, false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnRvFindClick exception: ") + What(e));
    }
}

void TfrmMain::btnReplaceClick()
{
    if (PageSaveInProgress)
        return;
    try {
        ShowFindWindow(*this, true);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnReplaceClick"), What(e));
    }
}

// ---------------- Convert to Unicode ----------------

namespace {

// One style that is not Unicode is enough for false; an empty style list gives true, as nothing in
// it needs converting.
bool AllTextStylesUnicode(const RichViewEdit &editor)
{
    for (const RVTextStyle &s : editor.Style().TextStyles)
        if (!s.Unicode)
            return false;
    return true;
}

// A page whose styles are all Unicode already has nothing to convert: it is only marked
// modified, without a new layout of either editor or the loss of their undo history (the XML
// tab converts on every click). The two editors share their sheet, so whether anything
// converts is asked of both before the first is converted.
void ConvertRegionsToUnicode(RichViewEdit &nonscroll, RichViewEdit &scroll)
{
    // Asking again after the first conversion could give a wrong answer for the second editor: the
    // shared sheet might already be all Unicode while that editor's text is still unconverted.
    if (AllTextStylesUnicode(nonscroll) && AllTextStylesUnicode(scroll)) {
        nonscroll.SetModified(true);
        scroll.SetModified(true);
        return;
    }
    ConvertEditorToUnicode(nonscroll);
    ConvertEditorToUnicode(scroll);
}

} // namespace

void TfrmMain::mnuConvertToUnicodeClick() { ConvertToUnicodeUnlessReadOnly(true); }

// The menu passes true and gets a warning on a read-only page; a caller that passes false is
// turned away silently.
void TfrmMain::ConvertToUnicodeUnlessReadOnly(bool fromMenu)
{
    if (PageSaveInProgress)
        return;
    try {
        // Only the page editors are tested for read-only, and only on the contents tab. The test
        // comes before any conversion, so a refused page keeps its text, its flags and its status
        // display.
        if (pcMain->currentWidget() == tsContentsTopics && rvScroll->isReadOnly()) {
            if (fromMenu)
                ShowReadOnlyPageWarning();
            return;
        }
        // Each pair of editors has its own modified flag, so a converted translation does not mark
        // the source page. Every tab other than the translations falls to the page editors.
        if (pcMain->currentWidget() == tsTranslations) {
            ConvertRegionsToUnicode(*rvTrNonscroll, *rvTrScroll);
            BO_TR_RV_MODIFIED = true;
        } else {
            ConvertRegionsToUnicode(*rvNonscroll, *rvScroll);
            BO_RV_MODIFIED = true;
        }
        // The status text and the Unicode indicator are also set when the styles were Unicode
        // already and only the modified mark was put on.
        labStatus->setText(LoadStrWDef(QStringLiteral("IDS_TOPIC_CONVERTED_TO_UNICODE"), QStringLiteral("Topic converted to Unicode")));
        statusUnicode->setToolTip(QStringLiteral("The current page uses Unicode"));
        statusUnicode->show();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuConvertToUnicodeClick exception: ") + What(e));
    }
}

// ---------------- Format menu and horizontal lines ----------------

void TfrmMain::mnuFormatClick()
{
    // Runs as the Format menu opens, so the line item reflects the caret position at that moment.
    try {
        QAction *line = Action(QStringLiteral("mnuFormatLine"));
        if (!line)
            return;
        line->setVisible(true);
        RVBreakInfo info;
        QString tag;
        RichViewEdit *ed = WorkingEditor();
        // Only the yes or no of the call matters here; info and tag are filled but not used. Off
        // the two editor tabs WorkingEditor gives null and the item is disabled.
        line->setEnabled(ed && ed->GetCurrentBreakInfo(info, tag));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("mnuFormatClick"), What(e));
    }
}

void TfrmMain::mnuFormatLineClick()
{
    try {
        RichViewEdit *ed = WorkingEditor();
        if (!ed)
            return;
        RVBreakInfo info;
        QString tag;
        // The state set when the menu opened may be out of date by now, so the line is looked up
        // again; info and tag are also needed for writing it back.
        if (!ed->GetCurrentBreakInfo(info, tag))
            throw Exception(QStringLiteral("There is no horizontal line at the caret."));
        // The dialog is a replaceable hook and may be unset, so it is tested before the call.
        if (!ShowHorizontalLineDialog)
            throw Exception(QStringLiteral("The horizontal line dialog is not available."));
        THorizontalLineDialogValues values;
        values.Color = info.Color;
        // The dialog counts its entries from 0 while widths start at 1: width 3 becomes index 2. A
        // width outside 1 to 6, such as 8, becomes -1, no entry, and is kept unless the user picks
        // one.
        values.WidthIndex = info.Width >= 1 && info.Width <= 6 ? info.Width - 1 : -1;
        // Cancelling leaves before anything is written, so the line is not touched and gains no
        // undo step from here.
        if (ShowHorizontalLineDialog(values) != mrOk)
            return;
        info.Color = values.Color;
        // No entry chosen keeps the width (a line of width 0 would vanish).
        if (values.WidthIndex >= 0 && values.WidthIndex <= 5)
            info.Width = values.WidthIndex + 1;
        // The tag goes back as it was read; only colour and width can differ.
        ed->SetCurrentBreakInfo(info, tag);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuFormatLineClick exception: ") + What(e));
    }
}

// ---------------- other commands ----------------

void TfrmMain::mnuClearProtectionSettingsClick()
{
    try {
        if (!ActiveEditor)
            throw Exception(QStringLiteral("No page editor is active."));
        // With the caret inside a table cell the text belongs to the cell's own editor, so the
        // item number must be asked of the innermost editor, not of the page.
        RVEditorBase &inner = ActiveEditor->InnermostEditor();
        const int item = inner.GetCurrentItemNo();
        if (item < 0)
            throw Exception(QStringLiteral("The page is empty."));
        const int style = inner.GetItemStyle(item);
        // Text items carry the index of their text style, while other items have negative style
        // numbers. This must be checked before the number is used as an index.
        if (style < 0 || !ActiveEditor->Style().TextStyles.IsValid(style))
            throw Exception(QStringLiteral("The item at the caret is no text (style %1).").arg(style));
        // The style itself changes: all text in it loses its protection.
        ActiveEditor->Style().TextStyles[style].Protection = 0;
        // The layout is built anew after the style change, and rvScrollChange then marks the page
        // modified under its usual conditions.
        ActiveEditor->Format();
        rvScrollChange();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION: mnuClearProtectionSettingsClick exception: ") + What(e));
    }
}

void TfrmMain::mnuTableInsertTableClick()
{
    try {
        RichViewEdit *scroll = nullptr, *nonscroll = nullptr;
        if (pcMain->currentWidget() == tsContentsTopics) {
            scroll = rvScroll;
            nonscroll = rvNonscroll;
        } else if (pcMain->currentWidget() == tsTranslations) {
            scroll = rvTrScroll;
            nonscroll = rvTrNonscroll;
        } else {
            return;
        }
        // The fixed region is used only if it has the focus; in every other case the table goes
        // into the scrolling region, which is given the focus if neither editor has it.
        RichViewEdit *target = focusWidget() == nonscroll ? nonscroll : scroll;
        if (focusWidget() != nonscroll && focusWidget() != scroll)
            scroll->setFocus();
        // The action works on the focused editor; the panel names it while the window is not active.
        RichViewEdit *before = RVAControlPanel1.DefaultControl();
        RVAControlPanel1.SetDefaultControl(target);
        rvActionInsertTable1->Execute();
        // Puts the panel back to the editor it named before. If it named none, the target stays,
        // so the panel is not left without an editor.
        RVAControlPanel1.SetDefaultControl(before ? before : target);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTableInsertTableClick exception: ") + What(e));
    }
}

void TfrmMain::AllPopups1Click()
{
    // Kept outside the try block so that the handler below can reset the end message.
    TSpellCheckerHook *checker = PopupSpellChecker;
    try {
        // Saves first, because the loop then loads one popup after another into the same editors.
        btnSaveProjectClick();
        if (!checker)
            throw Exception(QStringLiteral("The spell checker is not available."));
        // Without this the checker could report its end after each popup. It is switched back on
        // for the last one.
        checker->EndMessage = TSpellCheckerHook::emNever;
        VirtualTree *tree = nullptr;
        RichViewEdit *editor = nullptr;
        if (pcMain->currentWidget() == tsContentsTopics) {
            pcLeft->setCurrentWidget(tsP);
            tree = vtP;
        } else if (pcMain->currentWidget() == tsTranslations) {
            pcTranslations->setCurrentWidget(tsTrHelpText);
            pcTrContents->setCurrentWidget(tsTrPopups);
            tree = vtTrP;
        }
        // On any other tab tree is null and the loop does not run. Otherwise every node is visited
        // in tree order, and a cancel is noticed before the next popup is loaded.
        for (PVirtualNode node = tree ? tree->GetFirst() : nullptr; node; node = tree->GetNext(node)) {
            if (checker->UserCancelled())
                break;
            // Selection and focus are moved along so that the tree shows the popup whose text is
            // being checked.
            tree->ClearSelection();
            tree->SetSelected(node, true);
            tree->SetFocusedNode(node);
            tree->ScrollIntoView(node);
            if (tree == vtP) {
                CurrentPopupID = -1; // forces the reload
                LoadPopupIntoEditors(TableIDOf(vtP, node));
                editor = ActiveEditor;
            } else {
                CurrentTrPopupID = -1;
                // The tree's own focus handler is called directly to load the translation;
                // resetting the ID above keeps it from being taken for the popup already loaded.
                if (tree->OnFocusChanged)
                    tree->OnFocusChanged(tree, node, 0);
                editor = ActiveTrEditor;
            }
            // With three popups the first two are checked with emNever and the third with
            // emExceptCancel, so a full run reports its end once and a cancelled one does not.
            if (!tree->GetNext(node))
                checker->EndMessage = TSpellCheckerHook::emExceptCancel;
            if (editor)
                checker->CheckRichViewEdit(*editor, 2);
        }
        // Also reached after a cancel or with an empty tree, where the last node never restored
        // the message.
        checker->EndMessage = TSpellCheckerHook::emExceptCancel;
    } catch (const std::exception &e) {
        if (checker)
            checker->EndMessage = TSpellCheckerHook::emExceptCancel;
        SiMain().LogError(QStringLiteral("AllPopups1Click exception: ") + What(e));
    }
}

// ---------------- diagnosis ----------------

void TfrmMain::Showcharactercodes1Click()
{
    try {
        // Writes one log line for each UTF-16 unit in the scrolling region, or in the table cell
        // being edited there. "A" gives 65; a character beyond U+FFFF gives two lines, one for
        // each surrogate.
        LogMessage(QStringLiteral("CHARACTER CODES"));
        RVEditorBase &inner = rvScroll->InnermostEditor();
        for (int i = 0; i < inner.ItemCount(); ++i)
            for (QChar c : inner.GetItemText(i))
                LogMessage(QString::number(c.unicode()));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Showcharactercodes1Click exception: ") + What(e));
    }
}

void TfrmMain::Showstyleinfo1Click()
{
    try {
        RichViewEdit *ed = WorkingEditor();
        if (!ed) {
            MessageBox(QStringLiteral("Click in the editor"), QString());
            return;
        }
        RVEditorBase &inner = ed->InnermostEditor();
        // The style number may not be a valid index, so it is tested before each use of
        // TextStyles.
        const int styleNo = ed->CurTextStyleNo();
        const RVStyle &st = ed->Style();
        const bool jump = st.TextStyles.IsValid(styleNo) && st.TextStyles[styleNo].Jump;
        // Either a selection or a link at the caret is enough; only without both is the user asked
        // to select text.
        if (!inner.SelectionExists() && !jump) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_TEXT_FOR_LINK"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        LogMessage(QStringLiteral("Selected Text=") + inner.GetSelText());
        LogMessage(jump ? QStringLiteral("This is a jump.") : QStringLiteral("There is no jump here - must have deleted it."));
        // A selection alone may come with a style number that is not valid; then the selected text
        // and the jump line are logged, but no style details.
        if (st.TextStyles.IsValid(styleNo)) {
            const RVTextStyle &fi = st.TextStyles[styleNo];
            LogMessage(QStringLiteral("Link color = %1").arg(fi.Color));
            LogMessage(QStringLiteral("fi.JumpCursor - should be 101 = %1").arg(fi.JumpCursor));
            LogMessage(QStringLiteral("fi.Jump = %1").arg(fi.Jump ? QStringLiteral("True") : QStringLiteral("False")));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("Showstyleinfo1Click"), What(e));
    }
}

} // namespace qv
