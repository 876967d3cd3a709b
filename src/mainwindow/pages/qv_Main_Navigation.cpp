// The navigation list beside the contents tree (all topics as a flat table) and the commands
// that move between pages without the mouse: Next and Previous, Go To Topic Number, the F9
// focus toggle and Refresh All Pages. They work through the trees' selection handlers, so
// the page being left is saved and the new one loaded the usual way.

#include "mainwindow/qv_Main.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_Notice.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>

namespace qv {

namespace {


// Makes one entry the sole selected and focused one. Callers that need the page loaded also call
// the tree's focus handler afterwards, since the focus change alone may not have done it.
void MakeNodeCurrent(VirtualTree *tree, PVirtualNode node)
{
    tree->ClearSelection();
    tree->SetSelected(node, true);
    tree->SetFocusedNode(node);
    // A page under a collapsed heading: its entry is opened and shown.
    tree->ScrollIntoView(node);
}

} // namespace

// Prepares the list and connects the navigation commands. It must run once, because the action and
// button connections below would be made a second time and each command would then run twice.
void TfrmMain::ConnectNavigation()
{
    vtNav->SetNodeDataType<TPageNodeData>();
    // Columns are added only to an empty header. Their order is tied to OnGetText below, which
    // picks the field by column number.
    if (vtNav->Header.ColumnCount() == 0) {
        vtNav->Header.AddColumn(QStringLiteral("HelpID"), 78);
        vtNav->Header.AddColumn(QStringLiteral("Title"), 150);
        vtNav->Header.AddColumn(QStringLiteral("ContextString"), 150);
        vtNav->Header.SetVisible(true);
    }
    vtNav->SetFullRowSelect(true);
    // Column 0 gives HelpID, 1 gives Title and any other ContextString, so a fourth column would
    // repeat the last one until it gets its own case. An entry without a record leaves the text as
    // it was passed in.
    vtNav->OnGetText = [](VirtualTree *t, PVirtualNode n, int column, QString &text) {
        if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n))
            text = column == 0 ? rec->HelpID : column == 1 ? rec->Title : rec->ContextString;
    };
    vtNav->OnFocusChanging = [this](VirtualTree *t, PVirtualNode o, PVirtualNode n, int oc, int nc, bool &allowed) {
        vtNavFocusChanging(t, o, n, oc, nc, allowed);
    };
    vtNav->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtNavFocusChanged(t, n, c); };

    // Items that work by their shortcuts only.
    const struct {
        const char *name;
        const char *caption;
        QKeySequence key;
        void (TfrmMain::*slot)();
    } hidden[] = {
        {"mnuNext", "Next Topic", QKeySequence(Qt::Key_F11), &TfrmMain::mnuNextClick},
        {"mnuPrevious", "Previous Topic", QKeySequence(Qt::Key_F12), &TfrmMain::mnuPreviousClick},
        {"TogglebetweenHelpTextandTopicList1", "Toggle between Help Text and Topic List", QKeySequence(Qt::Key_F9),
         &TfrmMain::TogglebetweenHelpTextandTopicList1Click},
    };
    // An action already registered under the name is reused and keeps its caption; it gets only
    // the shortcut and the connection. Otherwise one is made, owned by the window and registered
    // so that a later lookup finds it.
    for (const auto &h : hidden) {
        QAction *a = Action(QLatin1String(h.name));
        if (!a) {
            a = new QAction(QLatin1String(h.caption), this);
            Register(a, QLatin1String(h.name));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a); // not in a menu: the window's shortcut alone
        }
        a->setShortcut(h.key);
        connect(a, &QAction::triggered, this, h.slot);
    }
    // Finds a control by name and connects it as an action or a button. A name that gives neither
    // is passed over in silence.
    const auto bind = [this](const char *name, void (TfrmMain::*slot)()) {
        QObject *o = Control(QLatin1String(name));
        if (auto *a = qobject_cast<QAction *>(o))
            connect(a, &QAction::triggered, this, slot);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            connect(b, &QAbstractButton::clicked, this, slot);
    };
    bind("mnuGoToTopicNumber", &TfrmMain::mnuGoToTopicNumberClick);
    bind("mnuRefreshAllPages", &TfrmMain::mnuRefreshAllPagesClick);
    bind("btnNavView", &TfrmMain::btnNavViewClick);
    bind("btnContentsTreeView", &TfrmMain::btnContentsTreeViewClick);
}

// ---- the navigation list -----------------------------------------------------------------

void TfrmMain::ShowNavigationView(bool show)
{
    // The flag and the two trees change together, so that exactly one of the two is set visible.
    // Switching only one of them by hand would leave the flag saying something else than the
    // screen.
    m_navigationShown = show;
    vtNav->setVisible(show);
    vtC->setVisible(!show);
    if (QWidget *help = qobject_cast<QWidget *>(Control(QStringLiteral("labNavHelp"))))
        help->setVisible(show);
}

// Shows the flat list, filling it on the first use only. Later clicks just switch the view.
void TfrmMain::btnNavViewClick()
{
    if (BO_SAVING)
        return;
    try {
        if (!BO_NAV_TREE_LOADED) {
            TfrmNotice notice(this);
            notice.setWindowTitle(QStringLiteral("Notice"));
            // Set before messages are processed below. A second click delivered in that moment
            // would otherwise find the list unloaded and fill it again.
            BO_NAV_TREE_LOADED = true;
            notice.show();
            notice.FormShow();
            LogMessage(QStringLiteral("btnNavViewClick: ") + notice.labTitle->text());
            // Lets the notice paint itself before the load keeps the thread busy.
            ProcessMessages();
            LoadVNavTree();
            notice.close();
        }
        ShowNavigationView(true);
        // Only a list without a focused entry is set to the page focused in the contents tree. If
        // that page is already loaded, vtNavFocusChanged sees the same ID and does nothing more.
        if (!vtNav->FocusedNode())
            if (const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(vtC->FocusedNode()))
                GetNodeWithIDAndMakeCurrent(vtNav, rec->TableID);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnNavViewClick exception: ") + What(e));
    }
}

void TfrmMain::btnContentsTreeViewClick()
{
    try {
        ShowNavigationView(false);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnContentsTreeViewClick"), What(e));
    }
}

// Refuses a focus change while vtNavFocusChanged is still saving one page and loading the next.
// The selection is put back on the old entry so that the highlight agrees with the focus that
// stays.
void TfrmMain::vtNavFocusChanging(VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode, int, int,
                                  bool &allowed)
{
    try {
        if (BO_NAV_SELECTING) {
            sender->SetSelected(newNode, false);
            sender->SetSelected(oldNode, true);
            ProcessMessages();
            allowed = false;
            return;
        }
        allowed = true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtNavFocusChangingg exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT vtNavFocusChanging: ") + What(e), 0);
    }
}

// Carries a choice in the flat list over to the contents tree: the current work is saved, then the
// entry with the same ID is made current in vtC.
void TfrmMain::vtNavFocusChanged(VirtualTree *, PVirtualNode node, int)
{
    try {
        if (!BO_VTC_READY || !BO_FormLoaded)
            return;
        const TPageNodeData *rec = vtNav->GetNodeData<TPageNodeData>(node);
        // The ID test ends the handler when the page is already loaded. That matters because
        // callers may run it by hand after a focus change that has already called it.
        if (!rec || rec->TableID == I_V5_CURRENTLY_LOADED_TOPIC_ID)
            return;
        const int id = rec->TableID;
        // From here until the last line vtNavFocusChanging turns other moves away.
        BO_NAV_SELECTING = true;
        if (NavigationViewShown()) {
            // The save must come first, since making another entry current replaces the page in
            // the editors.
            btnSaveProjectClick(vtNav);
            GetNodeWithIDAndMakeCurrent(vtC, id);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtNavFocusChanged exception: ") + What(e));
    }
    // Placed after the catch so that a failed save or load also clears it. Left set, it would
    // block each later focus change in the list.
    BO_NAV_SELECTING = false;
}

// ---- Next and Previous -------------------------------------------------------------------

void TfrmMain::MoveToNeighbour(bool forward)
{
    // One routine serves both directions, so the log lines carry the name of the command that was
    // used.
    const QString name = forward ? QStringLiteral("mnuNextClick") : QStringLiteral("mnuPreviousClick");
    try {
        // The branches below only choose the tree and its focus handler, and the step itself is
        // written once at the end. A new page with its own tree needs only another branch.
        VirtualTree *tree = nullptr;
        std::function<void(PVirtualNode)> handler;
        QWidget *main = pcMain->currentWidget();
        if (main == tsContentsTopics) {
            if (pcLeft->currentWidget() == tsC && !NavigationViewShown()) {
                // No step is taken while a topic is still loading, so a held-down key can't start
                // a second load inside the first.
                if (BO_LOADING_TOPIC)
                    return;
                tree = vtC;
                handler = [this](PVirtualNode n) { vtCFocusChanged(vtC, n, 0); };
            } else if (pcLeft->currentWidget() == tsC) {
                // The flat list is filled on demand, so it may hold nothing to step through.
                if (BO_LOADING_TOPIC || vtNav->TotalCount() == 0)
                    return;
                tree = vtNav;
                handler = [this](PVirtualNode n) { vtNavFocusChanged(vtNav, n, 0); };
            } else {
                if (BO_LOADING_POPUP)
                    return;
                tree = vtP;
                handler = [this](PVirtualNode n) { vtPFocusChanged(vtP, n, 0); };
            }
        } else if (main == tsIndexMain) {
            tree = vtI;
            handler = [this](PVirtualNode n) { vtIFocusChanged(vtI, n, 0); };
        } else if (main == tsTasks) {
            // Tasks move through their own routine and skip the common step below.
            MoveTaskRow(forward);
            return;
        } else {
            // The translation views move their own lists.
            if (!TrListMoveToNeighbour(forward))
                TranslationPages().MoveToNeighbour(forward);
            return;
        }
        PVirtualNode node = tree->FocusedNode();
        if (!node)
            return;
        // Next follows the tree's order through the levels: from a heading it goes to the first
        // child, and from a last child to whatever follows the parent.
        PVirtualNode target = forward ? tree->GetNext(node) : tree->GetPrevious(node);
        if (!target || target == node)
            return;
        MakeNodeCurrent(tree, target);
        // The handler gets the entry that has the focus now, not the target, because a focus
        // change can be refused, as vtNavFocusChanging does.
        handler(tree->FocusedNode());
    } catch (const std::exception &e) {
        LogMessage(name + QStringLiteral(" exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT ") + name + QStringLiteral(": ") + What(e), 0);
    }
}

void TfrmMain::mnuNextClick() { MoveToNeighbour(true); }

void TfrmMain::mnuPreviousClick() { MoveToNeighbour(false); }

// ---- Go To Topic Number, F9 ---------------------------------------------------------------

void TfrmMain::mnuGoToTopicNumberClick()
{
    if (BO_SAVING)
        return;
    try {
        TfrmGetResponse ask(this);
        ask.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_GOTO_TOPIC_NUMBER"), QStringLiteral("Go To Topic Number")));
        ask.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_TOPIC_NUMBER"), QStringLiteral("Go To Topic Number")) +
                              QLatin1Char(':'));
        ask.btnHelp->hide();
        if (ShowModal(ask) != mrOk)
            return;
        bool ok = false;
        // The conversion fails for an empty field, letters, a fraction such as 2.5 or a number too
        // large for an int, and each of these brings the warning. Spaces around the number are
        // allowed.
        const int number = ask.editText->text().trimmed().toInt(&ok);
        if (!ok) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_ENTER_NUMBER"), QString(), MB_OK);
            return;
        }
        // Counting starts at 1, so zero and negative numbers match no topic and end the command
        // without a message.
        if (number <= 0)
            return;
        // The contents tree is brought to the front before the search, so the view changes even
        // when the number turns out to be higher than the count.
        pcMain->setCurrentWidget(tsContentsTopics);
        ChangeLeftTab(tsC);
        ShowNavigationView(false);
        int count = 0;
        for (PVirtualNode n = vtC->GetFirst(); n; n = vtC->GetNext(n)) {
            const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(n);
            // Only entries with ImageIndex 9 are counted, since the increment runs only when the
            // tests before it hold. If the first and third entries have that index and the second
            // has another, number 2 leads to the third.
            if (rec && rec->ImageIndex == 9 && ++count == number) {
                MakeNodeCurrent(vtC, n);
                // Called by hand so that the page is loaded even if the focus did not move, for
                // example when the entry was already focused.
                vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
                return;
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuGoToTopicNumber exception: ") + What(e));
    }
}

// Switches the keyboard focus between the text editor and the list that is showing. From anywhere
// but the editor the first press goes to the editor, and the next one to the list. Main tabs other
// than contents and translations are left alone.
void TfrmMain::TogglebetweenHelpTextandTopicList1Click()
{
    try {
        LogMessage(QStringLiteral("TogglebetweenHelpTextandTopicList1Click"));
        if (pcMain->currentWidget() == tsContentsTopics) {
            if (pcLeft->currentWidget() == tsC) {
                // On the contents tab the way back leads to whichever of the two views is showing,
                // because focus can't go to a hidden tree.
                if (!rvScroll->hasFocus())
                    rvScroll->setFocus();
                else if (!NavigationViewShown())
                    vtC->setFocus();
                else
                    vtNav->setFocus();
            } else if (rvScroll->hasFocus()) {
                vtP->setFocus();
            } else {
                rvScroll->setFocus();
            }
        } else if (pcMain->currentWidget() == tsTranslations) {
            // The pointer is tested before use; without the page control, or on another of its
            // tabs, the list is vtTrP.
            VirtualTree *list = pcTrContents && pcTrContents->currentWidget() == tsTrContents ? vtTrT : vtTrP;
            if (rvTrScroll->hasFocus())
                list->setFocus();
            else
                rvTrScroll->setFocus();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TogglebetweenHelpTextandTopicList1Click exception: ") + What(e));
    }
}

// ---- Refresh All Pages ---------------------------------------------------------------------

void TfrmMain::mnuRefreshAllPagesClick()
{
    try {
        LogMessage(QStringLiteral("mnuRefreshAllPages"));
        // The walk checks that this tab is current and that the contents tree is the one in use,
        // so the views are set before it starts.
        pcMain->setCurrentWidget(tsContentsTopics);
        ChangeLeftTab(tsC);
        ShowNavigationView(false);
        // Each page is made current (which loads it), then stored once, without asking, from
        // the row as the database holds it now: the load may itself have stored the page, and
        // a save from values read before that would be refused as another user's change.
        const auto walk = [this](VirtualTree *tree) {
            // The count is taken once, before anything is loaded or saved, and limits the loop to
            // that many steps even if entries are added on the way.
            const int steps = tree->TotalCount();
            PVirtualNode node = tree->GetFirst();
            for (int i = 0; i < steps && node; ++i, node = tree->GetNext(node)) {
                MakeNodeCurrent(tree, node);
                tree->ScrollIntoView(node);
                const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
                if (rec)
                    LogMessage(QStringLiteral("REFRESHED: ") + rec->Title);
                // Tested for each entry, because ProcessMessages below lets the author change tabs
                // during the walk.
                if (pcMain->currentWidget() != tsContentsTopics) {
                    // The author went elsewhere: the translated pages take over the rest.
                    TranslationPages().RefreshFocusedPage();
                    // The loop goes on, so the translated pages are asked once for each remaining
                    // entry, and the walk resumes here if the author comes back.
                    continue;
                }
                if (!rec)
                    continue;
                // The ID is copied before messages are processed, so the test further down
                // compares with the entry this step began with.
                const int id = rec->TableID;
                if (tree == vtC) {
                    vtCFocusChanged(vtC, vtC->FocusedNode(), 0); // loads it when the focus change did not
                    // Messages handled here may bring another page into the editors. The ID is
                    // therefore compared afterwards, or the text of one page could be stored under
                    // another.
                    ProcessMessages();
                    // A heading without text, an external page, a read-only or unreadable
                    // page has no text in the editors to store.
                    if (I_V5_CURRENTLY_LOADED_TOPIC_ID != id || !pnlRvEdits->isVisibleTo(this) || rvScroll->isReadOnly() ||
                        BO_PAGE_UNREADABLE || !dm->GetTopicFromTable(id))
                        continue;
                    // The checks above run from left to right, so the row is fetched only once the
                    // right page is known to be loaded and writable. Nothing was typed, so the
                    // editor and the flag are both marked as changed before the store.
                    rvScroll->SetModified(true);
                    BO_RV_MODIFIED = true;
                    SaveV5TopicHelpText(true);
                } else {
                    vtPFocusChanged(vtP, vtP->FocusedNode(), 0);
                    ProcessMessages();
                    if (I_CURRENT_POPUP_ID != id || rvScroll->isReadOnly() || BO_PAGE_UNREADABLE)
                        continue;
                    DataSet &ds = dm->dsP;
                    // The row is read again so that the save starts from the present values; a
                    // data set that is not browsing is left as it is.
                    if (ds.State() == DataSetState::Browse)
                        ds.Requery();
                    // Locate has to put dsP on the popup's row before the save below. A popup
                    // whose row is gone is skipped.
                    if (!ds.Locate(QStringLiteral("ID"), id))
                        continue;
                    rvScroll->SetModified(true);
                    BO_RV_MODIFIED = true;
                    SavePopupHelpText(true);
                }
            }
        };
        // Every page is stored anyway: Save All runs as the Save button does, without asking.
        QObject *saveButton = Control(QStringLiteral("btnSaveProject"));
        // The handler takes the sender as an argument. The real button is passed so that this
        // counts as a press of Save; the window stands in when no such control is found.
        btnSaveProjectClick(saveButton ? saveButton : this);
        walk(vtC);
        ChangeLeftTab(tsP);
        // The last topic is still in the editors when the tab changes, so a second save runs
        // before the popups are walked.
        btnSaveProjectClick(saveButton ? saveButton : this);
        walk(vtP);
        ChangeLeftTab(tsC);
        // Reached only when both walks have ended. An exception goes to the log instead, and the
        // pages stored up to then stay stored.
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REFRESH_COMPLETE"), QString(), MB_OK);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuRefreshAllPages exception: ") + What(e));
    }
}

} // namespace qv
