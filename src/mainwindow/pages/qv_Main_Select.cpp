// The selection protocol of the contents tree and the popups list: the page being left is
// saved in the change event (the old node still focused), a cancelled save refuses the focus
// move, and the focus-changed event loads the new page. Also the Contents/Popups tab change,
// the node lookups that make a page current, and the cursor synchronisation of the datasets.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace qv {

namespace {


// Offers every change of pcLeft's tab that the author starts to pcLeftChanging first, so
// that a cancelled save question keeps the tab (and the page) where it is.
class TLeftTabGuard : public QObject {
public:
    // The tab widget is passed on as the Qt parent, so the guard is deleted together with it and
    // needs no other owner. The form is only borrowed.
    TLeftTabGuard(TfrmMain &frm, QTabWidget *tabs) : QObject(tabs), m_frm(frm), m_tabs(tabs) {}

protected:
    // Returning true swallows the event, so Qt does not switch the tab itself and the change can
    // come only from ChangeLeftTab. Returning false hands the event on untouched. The same filter
    // sits on the tab bar and on the tab widget, hence the tests of watched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The position is relative to the watched widget, so tabAt gives a meaningful index
            // only for events of the bar itself.
            if (watched != m_tabs->tabBar())
                return false;
            auto *me = static_cast<QMouseEvent *>(event);
            const int index = m_tabs->tabBar()->tabAt(me->position().toPoint());
            // tabAt gives -1 beside the tabs. Such a press, one on the open tab and one with
            // another button start no change, so Qt may handle them.
            if (index < 0 || index == m_tabs->currentIndex() || me->button() != Qt::LeftButton)
                return false;
            m_frm.ChangeLeftTab(m_tabs->widget(index));
            // Swallowed even when the change was refused; otherwise the bar would switch after the
            // author had cancelled.
            return true;
        }
        case QEvent::Wheel:
            // QTabBar can change tabs on the wheel without asking, so wheel events over the bar
            // are dropped. Over the rest of the tab widget they pass.
            return watched == m_tabs->tabBar();
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(event);
            const bool ctrlTab = (ke->modifiers() & Qt::ControlModifier) &&
                                 (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab ||
                                  ke->key() == Qt::Key_PageUp || ke->key() == Qt::Key_PageDown);
            // Plain arrows, Home and End count only on the bar. From the tab widget they pass
            // through, while the Ctrl combinations are taken from both.
            const bool barKey = watched == m_tabs->tabBar() &&
                                (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Up ||
                                 ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End);
            if (!ctrlTab && !barKey)
                return false;
            const int count = m_tabs->count();
            // With one tab or none there is nowhere to go. Leaving here also keeps the modulo
            // below from dividing by zero.
            if (count < 2)
                return true;
            int target = m_tabs->currentIndex();
            // Stepping wraps at both ends. With 2 tabs and index 0, backward gives (0 + 2 - 1) % 2
            // = 1; from index 1, forward gives (1 + 1) % 2 = 0. Adding count before subtracting
            // keeps the value from going negative. A held Shift also means backward.
            if (ke->key() == Qt::Key_Home)
                target = 0;
            else if (ke->key() == Qt::Key_End)
                target = count - 1;
            else if (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Backtab ||
                     ke->key() == Qt::Key_PageUp || (ke->modifiers() & Qt::ShiftModifier))
                target = (target + count - 1) % count;
            else
                target = (target + 1) % count;
            // Home on the first tab or End on the last lands on the open page, so no save is
            // started for it.
            if (target != m_tabs->currentIndex())
                m_frm.ChangeLeftTab(m_tabs->widget(target));
            return true;
        }
        default:
            return false;
        }
    }

private:
    TfrmMain &m_frm;
    QTabWidget *m_tabs;
};

} // namespace

// Meant to run once for the form: each further call would install another guard and connect the
// bound actions again, so one click would run its handler twice.
void TfrmMain::ConnectPageStore()
{
    vtC->OnChange = [this](VirtualTree *t, PVirtualNode n) { vtCChange(t, n); };
    vtC->OnFocusChanging = [this](VirtualTree *t, PVirtualNode o, PVirtualNode n, int oc, int nc, bool &allowed) {
        vtCFocusChanging(t, o, n, oc, nc, allowed);
    };
    vtC->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtCFocusChanged(t, n, c); };
    vtP->OnChange = [this](VirtualTree *t, PVirtualNode n) { vtPChange(t, n); };
    vtP->OnFocusChanging = [this](VirtualTree *t, PVirtualNode o, PVirtualNode n, int oc, int nc, bool &allowed) {
        vtPFocusChanging(t, o, n, oc, nc, allowed);
    };
    vtP->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtPFocusChanged(t, n, c); };
    // The page editor wires its own handlers; until then edits mark the page here.
    for (RichViewEdit *e : {rvScroll, rvNonscroll}) {
        // A handler that is already set wins here and is not replaced. The lambda holds the editor
        // pointer by value, since e changes with each turn of the loop.
        if (!e->OnChange)
            e->OnChange = [this, e] { rvScrollChange(e); };
        if (!e->OnEnter)
            e->OnEnter = [this, e] { ActiveEditor = e; };
    }
    ActiveEditor = rvScroll;
    // Routines that walk pages through the page store (the compilers) put the open page's
    // properties back afterwards.
    Props.ReloadPageProperties = [this](bool popup) {
        if (!dm)
            return;
        // Topic properties are loaded only while qT is open. For a popup the dsP cursor must first
        // reach the focused entry; if that fails, nothing is loaded rather than the properties of
        // some other row.
        if (!popup && dm->qT.Active())
            LoadTopicProperties();
        else if (popup && SynchPopupsWithCurrentPopupEntry())
            LoadPageProperties(dm->dsP);
    };

    auto *guard = new TLeftTabGuard(*this, pcLeft);
    // Both objects need the filter. The bar receives the clicks, while QTabWidget acts on Ctrl+Tab
    // in its own key handler, so watching the bar alone would let that key change the tab unasked.
    pcLeft->tabBar()->installEventFilter(guard);
    pcLeft->installEventFilter(guard);

    // Finds a control by name and connects it as an action or as a button, passing the control to
    // the handler. A name that is neither is skipped silently, so a misspelt name shows up only as
    // a command that does nothing.
    const auto bind = [this](const char *name, auto slot) {
        QObject *o = Control(QLatin1String(name));
        if (auto *a = qobject_cast<QAction *>(o))
            connect(a, &QAction::triggered, this, [this, o, slot] { slot(o); });
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            connect(b, &QAbstractButton::clicked, this, [this, o, slot] { slot(o); });
    };
    bind("btnSaveProject", [this](QObject *o) { btnSaveProjectClick(o); });
    bind("mnuFileSaveProject", [this](QObject *o) { btnSaveProjectClick(o); });
    // Ctrl+S is given only when the action has no shortcut yet, so one assigned elsewhere stays.
    if (QAction *save = Action(QStringLiteral("mnuFileSaveProject")); save && save->shortcut().isEmpty())
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    bind("mnuRestoretoanearlierPoint", [this](QObject *) { mnuPopRestoretoanearlierPointClick(); });
    bind("mnuPopRestoretoanearlierPoint", [this](QObject *) { mnuPopRestoretoanearlierPointClick(); });
}

// ---- contents tree ------------------------------------------------------------------------

void TfrmMain::vtCChange(VirtualTree *, PVirtualNode)
{
    try {
        // This comes before the checks, so they read the flags and the current tab as they stand
        // after the call.
        ProcessMessages();
        const auto stop = [](const char *why) {
            LogMessage(QStringLiteral("MOVING AWAY FROM CURRENT vtC Topic: vtCChange - ") + QLatin1String(why));
        };
        // Each of these early exits leaves before the save and before BO_TOPIC_LEAVE_OK is
        // touched, so the flag keeps the value it had.
        if (BO_RESEQUENCING)
            return stop("BO_RESEQUENCING = True, exiting");
        if (pcLeft->currentWidget() != tsC)
            return stop("pcLeft.ActivePage <> tsC, exiting");
        if (!dm || !dm->db.Connected())
            return stop("dm.db.Connected = False, exiting");
        if (!BO_VTC_READY)
            return stop("BO_VTC_READY = False, exiting");
        if (!dm->qT.Active())
            return stop("dm.qT.Active = False, exiting");
        if (!BO_FormLoaded)
            return stop("BO_FormLoaded = False");
        if (BO_LOADING_TOPIC)
            return stop("BO_LOADING_TOPIC = True, exiting");
        if (!vtC->FocusedNode())
            return stop("FocusedNode = nil, so perhaps we are changing to a new Project?");
        // The verdict for vtCFocusChanging, which runs after this event. It starts as true and is
        // withdrawn only by a save that returns false, so each new attempt to leave is judged
        // afresh and an earlier refusal does not linger.
        BO_TOPIC_LEAVE_OK = true;
        // Typed text counts even when the editor's change handler did not mark it.
        if (!BO_RV_MODIFIED && ((rvScroll->Modified() && !rvScroll->isReadOnly()) ||
                                (rvNonscroll->Modified() && !rvNonscroll->isReadOnly())))
            BO_RV_MODIFIED = true;
        // The save is called only for a modified page. A false result means the page must not be
        // left, and the focus is still on it at this point, so only the coming move has to be
        // refused.
        if (BO_RV_MODIFIED && !SaveV5TopicHelpText(false)) {
            BO_TOPIC_LEAVE_OK = false;
            return;
        }
        LogMessage(QStringLiteral("Saving vtC Topic: vtCChange"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtCChange exception: ") + What(e));
    }
}

// Selection has already moved when this is asked, but focus has not. The returns for an unloaded
// form or a closed qT leave allowed as the caller set it.
void TfrmMain::vtCFocusChanging(VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode, int, int,
                                bool &allowed)
{
    try {
        if (!BO_FormLoaded || !dm || !dm->qT.Active())
            return;
        VirtualTree *tree = sender ? sender : vtC;
        // Refusing the focus alone would leave the new row highlighted while the old page is still
        // open, so the selection is moved back as well. Either node may be null.
        const auto refuse = [&] {
            if (newNode)
                tree->SetSelected(newNode, false);
            if (oldNode)
                tree->SetSelected(oldNode, true);
            allowed = false;
        };
        // During a load or a running save the move is refused whatever the last verdict was, and
        // BO_TOPIC_LEAVE_OK is left alone for the attempt it belongs to.
        if (BO_LOADING_TOPIC || BO_SAVE_RUNNING) {
            refuse();
            ProcessMessages();
            return;
        }
        if (!BO_TOPIC_LEAVE_OK) {
            // The veto is used up once. If it stayed false, a later move whose vtCChange left
            // early would be refused too, although no save had failed for it.
            BO_TOPIC_LEAVE_OK = true;
            refuse();
            return;
        }
        allowed = true;
        // Reached only when the move goes ahead. A refused move has returned above, so the
        // conflict label stays with the page that stays open.
        statusEditConflict->hide();
        dm->MultiUserClearModifyRequest(true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("vtCFocusChanging exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT vtCFocusChanging: ") + What(e));
    }
}

void TfrmMain::vtCFocusChanged(VirtualTree *sender, PVirtualNode node, int)
{
    // pcLeftChanging calls this directly with the focused node, so a tab change loads its topic by
    // the same path as a click. A null node passes the check below and is handed on to LoadTopic.
    VirtualTree *tree = sender ? sender : vtC;
    // Loading a node that did not get the focus would put its text under another node.
    if (node && node != tree->FocusedNode()) {
        LogMessage(QStringLiteral("vtCFocusChanged - the node is not the focused one, nothing to load"));
        return;
    }
    LoadTopic(node, true);
}

// ---- popups list --------------------------------------------------------------------------

void TfrmMain::vtPChange(VirtualTree *, PVirtualNode node)
{
    try {
        if (pcLeft->currentWidget() != tsP)
            return;
        LogMessage(QStringLiteral("vtPChange"));
        if (!dm || !dm->db.Connected()) {
            LogMessage(QStringLiteral("db not connected, exiting"));
            return;
        }
        if (!dm->dsP.Active())
            return;
        if (!BO_FormLoaded) {
            LogMessage(QStringLiteral("Form not loaded, exiting"));
            return;
        }
        // The change event comes before the focus moves, so a node that already has the focus is
        // the open popup itself and nothing is being left. A null node does not stop here and goes
        // on to the save.
        if (node && node == vtP->FocusedNode()) {
            LogMessage(QStringLiteral("vtPChange - this node is the focused one so no changes to process"));
            return;
        }
        // The focused node is still the popup being left, so this puts the dsP cursor on its row
        // before the save calls. Without a matching row no save is tried.
        if (!SynchPopupsWithCurrentPopupEntry()) {
            SiMain().LogWarning(QStringLiteral("Could not synch with POPUP, save is not possible"));
            return;
        }
        BO_POPUP_LEAVE_OK = true;
        // Only rvScroll is examined, because the non-scrolling region is hidden while the popups
        // list is open.
        if (!BO_RV_MODIFIED && rvScroll->Modified() && !rvScroll->isReadOnly())
            BO_RV_MODIFIED = true;
        // Unlike the topic save in vtCChange, this is called whether or not BO_RV_MODIFIED is set.
        // The properties follow only after it succeeds, so a cancelled leave does not write them.
        if (!SavePopupHelpText(false)) {
            BO_POPUP_LEAVE_OK = false;
            return;
        }
        SavePopupProperties();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtPChange exception: ") + What(e));
    }
}

void TfrmMain::vtPFocusChanging(VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode, int, int,
                                bool &allowed)
{
    // Works like vtCFocusChanging, with BO_POPUP_LEAVE_OK as the verdict left by vtPChange.
    // BO_SAVE_RUNNING is not consulted here.
    try {
        // No popup focused yet: there is no page to leave.
        if (!BO_FormLoaded || !oldNode)
            return;
        VirtualTree *tree = sender ? sender : vtP;
        const auto refuse = [&] {
            if (newNode)
                tree->SetSelected(newNode, false);
            if (oldNode)
                tree->SetSelected(oldNode, true);
            allowed = false;
        };
        if (BO_LOADING_POPUP) {
            refuse();
            ProcessMessages();
            return;
        }
        if (!BO_POPUP_LEAVE_OK) {
            // Cleared after one refusal, so that the next attempt is decided by its own save.
            BO_POPUP_LEAVE_OK = true;
            refuse();
            return;
        }
        allowed = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("vtPFocusChanging exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT vtPFocusChanging: ") + What(e));
    }
}

// ---- the Contents/Popups tab change ---------------------------------------------------------

bool TfrmMain::ChangeLeftTab(QWidget *page)
{
    // The result tells whether the page is current afterwards. A null page, or the one already
    // open, counts as done and triggers no save.
    if (!page || pcLeft->currentWidget() == page)
        return true;
    bool allow = true;
    // Called while the old page is still current, because pcLeftChanging works out the direction
    // from pcLeft's current widget. Setting the page first would make it save and load the wrong
    // lists.
    pcLeftChanging(pcLeft->indexOf(page), allow);
    if (allow)
        pcLeft->setCurrentWidget(page);
    return allow;
}

void TfrmMain::ShowNonscrollRegion()
{
    // The region has to be visible before it gets a size, since QSplitter treats a hidden widget
    // as having size 0.
    rvNonscroll->show();
    splitScrollNonscroll->setHandleWidth(6);
    QList<int> sizes = splitScrollNonscroll->sizes();
    if (sizes.size() == 2) {
        // The total stays the same and only its division changes: sizes 0 and 600 with a saved
        // height of 120 become 120 and 480. A saved height above the total leaves 0 for the second
        // part, not a negative size.
        const int total = sizes[0] + sizes[1];
        sizes[0] = SavedNonscrollHeight;
        sizes[1] = std::max(0, total - SavedNonscrollHeight);
        splitScrollNonscroll->setSizes(sizes);
    }
}

// Only while the region shows: a second hide would keep the height of a hidden region (0),
// and the next showing would bring it back closed.
void TfrmMain::HideNonscrollRegion()
{
    // isHidden is true only after an explicit hide, so a region whose window is not on screen yet
    // still counts as showing.
    if (rvNonscroll->isHidden())
        return;
    // If the splitter reports no sizes, the default argument keeps the height saved before.
    SavedNonscrollHeight = splitScrollNonscroll->sizes().value(0, SavedNonscrollHeight);
    rvNonscroll->hide();
    splitScrollNonscroll->setHandleWidth(0);
}

// Switches the page directly, without pcLeftChanging, so nothing is saved or loaded here;
// TLeftTabGuard sees only input events and does not step in. The caller must already have dealt
// with the page being left. Any page other than tsC gets the popups layout.
void TfrmMain::ShowPageListLayout(QWidget *page)
{
    if (pcLeft->currentWidget() != page)
        pcLeft->setCurrentWidget(page);
    const bool topics = page == tsC;
    PagePropsPanel().ShowTopicOnlyTabs(topics);
    // The region is shown only if it was hidden. Showing it again would set it back to
    // SavedNonscrollHeight and lose a height the author has dragged since.
    if (!topics)
        HideNonscrollRegion();
    else if (rvNonscroll->isHidden())
        ShowNonscrollRegion();
}

void TfrmMain::pcLeftChanging(int, bool &allowChange)
{
    // Until the form is loaded nothing is saved or loaded, and allowChange keeps the caller's
    // value, so the tab may change.
    if (!BO_FormLoaded)
        return;
    LogMessage(QStringLiteral("pcLeftChanging"));
    // Must be lowered on every way out. The refusing returns below do it themselves, while the
    // normal end and a caught exception reach the last line. A new return in between has to clear
    // it as well.
    BO_LEFT_TAB_SWITCHING = true;
    try {
        const auto showNoPages = [this] {
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
            pnlRvEdits->hide();
            pnlNoticeHeading->hide();
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
            rvScroll->Clear();
            rvNonscroll->Clear();
            NoticePanel(QStringLiteral("pnlNoTopicsYet"))->show();
        };
        // The list being entered opens the page it had (remembered), else its first page;
        // without pages the notice shows.
        const auto enterList = [&](VirtualTree *tree, int &remembered, int *alsoForget, const std::function<void()> &load) {
            // A remembered ID such as 42 is looked up; -1 or 0 opens the first page instead.
            // MakeCurrent runs while pcLeft still shows the old list, so the entered list's change
            // handler leaves at its tab check and saves nothing.
            if (remembered > 0) {
                GetNodeWithIDAndMakeCurrent(tree, remembered);
            } else if (PVirtualNode first = tree->GetFirst()) {
                tree->MakeCurrent(first);
                tree->ScrollIntoView(first);
                if (alsoForget)
                    *alsoForget = -1;
            } else {
                showNoPages();
                return;
            }
            // Forgotten before load() runs, so that an ID recorded during loading would not be
            // wiped afterwards.
            remembered = -1;
            load();
        };
        if (pcLeft->currentWidget() == tsC) {
            PagePropsPanel().ShowTopicOnlyTabs(false);
            // Any one of these signs is enough, because an editor can hold typed text without
            // BO_RV_MODIFIED having been set. The cursor is then moved to the focused topic before
            // its text is saved.
            const bool modified = rvScroll->Modified() || rvNonscroll->Modified() ||
                                  (ActiveEditor && ActiveEditor->Modified()) || BO_RV_MODIFIED;
            if (modified && SynchTopicsWithCurrentContentsEntry()) {
                if (!BO_RV_MODIFIED && !rvScroll->isReadOnly())
                    BO_RV_MODIFIED = true;
                // The edits the author chose to keep must stay in the editors.
                if (!SaveTopicHelpText(false)) {
                    allowChange = false;
                    BO_LEFT_TAB_SWITCHING = false;
                    return;
                }
                // Written after the text, so a refused text save leaves the properties unwritten
                // too.
                SaveTopicProperties();
            }
            LogMessage(QStringLiteral("Changing from Contents to Popup tab"));
            HideNonscrollRegion();
            enterList(vtP, I_CURRENT_POPUP_ID, nullptr, [this] { vtPFocusChanged(vtP, vtP->FocusedNode(), 0); });
            // If no popup has the focus after entering, the first one gets it, since the cursor
            // synchronisation needs a focused node to find its row.
            if (!vtP->FocusedNode())
                if (PVirtualNode first = vtP->GetFirst())
                    vtP->MakeCurrent(first);
        } else {
            PagePropsPanel().ShowTopicOnlyTabs(true);
            // An empty list has no popup to save, so the count is tested before the cursor is
            // moved.
            if (vtP->TotalCount() > 0 && SynchPopupsWithCurrentPopupEntry()) {
                if (!BO_RV_MODIFIED && rvScroll->Modified() && !rvScroll->isReadOnly())
                    BO_RV_MODIFIED = true;
                if (!SavePopupHelpText(false)) {
                    allowChange = false;
                    BO_LEFT_TAB_SWITCHING = false;
                    return;
                }
                SavePopupProperties();
            }
            LogMessage(QStringLiteral("Changing from Popup to Contents tab"));
            ShowNonscrollRegion();
            // The second counter is reset to -1 only when the first topic is opened for want of a
            // remembered one. When a remembered topic is found by ID, it keeps its value.
            enterList(vtC, I_V5_CURRENTLY_LOADED_TOPIC_ID, &I_CURRENTLY_LOADED_TOPIC_ID,
                      [this] { vtCFocusChanged(vtC, vtC->FocusedNode(), 0); });
            // Filling the editors can mark them as modified. The marks are cleared so that the
            // next tab change does not take a freshly loaded topic for an edited one.
            rvScroll->SetModified(false);
            if (ActiveEditor)
                ActiveEditor->SetModified(false);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("pcLeftChanging exception: ") + What(e));
    }
    BO_LEFT_TAB_SWITCHING = false;
}

// ---- making a node current ----------------------------------------------------------------

bool TfrmMain::GetNodeWithIDAndMakeCurrent(VirtualTree *tree, int id)
{
    // True means that some node became current, not that the ID was found: an unknown ID, or 0,
    // falls back to the first node. False is left for an empty tree or an exception.
    try {
        PVirtualNode first = tree->GetFirst();
        PVirtualNode node = nullptr;
        if (id != 0) {
            // The node count caps the walk, so it ends even if GetNext kept returning nodes: with
            // 3 nodes at most 3 IDs are compared.
            int steps = tree->TotalCount();
            for (PVirtualNode n = first; n && steps-- > 0; n = tree->GetNext(n))
                if (TableIDOf(tree, n) == id) {
                    node = n;
                    break;
                }
        }
        if (!node)
            node = first;
        if (!node)
            return false;
        tree->MakeCurrent(node);
        // MakeCurrent can run the focus handlers, and these may change the tree, so the node is
        // checked again before it is used.
        if (tree->Owns(node))
            tree->ScrollIntoView(node);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetNodeWithIDAndMakeCurrent exception: ") + What(e));
        return false;
    }
}

// ---- dataset cursors on the focused node ----------------------------------------------------

namespace {

bool SynchDataSet(TfrmMain &f, VirtualTree *tree, DataSet &ds, const QString &routine, QString *failure = nullptr)
{
    // The failure text is filled only when there is no focused node with data. A closed dataset
    // and a row that is not found also return false but leave it empty, which lets the caller tell
    // the cases apart.
    const TPageNodeData *rec = tree ? tree->GetNodeData<TPageNodeData>(tree->FocusedNode()) : nullptr;
    (void)f;
    if (!rec) {
        if (failure)
            *failure = QStringLiteral("nonode");
        return false;
    }
    if (!ds.Active())
        return false;
    // A cursor already on the row is left alone, so repeated calls cost no search and do not
    // disturb the dataset.
    if (ds.FieldByName(u"ID").AsInteger() == rec->TableID)
        return true;
    (void)routine;
    return ds.Locate(QStringLiteral("ID"), rec->TableID);
}

} // namespace

bool TfrmMain::SynchTopicsWithCurrentContentsEntry()
{
    try {
        if (!dm)
            return false;
        QString failure;
        const bool ok = SynchDataSet(*this, vtC, dm->dsT, QString(), &failure);
        // With a node present and the dataset open, a false result can only mean that Locate found
        // no row with the node's ID.
        if (failure == QLatin1String("nonode"))
            LogMessage(QStringLiteral("WARNING! SynchTopicsWithCurrentContentsEntry failed because vtC.FocusedNode = nil. "
                                      "THIS SHOULD NEVER BE THE CASE!"));
        else if (!ok && dm->dsT.Active())
            LogMessage(QStringLiteral("WARNIMG!!! SynchTopicsWithCurrentContentsEntry will return false! NodeData.TableID=") +
                       QString::number(TableIDOf(vtC, vtC->FocusedNode())) +
                       QStringLiteral(", dm.dsT.FieldByName(ID).AsInteger=") + dm->dsT.FieldByName(u"ID").AsString());
        // Logged after a failure as well, so the line shows where the cursor stands and not that
        // it matches. At the end of the data there is no current row to read.
        if (dm->dsT.Active() && !dm->dsT.Eof())
            LogMessage(QStringLiteral("SynchTopicsWithCurrentContentsEntry, ID=") + dm->dsT.FieldByName(u"ID").AsString() +
                       QStringLiteral(", Title=") + dm->dsT.FieldByName(u"Title").AsString());
        return ok;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SynchTopicsWithCurrentContentsEntry exception: ") + What(e));
        return false;
    }
}

namespace {

// The list's dataset moved to its focused entry; a move is logged under the routine's name
// with the row's ID and text.
bool SynchLogged(TfrmMain &f, VirtualTree *tree, DataSet Tdm::*dataSet, const QString &routine, const char16_t *field,
                 const QString &label)
{
    try {
        if (!dm)
            return false;
        // The dataset comes as a pointer to member so that it is resolved only here, after the
        // null check of dm. A reference would have forced each caller to use dm first.
        DataSet &ds = dm->*dataSet;
        const bool ok = SynchDataSet(f, tree, ds, QString());
        // Logged on every success, also when the cursor was already on the row, because
        // SynchDataSet returns true for both.
        if (ok)
            LogMessage(routine + QStringLiteral(", ID=") + ds.FieldByName(u"ID").AsString() + QStringLiteral(", ") + label +
                       QLatin1Char('=') + ds.FieldByName(QStringView(field)).AsString());
        return ok;
    } catch (const std::exception &e) {
        LogMessage(routine + QStringLiteral(" exception: ") + What(e));
        return false;
    }
}

} // namespace

bool TfrmMain::SynchPopupsWithCurrentPopupEntry()
{
    // The save paths use this as their gate: false covers a null dm, no focused popup, a closed
    // dsP, a missing row and an exception alike.
    return SynchLogged(*this, vtP, &Tdm::dsP, QStringLiteral("SynchPopupsWithCurrentPopupEntry"), u"Title", QStringLiteral("Title"));
}

bool TfrmMain::SynchTrTopicsWithCurrentTrContentsEntry()
{
    try {
        if (!dm)
            return false;
        // Held false while the cursor moves and raised again before the result is returned. The
        // null check stands above it, so that exit leaves the flag as it was.
        BO_VTTR_READY = false;
        // Two trees lead to the same dsTrT rows, and the focused node is taken from the one that
        // is showing.
        VirtualTree *tree = TranslationPages().NavigationListShown() ? vtTrT : vtTrC;
        const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(tree->FocusedNode());
        bool ok = false;
        if (rec && dm->dsTrT.Active()) {
            if (dm->dsTrT.FieldByName(u"ID").AsInteger() == rec->TableID) {
                LogMessage(QStringLiteral("SynchTrTopicsWithCurrentTrContentsEntry, we are already there. ID=") +
                           dm->dsTrT.FieldByName(u"ID").AsString() + QStringLiteral(", TrTitle=") +
                           dm->dsTrT.FieldByName(u"TranslatedTitle").AsString());
                ok = true;
            } else {
                // The log line below is written whether or not the row was found, so its ID is
                // that of the row the cursor stands on; only ok tells whether it matches.
                ok = dm->dsTrT.Locate(QStringLiteral("ID"), rec->TableID);
                LogMessage(QStringLiteral("SynchTrTopicsWithCurrentTrContentsEntry, Moving to dsTrT record. ID=") +
                           dm->dsTrT.FieldByName(u"ID").AsString() + QStringLiteral(", TrTitle=") +
                           dm->dsTrT.FieldByName(u"TranslatedTitle").AsString());
            }
        }
        BO_VTTR_READY = true;
        return ok;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SynchTrTopicsWithCurrentTrContentsEntry exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::SynchTrPopupsWithCurrentTrPopupsEntry()
{
    try {
        if (!dm)
            return false;
        LogMessage(QStringLiteral("SynchTrPopupsWithCurrentTrPopupsEntry"));
        const bool ok = SynchDataSet(*this, vtTrP, dm->dsTrP, QString());
        // Fields are read only with a focused node, an open dataset and a current row; otherwise
        // the log line is left out and the result still returned.
        if (vtTrP->FocusedNode() && dm->dsTrP.Active() && !dm->dsTrP.Eof())
            LogMessage(QStringLiteral("SynchTrPopupsWithCurrentTrPopupssEntry, ID=") + dm->dsTrP.FieldByName(u"ID").AsString() +
                       QStringLiteral(", TrTitle=") + dm->dsTrP.FieldByName(u"TranslatedTitle").AsString());
        return ok;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SynchTrPopupsWithCurrentTrPopupsEntry exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::SynchKeysWithCurrentIndexEntry()
{
    // Index entries are logged by their Keyword field, as dsK is read here by that name and not by
    // Title.
    return SynchLogged(*this, vtI, &Tdm::dsK, QStringLiteral("SynchKeysWithCurrentIndexEntry"), u"Keyword",
                       QStringLiteral("Keyword"));
}

} // namespace qv
