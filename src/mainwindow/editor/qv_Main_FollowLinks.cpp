// Following links from the page editors, the 20-entry navigation history behind the back
// arrow, live-link mode, the hover text of links and the URLs of exported links.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "editor/qv_LinkModel.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {
// Resolves the tag of a link to its Links row and acts on the row's type: a topic or popup is
// focused in its tree, a web or mail address is opened by the system. Double click and Ctrl+click
// both end in FollowLink, which works from ActiveEditor and its caret, so these must point at the
// link first. The page being left is recorded by LiveLinkTo from the tree then visible, which
// makes the order of recording and changing tabs matter. Hover text and export URLs use the same
// row lookup without following anything.
constexpr int kHistory = 20;
// The picture also tells what kind of page a history entry stands for: the back menu ignores
// entries whose number is kImagePopup or higher.
constexpr int kImageTopic = 9, kImageHeading = 2, kImagePopup = 53;

// The item may sit in a table cell, but style numbers refer to the list of the whole editor. An
// item number outside the range is no link.
bool IsLinkItem(const RVEditorBase &ed, int itemNo)
{
    if (itemNo < 0 || itemNo >= ed.ItemCount())
        return false;
    const int s = ed.GetItemStyle(itemNo);
    const RVStyle &st = ed.Editor().Style();
    return st.TextStyles.IsValid(s) && st.TextStyles[s].Jump;
}

// Asks the innermost editor, because the caret may be inside a table cell whose text the outer
// editor doesn't see as current.
bool FollowLinksCaretOnLink(RichViewEdit &ed)
{
    const int s = ed.InnermostEditor().GetCurrentTextStyle();
    return ed.Style().TextStyles.IsValid(s) && ed.Style().TextStyles[s].Jump;
}

// Found stays false both for a tag that is no number and for a number without a row. In the second
// case LinkID still holds the number.
struct TLinkTarget {
    bool Found = false;
    int LinkID = 0;
    QString LinkType, LinkToCS, Bookmark;
};

TLinkTarget ReadLink(DataSet &links, const QString &tag)
{
    TLinkTarget t;
    bool ok = false;
    // Blanks around the number are allowed: " 42 " gives 42, while an empty tag or "abc" gives a
    // target that is not found.
    t.LinkID = tag.trimmed().toInt(&ok);
    if (!ok)
        return t;
    if (!links.Active())
        links.Open();
    if (!links.Locate(QStringLiteral("LinkID"), t.LinkID))
        return t;
    t.Found = true;
    t.LinkType = links.FieldByName(u"LinkType").AsString().toUpper();
    t.LinkToCS = links.FieldByName(u"LinkToCS").AsString();
    t.Bookmark = links.FieldByName(u"Bookmark").AsString();
    return t;
}

// Gives -1 when no page has this context string. The table name goes into the SQL text as it is
// and has to be a fixed name from the caller; the context string is a parameter, so quotes in it
// do no harm.
int PageIdOf(const QString &table, const QString &contextString)
{
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select ID from ") + table + QStringLiteral(" where ContextString=:C"));
    q.ParamByName(QStringLiteral("C")).SetValue(contextString);
    q.Open();
    return q.IsEmpty() ? -1 : q.FieldByName(u"ID").AsInteger();
}

// Makes the node the only selected and the focused one, which loads its page; a node that
// has the focus already is loaded again.
void OpenNode(TfrmMain &f, VirtualTree *tree, VirtualNode *node, bool contents)
{
    tree->ClearSelection();
    // Must be read before MakeCurrent, after which the node would have the focus in either case.
    const bool already = tree->FocusedNode() == node;
    tree->MakeCurrent(node);
    if (already && contents && tree == f.vtC)
        f.vtCFocusChanged(tree, node, 0);
    else if (already && !contents)
        f.vtPFocusChanged(tree, node, 0);
}

// A button name that is not found is skipped, so the glyph fields can be kept up to date without
// the button.
void SetGlyph(TfrmMain &f, const char *button, int image)
{
    if (QObject *b = f.Control(QLatin1String(button))) {
        b->setProperty("ImageIndex", image);
        // The live-link button's on picture (99) is its pressed state.
        if (auto *live = qobject_cast<QToolButton *>(b); live && live->isCheckable())
            live->setChecked(image == 99);
    }
}
} // namespace

// Off a link nothing happens. On one, Ctrl or live-link mode follows it; without them an editable
// page opens the link dialog and a read-only page shows its warning.
void TfrmMain::rvScrollRVDblClick(RichViewEdit *sender)
{
    try {
        RichViewEdit *ed = ActiveEditor ? ActiveEditor : sender;
        if (!ed || !FollowLinksCaretOnLink(*ed))
            return;
        // CtrlKeyHeld, when set, replaces the real keyboard state.
        const bool ctrl = CtrlKeyHeld ? CtrlKeyHeld() : IsCtrlKeyDown();
        if (ctrl || LiveLinkMode) {
            FollowLink();
        } else if (!ed->isReadOnly()) {
            mnuInsertLinkClick();
            ed->SetModified(true);
        } else {
            ShowReadOnlyPageWarning();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollRVDblClick exception: ") + What(e));
    }
}

// clicked is true for a Ctrl+click and false for a double click; it changes what is recorded and
// in which order the views change. A link of type X matches no branch, so nothing is opened for
// it.
void TfrmMain::FollowLink(bool clicked)
{
    try {
        if (!ActiveEditor || !dm)
            return;
        // Taken before the save, so that the link is settled before other code runs. The save
        // comes ahead of any navigation because the editor is about to get another page.
        const QString tag = ActiveEditor->InnermostEditor().GetCurrentTag();
        btnSaveProjectClick();
        const TLinkTarget link = ReadLink(dm->dsLinks, tag);
        if (!link.Found)
            return;
        // Makes the topic row match the page in the editor; the test for a link to the same page
        // below reads its context string.
        SyncTopicDatasetToTree();
        if (link.LinkType == QLatin1String("T")) {
            const int id = PageIdOf(QStringLiteral("Topics"), link.LinkToCS);
            LogMessage(QStringLiteral("Ctrl+Dbl-click - following link to Topic ID:") + QString::number(id));
            const QString current =
                dm->dsT.Active() && !dm->dsT.IsEmpty() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
            // A link to the page already shown, compared without regard to case, must not reload
            // it; it can only move to a bookmark.
            if (link.LinkToCS.compare(current, Qt::CaseInsensitive) != 0) {
                // Left before LiveLinkTo, so a link to a missing topic adds nothing to the
                // history.
                if (id < 0)
                    return;
                // A Ctrl+click shows the contents tab first and records the page focused
                // there; it leaves the navigation view as it is.
                if (clicked) {
                    ChangeLeftTab(tsC);
                    LiveLinkTo(link.LinkToCS);
                } else {
                    // Recorded while the old tab is still in front, since LiveLinkTo takes the
                    // page from the visible tree. A double click made on a popup page is thus
                    // remembered as a popup.
                    LiveLinkTo(link.LinkToCS);
                    ChangeLeftTab(tsC);
                    if (NavigationViewShown())
                        ShowNavigationView(false);
                }
                VirtualNode *node = GetNodeWithID(vtC, id);
                if (!node)
                    return;
                // Forgets the loaded topic before the node gets the focus, so the target can't
                // pass for the page already loaded.
                if (!clicked)
                    I_CURRENTLY_LOADED_TOPIC_ID = -1;
                OpenNode(*this, vtC, node, true);
            } else if (!link.Bookmark.isEmpty()) {
                RVDocument doc = ActiveEditor->GetDocument();
                if (TItemRef ref = FindAnchor(doc, link.Bookmark)) {
                    RVEditorBase *scope = ActiveEditor;
                    // The path holds three numbers per table level, and each group leads into one
                    // cell's editor. With six numbers the loop runs for 0 and 3 and ends in a cell
                    // of a table within a cell; with an empty path the page itself is the scope.
                    for (int i = 0; i + 2 < ref.Path.size(); i += 3)
                        scope = scope->CellEditor(ref.Path[i], ref.Path[i + 1], ref.Path[i + 2]);
                    scope->SetCaret(ref.ItemNo, 0);
                }
            }
        } else if (link.LinkType == QLatin1String("P")) {
            const int id = PageIdOf(QStringLiteral("Popups"), link.LinkToCS);
            LogMessage(QStringLiteral("Ctrl+Dbl-click - following link to Popup ID:") + QString::number(id));
            if (id < 0)
                return;
            // A Ctrl+click to a popup adds no history entry; a double click does, again before the
            // tab changes.
            if (!clicked)
                LiveLinkTo(link.LinkToCS);
            ChangeLeftTab(tsP);
            if (VirtualNode *node = GetNodeWithID(vtP, id)) {
                OpenNode(*this, vtP, node, false);
            }
        } else if (link.LinkType == QLatin1String("I")) {
            // Only web and mail addresses: a stored target must not start programs or open files.
            const QString address = OpenableAddress(link.LinkToCS);
            // An empty result means the address was refused; the message then shows the stored
            // target.
            if (address.isEmpty()) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_ADDRESS_NOT_OPENED"), link.LinkToCS,
                               MB_OK | MB_ICONWARNING);
                return;
            }
            ShellOpen(address);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FollowLink exception: ") + What(e));
    }
}

// Without Ctrl, or off a link, the click is left alone.
void TfrmMain::rvScrollJump(RVEditorBase &editor, int itemNo)
{
    try {
        if (!IsLinkItem(editor, itemNo) || !(CtrlKeyHeld ? CtrlKeyHeld() : IsCtrlKeyDown()))
            return;
        RichViewEdit *saved = ActiveEditor;
        // FollowLink takes its link from ActiveEditor and the caret, so both are set to the
        // clicked item first. The earlier editor comes back only if following left none active.
        ActiveEditor = &editor.Editor();
        // Puts the caret one character into the link, since at its edge the current tag could be
        // that of the neighbouring text. An item starting at 0 with the text "Help" gets 1; a text
        // of one character keeps its start.
        editor.SetCaret(itemNo, editor.GetOffsBeforeItem(itemNo) + (editor.GetItemText(itemNo).size() > 1 ? 1 : 0));
        FollowLink(true);
        if (!ActiveEditor)
            ActiveEditor = saved;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollJump exception: ") + What(e));
    }
}

void TfrmMain::rvScrollMouseMove(RVEditorBase *editor, int itemNo)
{
    // The mouse can move over the editor before the form is ready.
    if (!BO_FormLoaded || !dm)
        return;
    try {
        if (!editor || itemNo < 0)
            return;
        RichViewEdit &ed = editor->Editor();
        if (!IsLinkItem(*editor, itemNo)) {
            labStatus->setText(QString());
            return;
        }
        const QString tag = editor->GetItemTag(itemNo);
        DataSet *links = &dm->dsLinks;
        // A referenced page's links are rows of the project it comes from.
        if (BO_PAGE_REFERENCED && DataModule2)
            if (DataSet *ref = DataModule2->GetReferencedLinksDataSet(I_REFERENCED_PROJECT_ID))
                links = ref;
        TLinkTarget link = ReadLink(*links, tag);
        QString hint, status;
        if (!link.Found) {
            status = hint = LoadStrWDef(QStringLiteral("IDS_THIS_LINK_IS_BROKEN"),
                                        QStringLiteral("This link is broken. Please right-click and select Delete Link then "
                                                       "re-create it"));
        } else {
            hint = link.LinkToCS;
            // The tooltip leaves out the bookmark for a referenced page, while the status text
            // below shows it in both cases.
            if (!BO_PAGE_REFERENCED && !link.Bookmark.isEmpty())
                hint += QLatin1Char('#') + link.Bookmark;
            if (link.LinkType == QLatin1String("X")) {
                status = LoadStrWDef(QStringLiteral("IDS_EXPANDABLE_PARAGRAPH"), QStringLiteral("Expandable Paragraph")) +
                         QLatin1Char('#') + QString::number(link.LinkID);
            } else {
                // Tag 42 with target Intro and bookmark top gives "[42] - You can press Ctrl +
                // Click to go to: Intro#top" with the default text.
                status = QLatin1Char('[') + tag + QStringLiteral("] - ") +
                         LoadStrWDef(QStringLiteral("IDS_CTRL_CLICK_TO_FOLLOW_LINK"),
                                     QStringLiteral("You can press Ctrl + Click to go to:")) +
                         QLatin1Char(' ') + link.LinkToCS;
                if (!link.Bookmark.isEmpty())
                    status += QLatin1Char('#') + link.Bookmark;
            }
        }
        labStatus->setText(status);
        ed.setToolTip(hint);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollMouseMove exception: ") + What(e));
        try {
            // Rereads the links after a failure, so the next mouse move starts from fresh rows.
            // This can throw as well and so has its own catch.
            dm->dsLinks.Requery();
        } catch (const std::exception &e) {
            LogErrorLine(QStringLiteral("rvScrollMouseMove.Requery"), What(e));
        }
    }
}

// The tag itself is the answer when no project data is there or an exception occurs. A missing row
// is passed on with Found false, and LinkExportUrl decides what becomes of it.
QString TfrmMain::rvScrollURLNeeded(const QString &tag)
{
    try {
        if (!dm)
            return tag;
        const TLinkTarget link = ReadLink(dm->dsLinks, tag);
        TLinkUrlRow row;
        row.Found = link.Found;
        row.LinkType = link.LinkType;
        row.LinkToCS = link.LinkToCS;
        row.Bookmark = link.Bookmark;
        // Has to come before the context string is read, as the URL is built relative to the
        // current topic.
        SyncTopicDatasetToTree();
        const QString current =
            dm->dsT.Active() && !dm->dsT.IsEmpty() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
        return LinkExportUrl(tag, row, current, Settings.DefaultHtmlExtension);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollURLNeeded exception: ") + What(e));
        SiMain().LogError(QStringLiteral("* rvScrollURLNeeded Exception: ") + What(e));
        return tag;
    }
}

// The argument is not used: what gets recorded is the focused node of the visible tree, the page
// being left. Call it before the focus or the tab changes. Without a focused node that has data
// the history stays as it is.
void TfrmMain::LiveLinkTo(const QString &)
{
    try {
        VirtualTree *tree = nullptr;
        if (pcLeft->currentWidget() == tsP)
            tree = vtP;
        else
            tree = NavigationViewShown() && vtNav && vtNav->TotalCount() > 0 ? vtNav : vtC;
        VirtualNode *node = tree ? tree->FocusedNode() : nullptr;
        const TPageNodeData *data = node ? tree->GetNodeData<TPageNodeData>(node) : nullptr;
        if (!data)
            return;
        // Runs from the oldest entry down, so that each takes its neighbour's values before they
        // are overwritten; the other way round entry 0 would fill the whole list. The last entry
        // drops out, and entries without text stay hidden.
        for (int i = kHistory - 1; i > 0; --i) {
            mnuPopNavBack[i]->setText(mnuPopNavBack[i - 1]->text());
            mnuPopNavBack[i]->setProperty("ImageIndex", mnuPopNavBack[i - 1]->property("ImageIndex"));
            mnuPopNavBack[i]->setData(mnuPopNavBack[i - 1]->data());
            mnuPopNavBack[i]->setVisible(!mnuPopNavBack[i]->text().isEmpty());
        }
        int image = kImageTopic;
        if (tree == vtP)
            image = kImagePopup;
        else if (data->PageKind == 0)
            image = kImageHeading;
        mnuPopNavBack[0]->setText(data->Title);
        mnuPopNavBack[0]->setProperty("ImageIndex", image);
        // The back menu finds the page again by this number, not by its title.
        mnuPopNavBack[0]->setData(data->TableID);
        mnuPopNavBack[0]->setVisible(true);
        // 100 is the picture while there are entries; ResetNavigationHistory sets 101 for an empty
        // list.
        NavBackGlyph = 100;
        SetGlyph(*this, "btnNavBack", NavBackGlyph);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LiveLinkTo exception: ") + What(e));
    }
}

// Also switches live-link mode off.
void TfrmMain::ResetNavigationHistory()
{
    try {
        for (QAction *a : mnuPopNavBack)
            if (a) {
                // Clearing the text is enough to empty an entry: LiveLinkTo hides entries without
                // text when it shifts them, so a leftover number or picture does not show.
                a->setText(QString());
                a->setVisible(false);
            }
        if (popLinkNavForward)
            popLinkNavForward->clear();
        NavBackGlyph = 101;
        NavForwardGlyph = 103;
        SetGlyph(*this, "btnNavBack", NavBackGlyph);
        SetGlyph(*this, "btnNavForward", NavForwardGlyph);
        LiveLinkMode = false;
        LiveLinksGlyph = 98;
        SetGlyph(*this, "btnLiveLinks", LiveLinksGlyph);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ResetNavigationHistory exception: ") + What(e));
    }
}

void TfrmMain::btnLiveLinksClick()
{
    try {
        LiveLinkMode = !LiveLinkMode;
        // SetGlyph also presses or releases the button by this number, so 99 must stay the picture
        // for on.
        LiveLinksGlyph = LiveLinkMode ? 99 : 98;
        SetGlyph(*this, "btnLiveLinks", LiveLinksGlyph);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnLiveLinksClick exception: ") + What(e));
    }
}

// Works for all history entries, since the page is taken from the action that was clicked. The
// history itself is not changed by going back.
void TfrmMain::mnuPopNavBack0Click(QAction *sender)
{
    try {
        if (!sender)
            return;
        btnSaveProjectClick();
        // Entries for popups end here, after the save. The search below covers topic trees, where
        // a popup's number could belong to a different page.
        if (sender->property("ImageIndex").toInt() >= kImagePopup)
            return;
        VirtualTree *tree = vtC;
        // With the contents already in front, the view the user sees is searched. Otherwise the
        // contents tab is brought up, the navigation view is closed and the contents tree is used.
        if (pcMain->currentWidget() == tsContentsTopics && pcLeft->currentWidget() == tsC) {
            tree = NavigationViewShown() ? vtNav : vtC;
        } else {
            pcMain->setCurrentWidget(tsContentsTopics);
            ChangeLeftTab(tsC);
            if (NavigationViewShown())
                ShowNavigationView(false);
        }
        const int id = sender->data().toInt();
        // Walks the tree from the first node to the first match; if the page no longer exists, the
        // focus stays where it is.
        for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (TableIDOf(tree, n) == id) {
                OpenNode(*this, tree, n, tree == vtC);
                tree->ScrollIntoView(n, false);
                break;
            }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopNavBack0Click exception: ") + What(e));
    }
}

} // namespace qv
