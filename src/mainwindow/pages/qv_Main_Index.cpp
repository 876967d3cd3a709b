// The index tab: adding, deleting, moving, sorting and renaming keywords in the index tree
// and the Keys and KeysTopics tables, keyword order in Keys.Sequence, the commands that add
// a keyword for the current page, the index selection handlers and the page-list buttons.

#include "mainwindow/qv_Main.h"
#include "mainwindow/pages/qv_KeywordDialogs.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageCommandRows.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

namespace qv {

namespace {


// Compares with the exact text "Yes", so an unset property or a value such as "yes" counts as off.
// When it is on, adding and moving keywords leave the Sequence numbers alone.
bool IndexSortedAutomatically(TfrmMain &f) { return f.GetProjectProperty(pp::SortIndexAutomatically) == QLatin1String("Yes"); }

// Gives an empty string for a node without data, so the comparison handler and the log lines can
// use the result without a test of their own.
QString KeywordOf(VirtualTree *tree, PVirtualNode node)
{
    const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
    return rec ? rec->SecondText : QString();
}

// Keeps the two copies of the text in step: SecondText, which the OnGetText and OnCompareNodes
// handlers read, and the tree's own node text. Changing just one would let what is shown and what
// is sorted drift apart.
void SetNodeKeyword(VirtualTree *tree, PVirtualNode node, const QString &keyword, int id)
{
    TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
    rec->SecondText = keyword;
    // A negative id means "keep the row this node already stands for". Renaming passes -1, while
    // adding passes the ID of the row just posted.
    if (id >= 0)
        rec->TableID = id;
    tree->SetText(node, keyword);
}

// The page-list controls of the index tab that exist in this window.
void SetControlsVisible(TfrmMain &f, std::initializer_list<const char *> names, bool visible)
{
    // A name that finds no control, or finds an object that is not a widget, is passed over, so
    // callers may list controls that this window lacks.
    for (const char *name : names)
        if (auto *w = qobject_cast<QWidget *>(f.Control(QLatin1String(name))))
            w->setVisible(visible);
}

// The page lists' columns; their titles come with the UI language (LoadInternationalStrings).
void SetIndexGridHeaders(TfrmMain &f)
{
    // Each grid is tested by itself, as either may be absent. The function runs once when the tree
    // is connected and again before every fill, so it may hold only settings that can be repeated
    // without piling up.
    if (f.gridIndexTopicsUsed) {
        f.gridIndexTopicsUsed->setColumnCount(2);
        f.gridIndexTopicsUsed->verticalHeader()->hide();
        f.gridIndexTopicsUsed->horizontalHeader()->setStretchLastSection(true);
        f.gridIndexTopicsUsed->setEditTriggers(QAbstractItemView::NoEditTriggers);
        f.gridIndexTopicsUsed->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    if (f.gridShowAllKeywords) {
        f.gridShowAllKeywords->setColumnCount(1);
        f.gridShowAllKeywords->verticalHeader()->hide();
        f.gridShowAllKeywords->horizontalHeader()->setStretchLastSection(true);
        f.gridShowAllKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

// The pages of the keyword just queried (the rows of dm.qKT), listed on their tab.
void FillIndexTopicsUsed(TfrmMain &f)
{
    QTableWidget *grid = f.gridIndexTopicsUsed;
    if (!grid || !dm)
        return;
    // The old rows go before the query is tested, so a closed qKT leaves an empty list rather than
    // the pages of the keyword shown before.
    SetIndexGridHeaders(f);
    grid->setRowCount(0);
    DataSet &q = dm->qKT;
    if (!q.Active())
        return;
    for (q.First(); !q.Eof(); q.Next()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, new QTableWidgetItem(q.FieldByName(u"Title").AsString()));
        grid->setItem(row, 1, new QTableWidgetItem(q.FieldByName(u"ContextString").AsString()));
    }
    // Back to the first row, because vtIDblClick takes its page from the current row of qKT. Left
    // at the end, the query would no longer point at the first page in the list.
    q.First();
}

} // namespace

// Takes ownership of the dialogs. A null argument is replaced by a plain TIndexDialogs, so
// m_indexDialogs holds an object after every call and the commands need no null test.
void TfrmMain::SetIndexDialogs(std::unique_ptr<TIndexDialogs> dialogs)
{
    m_indexDialogs = dialogs ? std::move(dialogs) : std::make_unique<TIndexDialogs>();
}

// Sets up the tree, its handlers and the buttons, and raises BO_VTI_READY at the end. It is meant
// to run once per window: a second run would connect every slot again, and one click would then
// carry out its command twice.
void TfrmMain::ConnectIndexTree()
{
    // The index commands ask the author through the real keyword dialogs.
    SetIndexDialogs(std::make_unique<TKeywordDialogs>(this));
    SetIndexGridHeaders(*this);
    // The node data type has to be the one the handlers ask for with GetNodeData, so it is set
    // before any handler is attached.
    vtI->SetNodeDataType<TPageNodeData>();
    vtI->SetDragMode(DragMode::Automatic);
    vtI->SetFullRowSelect(true);
    vtI->SetIncrementalSearch(IncrementalSearchMode::All);
    // The text comes from the node's data record. For a node without one, the text the tree passed
    // in is left as it is.
    vtI->OnGetText = [this](VirtualTree *t, PVirtualNode n, int, QString &text) {
        if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n))
            text = rec->SecondText;
    };
    // This order is what SortTree uses in SortIndexTree. The column is ignored, since a node has
    // just one text to compare.
    vtI->OnCompareNodes = [this](VirtualTree *t, PVirtualNode a, PVirtualNode b, int, int &result) {
        result = AnsiCompareText(KeywordOf(t, a), KeywordOf(t, b));
    };
    vtI->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtIFocusChanged(t, n, c); };
    vtI->OnChange = [this](VirtualTree *t, PVirtualNode n) { vtIChange(t, n); };
    vtI->OnDblClick = [this](VirtualTree *) { vtIDblClick(); };
    // Every drag is accepted as a move while the mouse is over the tree. Whether a drop really
    // moves something is decided later, in vtIDragDrop.
    vtI->OnDragOver = [](VirtualTree *, VirtualTree *, Qt::KeyboardModifiers, DragState, const QPoint &, DropMode,
                         DragEffect &effect, bool &accept) {
        effect = DragEffect::Move;
        accept = true;
    };
    vtI->OnDragDrop = [this](VirtualTree *t, VirtualTree *source, const QMimeData *data, const QPoint &pt,
                             DragEffect &effect, DropMode mode) { vtIDragDrop(t, source, data, pt, effect, mode); };

    // Looks a command up by name and connects it as an action or, failing that, as a button. Names
    // that are neither are skipped. Several names may lead to one handler, as the delete button
    // and its popup item do.
    const auto bind = [this](const char *name, std::function<void()> slot) {
        QObject *o = Control(QLatin1String(name));
        if (auto *a = qobject_cast<QAction *>(o))
            connect(a, &QAction::triggered, this, slot);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            connect(b, &QAbstractButton::clicked, this, slot);
    };
    bind("btnIndexAdd", [this] { btnIndexAddClick(); });
    bind("btnIndexDelete", [this] { btnIndexDeleteClick(); });
    bind("mnuPopDeleteKeyword", [this] { btnIndexDeleteClick(); });
    bind("btnIndexMoveUp", [this] { btnIndexMoveUpClick(); });
    bind("btnIndexMoveDown", [this] { btnIndexMoveDownClick(); });
    bind("btnIndexMoveLeft", [this] { btnIndexMoveLeftClick(); });
    bind("btnIndexMoveRight", [this] { btnIndexMoveRightClick(); });
    bind("btnIndexSortAscending", [this] { btnIndexSortAscendingClick(); });
    bind("btnEditKeyword", [this] { btnEditKeywordClick(); });
    bind("mnuPopEditKeyword", [this] { btnEditKeywordClick(); });
    bind("mnuPopAddKeyword", [this] { mnuPopAddKeywordClick(); });
    bind("mnuPopGotothefirstTopicwiththisKeyword", [this] { vtIDblClick(); });
    bind("btnIndexHideTopics", [this] { btnIndexHideTopicsClick(); });
    bind("btnIndexShowTopics", [this] { btnIndexShowTopicsClick(); });
    bind("btnTopicKeywordsHide", [this] { ElPopupButton2Click(); });
    bind("btnIndexShowAllKeys", [this] { btnIndexShowAllKeysClick(); });
    // Comes last on purpose: vtIFocusChanged and vtIChange return at once while this is false, so
    // events raised during the setup above do not reach the database.
    BO_VTI_READY = true;
}

// ---- keyword order ------------------------------------------------------------------------

void TfrmMain::IndexTreeCallBack(VirtualTree *sender, PVirtualNode node)
{
    // Writes the next number into the row of one node. The exception is caught here, per node, so
    // one row that cannot be written does not stop the walk over the rest of the tree.
    try {
        const TPageNodeData *rec = sender->GetNodeData<TPageNodeData>(node);
        // A node without data or without a row leaves before the counter moves, so it uses up no
        // number. With nodes A, B and C where B has no row, A gets 1 and C gets 2.
        if (!rec || !dm->dsK.Locate(QStringLiteral("ID"), rec->TableID))
            return;
        dm->dsK.Edit();
        ++I_INDEX_SEQUENCE;
        dm->dsK.FieldByName(u"Sequence").SetAsInteger(I_INDEX_SEQUENCE);
        LogMessage(QStringLiteral("IndexTreeCallBack: Sequence set to ") + QString::number(I_INDEX_SEQUENCE) +
                   QStringLiteral(" for ") + rec->SecondText);
        dm->dsK.Post();
    } catch (const std::exception &e) {
        // A row left in edit state would get in the way of the next node's Locate and Edit, so the
        // change is dropped. The counter is not set back: a failed row leaves a gap, but the order
        // of the others still holds.
        if (dm->dsK.State() == DataSetState::Edit)
            dm->dsK.Cancel();
        LogMessage(QStringLiteral("IndexTreeCallBack exception: ") + What(e));
    }
}

// Rewrites Keys.Sequence from the order in which the tree is walked. One counter runs through the
// whole walk, so Sequence is a single order over all levels and does not start again under each
// parent. No transaction is opened here; in btnIndexAddClick the work falls inside the one already
// running.
void TfrmMain::RenumberIndex()
{
    LogMessage(QStringLiteral("IterateSubtree BEGIN"));
    // The callback adds one before it writes, so starting from 0 gives the first keyword the
    // number 1. Without the reset the numbers would carry on from the previous walk.
    I_INDEX_SEQUENCE = 0;
    vtI->IterateSubtree(nullptr, [this](VirtualTree *t, PVirtualNode n, bool &) { IndexTreeCallBack(t, n); });
    LogMessage(QStringLiteral("IterateSubtree END"));
}

// After a move: the row's ParentID follows the node's new parent, then the order is written.
void TfrmMain::ReparentIndexNode(PVirtualNode node, const QString &titleLabel)
{
    // The move commands and the drop handler call this after MoveTo, since it reads the new parent
    // from the tree itself. The label passed in is used for the log line alone.
    try {
        // 0 is the ParentID of a top-level keyword, and it stays 0 when the node has no parent.
        int parentId = 0;
        if (PVirtualNode parent = vtI->NodeParent(node)) {
            parentId = TableIDOf(vtI, parent);
            LogMessage(QStringLiteral("ID of Parent=") + QString::number(parentId) + QStringLiteral(", ParentKeyword=") +
                       KeywordOf(vtI, parent));
        }
        if (dm->dsK.Locate(QStringLiteral("ID"), TableIDOf(vtI, node))) {
            const int old = dm->dsK.FieldByName(u"ParentID").AsInteger();
            // A move among the same siblings keeps the parent, so the row is not written here and
            // just the order below changes. Moving a keyword from the top level under the row with
            // ID 7 changes ParentID from 0 to 7.
            if (old != parentId) {
                LogMessage(QStringLiteral("FocusedNodes Current ParentID=") + QString::number(old) + titleLabel +
                           KeywordOf(vtI, node));
                dm->dsK.Edit();
                dm->dsK.FieldByName(u"ParentID").SetAsInteger(parentId);
                dm->dsK.Post();
            }
        }
    } catch (const std::exception &e) {
        // Takes the row out of edit state, because RenumberIndex below uses the same dataset and
        // has to be able to move to other rows.
        if (dm->dsK.State() == DataSetState::Edit)
            dm->dsK.Cancel();
        LogMessage(QStringLiteral("ParentID not updated: ") + What(e));
    }
    LogMessage(QStringLiteral("ParentID Updated"));
    // With automatic sorting the hand-made order is not stored; the author gets a notice about it
    // instead. The ParentID written above stays in either case.
    if (!IndexSortedAutomatically(*this))
        RenumberIndex();
    else
        CheckBoxQuestions(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_INDEX_AUTO_SORTED"),
                          QStringLiteral("MoveIndexAutoSortOff"));
}

// ---- add and delete ----------------------------------------------------------------------

void TfrmMain::btnIndexAddClick()
{
    // The commands on the index buttons do nothing while BO_SAVING is set, so they cannot change
    // the tables during a save.
    if (BO_SAVING || !dm)
        return;
    try {
        LogMessage(QStringLiteral("btnIndexAddClick"));
        TNewKeywordAnswer answer;
        // The question comes before the transaction and the busy cursor, so no transaction stays
        // open while the author types, and a cancelled dialog leaves nothing to undo.
        if (!IndexDialogs().AskNewKeyword(answer))
            return;
        BusyCursor busy;
        PVirtualNode node = nullptr;
        bool updating = false;
        try {
            // One transaction covers the Keys row, the renumbering and the KeysTopics row. It is
            // opened inside the inner try, so a failure to open it also ends in the handler that
            // tidies up.
            dm->db.BeginTrans();
            LogMessage(QStringLiteral("StartTransaction"));
            vtI->BeginUpdate();
            // Remembers that an EndUpdate is still owed. The error handler reads it so that
            // BeginUpdate and EndUpdate stay paired wherever the failure happens.
            updating = true;
            int parentId = 0, sequence = 1;
            PVirtualNode focused = vtI->TotalCount() > 0 ? vtI->FocusedNode() : nullptr;
            if (focused) {
                // The new keyword becomes the next sibling of the focused one, so its parent and
                // number come from the focused row. If that row has Sequence 4, the new one gets
                // 5, which the following keyword may hold too until RenumberIndex gives out fresh
                // numbers.
                if (!dm->dsK.Locate(QStringLiteral("ID"), TableIDOf(vtI, focused)))
                    throw Exception(QStringLiteral("The focused keyword has no row"));
                parentId = dm->dsK.FieldByName(u"ParentID").AsInteger();
                sequence = dm->dsK.FieldByName(u"Sequence").AsInteger() + 1;
                node = vtI->InsertNode(focused, AttachMode::InsertAfter);
            } else {
                // No keyword chosen yet (as right after the tab opens): the new one goes last
                // at the top level, after every keyword in index order.
                sequence = PageCommandColumn(QStringLiteral("SELECT IFNULL(MAX(Sequence), 0) + 1 FROM Keys"), QString())
                               .value(0, 1)
                               .toInt();
                node = vtI->AddChild(nullptr);
            }
            LogMessage(QStringLiteral("Adding Keyword: ") + answer.Keyword);
            dm->dsK.Append();
            dm->dsK.FieldByName(u"ParentID").SetAsInteger(parentId);
            dm->dsK.FieldByName(u"Keyword").SetAsString(answer.Keyword);
            dm->dsK.FieldByName(u"Sequence").SetAsInteger(sequence);
            dm->dsK.Post();
            // The code never sets ID itself, so it is read once the row has been posted. It has to
            // be kept now, because the renumbering below moves dsK to other rows.
            const int id = dm->dsK.FieldByName(u"ID").AsInteger();
            SetNodeKeyword(vtI, node, answer.Keyword, id);
            LogMessage(QStringLiteral("dm.dsKID.AsInteger=") + QString::number(id));
            // Cleared before the call, so that an exception out of EndUpdate does not make the
            // handler call it a second time.
            updating = false;
            vtI->EndUpdate();
            LogMessage(QStringLiteral("NewNode ID=") + QString::number(id));
            // Works only after SetNodeKeyword has stored the new ID in the node: IndexTreeCallBack
            // finds rows by TableID and would otherwise pass over the new keyword.
            if (!IndexSortedAutomatically(*this))
                RenumberIndex();
            LogMessage(QStringLiteral("Updating KeysTopics"));
            // The page row has its own handler. If it cannot be added, it is cancelled and logged,
            // and the keyword is still committed, just without a page.
            try {
                if (!dm->dsKT.Active())
                    dm->dsKT.Open();
                dm->dsKT.Append();
                dm->dsKT.FieldByName(u"Keyword").SetAsString(answer.Keyword);
                dm->dsKT.FieldByName(u"ContextString").SetAsString(answer.ContextString);
                dm->dsKT.FieldByName(u"Title").SetAsString(answer.Title);
                dm->dsKT.Post();
            } catch (const std::exception &e) {
                dm->dsKT.Cancel();
                LogMessage(QStringLiteral("KeysTopics row not added: ") + What(e));
            }
            dm->db.CommitTrans();
            LogMessage(QStringLiteral("Committed"));
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnIndexAddClick EDITING exception: ") + What(e));
            // The order matters here: the pending row is dropped first, then the transaction is
            // rolled back, and only then are the datasets read again, so that they load the state
            // from before the command.
            if (dm->dsK.State() != DataSetState::Browse && dm->dsK.Active())
                dm->dsK.Cancel();
            // Tested because the failure may have come from BeginTrans itself, in which case there
            // is nothing to roll back.
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            LogMessage(QStringLiteral("Rolled Back Transaction"));
            // Nothing of the keyword may remain: its node goes and the datasets forget the row.
            if (node)
                vtI->DeleteNode(node);
            if (updating)
                vtI->EndUpdate();
            dm->dsK.Requery();
            if (dm->dsKT.Active())
                dm->dsKT.Requery();
            // What the author typed is not kept: say so rather than let it vanish.
            MessageBox(LoadStrWExV(QStringLiteral("IDS_KEYWORD_NOT_ADDED"), answer.Keyword,
                                   QStringLiteral("The keyword \"%s\" could not be added to the index.")) +
                           QStringLiteral("\n") + ReasonOf(e),
                       LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
            return;
        }
        // Reached only after the commit. The earlier selection is cleared so that the new keyword
        // alone is selected.
        vtI->ClearSelection();
        vtI->SetFocusedNode(node);
        vtI->SetSelected(node, true);
        // Called directly so that the label and page list are up to date whether or not the tree
        // has raised the event. If it has, I_CURRENT_KEYWORD_ID already matches and the second
        // call returns early.
        vtIFocusChanged(vtI, node, 0);
        vtI->ScrollIntoView(node);
        SetProjectProperty(pp::IndexChanged, QStringLiteral("Yes"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexAddClick exception: ") + What(e));
    }
}

// Removes the row first and the node second: the tree is touched only once the transaction is
// committed, so after a failure the keyword is still shown. Keywords with children are refused.
void TfrmMain::btnIndexDeleteClick()
{
    if (BO_SAVING || !dm)
        return;
    // Held by a pointer so that the busy cursor starts only after the two refusals below, whose
    // messages then appear with the normal cursor.
    std::unique_ptr<BusyCursor> busy;
    try {
        PVirtualNode node = vtI->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_ITEM_TO_DELETE"),
                           LoadStrWDef(QStringLiteral("IDS_KEYWORD"), QStringLiteral("Keyword")), MB_OK);
            return;
        }
        LogMessage(QStringLiteral("Delete Keyword"));
        // The rows of the children name this keyword in ParentID. Deleting it first would leave
        // them pointing at a row that is gone.
        if (vtI->HasChildren(node)) {
            MessageBox(QStringLiteral("Please move all keywords that are indented below this keyword, to a higher level "
                                      "before you delete this keyword."),
                       LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")), MB_OK);
            return;
        }
        busy = std::make_unique<BusyCursor>();
        const int id = TableIDOf(vtI, node);
        if (!dm->dsK.Locate(QStringLiteral("ID"), id))
            throw Exception(QStringLiteral("The keyword's row was not found"));
        const QString keyword = dm->dsK.FieldByName(u"Keyword").AsString();
        // Pages join keywords by text (ignoring case): another keyword of the same text still
        // uses the page rows. Rows and keyword go together or not at all.
        dm->db.BeginTrans();
        try {
            DataSet &q = dm->qGeneric2;
            q.Close();
            // The keyword's own row is left out of the count. Say IDs 7 and 9 both read "Print":
            // deleting 7 finds N = 1, so the page rows stay. Deleting 9 afterwards finds N = 0,
            // and the page rows go with it.
            q.SetCommandText(QStringLiteral("select count(*) as N from Keys where Keyword=:X and ID<>:I"));
            q.ParamByName(QStringLiteral("X")).SetValue(keyword);
            q.ParamByName(QStringLiteral("I")).SetValue(id);
            q.Open();
            const bool shared = q.FieldByName(u"N").AsInteger() > 0;
            q.Close();
            if (!shared) {
                q.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:X"));
                q.ParamByName(QStringLiteral("X")).SetValue(keyword);
                q.Open();
                // After each Delete another row becomes current, so there is no Next here; the
                // loop ends when the result set is empty.
                while (!q.IsEmpty())
                    q.Delete();
                q.Close();
            } else {
                LogMessage(QStringLiteral("KeysTopics kept: another keyword has the text ") + keyword);
            }
            // Deletes the row dsK was placed on by the Locate above. The steps in between use
            // qGeneric2 for that reason: moving dsK there would delete a different keyword.
            dm->dsK.Delete();
            dm->db.CommitTrans();
        } catch (...) {
            // Brings the datasets back to the state before the command and passes the exception
            // on. The outer handler logs it, and the steps below that remove the node are skipped.
            if (dm->dsK.State() != DataSetState::Browse)
                dm->dsK.Cancel();
            dm->qGeneric2.Close();
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            dm->dsK.Requery();
            throw;
        }
        if (dm->dsKT.Active())
            dm->dsKT.Requery();
        // The neighbour is picked while the node still exists, as its position is lost once it is
        // deleted. The following keyword is preferred, then the one before. For the only keyword
        // in the tree nothing is found and no node is focused.
        PVirtualNode next = vtI->GetNext(node);
        if (!next)
            next = vtI->GetPrevious(node);
        if (!next && vtI->GetFirst() != node)
            next = vtI->GetFirst();
        vtI->DeleteNode(node);
        LogMessage(QStringLiteral("vtI entry deleted"));
        if (next) {
            vtI->ClearSelection();
            vtI->SetFocusedNode(next);
            vtI->SetSelected(next, true);
            vtIFocusChanged(vtI, next, 0);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexDeleteClick exception: ") + What(e));
    }
}

// ---- moves -------------------------------------------------------------------------------

void TfrmMain::btnIndexMoveUpClick()
{
    if (BO_SAVING || !dm)
        return;
    try {
        LogMessage(QStringLiteral("btnContentsMoveUpClick"));
        PVirtualNode node = vtI->FocusedNode();
        // The target is the previous node in tree order, which can be a sibling, the parent or a
        // deeper node. For the first child it is the parent, so moving up takes the keyword out to
        // the parent's level.
        PVirtualNode target = node ? vtI->GetPrevious(node) : nullptr;
        if (!target)
            return;
        BusyCursor busy;
        // Keeps an upward step from jumping over a whole branch end. Take A with children A1 and
        // A2, followed by B at the top level. Moving B up has A2 as target, which is deeper and
        // has no next sibling, so B goes after A2 as the last child of A. The next move up puts it
        // before A2.
        const bool lastDeeperChild = vtI->NodeParent(target) && !vtI->GetNextSibling(target) &&
                                     vtI->GetNodeLevel(target) > vtI->GetNodeLevel(node);
        vtI->MoveTo(node, target, lastDeeperChild ? AttachMode::InsertAfter : AttachMode::InsertBefore);
        vtI->ScrollIntoView(node);
        ReparentIndexNode(node, QStringLiteral(", ThisKeyword="));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexMoveUpClick exception: ") + What(e));
    }
}

void TfrmMain::btnIndexMoveDownClick()
{
    if (BO_SAVING || !dm)
        return;
    try {
        LogMessage(QStringLiteral("btnIndexMoveDownClick"));
        BusyCursor busy;
        PVirtualNode node = vtI->FocusedNode();
        PVirtualNode target = node ? vtI->GetNext(node) : nullptr;
        if (!target)
            return;
        // The step down enters a branch from the top. If the next node is A with child A1, the
        // keyword becomes the first child of A, above A1. If A has no children, the keyword goes
        // right after A, at the same level.
        vtI->MoveTo(node, target, vtI->HasChildren(target) ? AttachMode::AddChildFirst : AttachMode::InsertAfter);
        vtI->ScrollIntoView(node);
        ReparentIndexNode(node, QStringLiteral(", ThisKeyword="));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexMoveDownClick exception: ") + What(e));
    }
}

void TfrmMain::btnIndexMoveLeftClick()
{
    if (BO_SAVING || !dm)
        return;
    try {
        PVirtualNode node = vtI->FocusedNode();
        if (!node)
            return;
        PVirtualNode parent = vtI->NodeParent(node);
        // A top-level keyword has no level further out, so the author gets a message and neither
        // the tree nor the row changes.
        if (!parent) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_CNT_ENTRY_CANNOT_MOVE_MORE_LEFT"),
                           QString(), MB_OK);
            return;
        }
        BusyCursor busy;
        // The keyword lands directly above its former parent, at the parent's level.
        // ReparentIndexNode then stores the grandparent's ID, or 0 if the parent was at the top
        // level.
        vtI->MoveTo(node, parent, AttachMode::InsertBefore);
        vtI->ScrollIntoView(node);
        ReparentIndexNode(node, QStringLiteral(", ThisTitle="));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexMoveLeftClick exception: ") + What(e));
    }
}

void TfrmMain::btnIndexMoveRightClick()
{
    if (BO_SAVING || !dm)
        return;
    try {
        PVirtualNode node = vtI->FocusedNode();
        if (!node)
            return;
        // Only a sibling above can take the keyword in as a child. The first one among its
        // siblings has none, so it cannot be indented.
        PVirtualNode previous = vtI->GetPreviousSibling(node);
        if (!previous) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_CNT_ENTRY_CANNOT_MOVE_MORE_RIGHT"),
                           QString(), MB_OK);
            return;
        }
        BusyCursor busy;
        vtI->MoveTo(node, previous, AttachMode::AddChildLast);
        // Opened so that the keyword does not vanish from view inside a closed branch, and before
        // scrolling, so that there is a visible row to scroll to.
        vtI->SetExpanded(previous, true);
        vtI->ScrollIntoView(node);
        ReparentIndexNode(node, QStringLiteral(", ThisKeyword="));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexMoveRightClick exception: ") + What(e));
    }
}

void TfrmMain::vtIDragDrop(VirtualTree *sender, VirtualTree *, const QMimeData *, const QPoint &point, DragEffect &,
                           DropMode mode)
{
    if (!dm)
        return;
    try {
        // What moves is the focused node of this tree; the drag source and its data are not looked
        // at. A drop outside any node, or on the node itself, does nothing.
        PVirtualNode node = sender->FocusedNode();
        PVirtualNode target = sender->GetNodeAt(point);
        if (!node || !target || target == node)
            return;
        AttachMode attach = AttachMode::NoWhere;
        // The drop position decides the place: above or below makes the keyword a sibling of the
        // target, and on the node makes it the last child. Other modes leave before the tree or
        // the table is touched.
        switch (mode) {
        case DropMode::Above: attach = AttachMode::InsertBefore; break;
        case DropMode::OnNode: attach = AttachMode::AddChildLast; break;
        case DropMode::Below: attach = AttachMode::InsertAfter; break;
        default: return;
        }
        BusyCursor busy;
        sender->MoveTo(node, target, attach);
        if (attach == AttachMode::AddChildLast)
            sender->SetExpanded(target, true);
        sender->ScrollIntoView(node);
        ReparentIndexNode(node, QStringLiteral(", ThisKeyword="));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtIDragDrop exception: ") + What(e));
    }
}

// ---- sorting -----------------------------------------------------------------------------

void TfrmMain::btnIndexSortAscendingClick()
{
    if (BO_SAVING)
        return;
    // The button asks for the closing message; callers that pass true sort without it.
    SortIndexTree(false);
}

void TfrmMain::SortIndexTree(bool silent)
{
    if (!dm)
        return;
    std::unique_ptr<BusyCursor> busy = std::make_unique<BusyCursor>();
    try {
        // Sorts with the OnCompareNodes handler, then stores the result. The numbers are written
        // here whatever the automatic sorting setting says, unlike after an add or a move.
        vtI->SortTree(0, SortDirection::Ascending);
        RenumberIndex();
        // Ends the busy cursor before the message box, which waits for the author. Either the
        // argument or dm's QuietIndexSort is enough to suppress the message.
        busy.reset();
        if (!silent && !dm->QuietIndexSort)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_INDEX_SORTED"), QString(), MB_OK);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexSortAscendingClick exception: ") + What(e));
    }
}

// ---- renaming ----------------------------------------------------------------------------

void TfrmMain::btnEditKeywordClick()
{
    if (BO_SAVING || !dm)
        return;
    try {
        LogMessage(QStringLiteral("btnEditKeywordClick"));
        PVirtualNode node = vtI->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_KEYWORD_FIRST"), QString(),
                           MB_OK);
            return;
        }
        const int id = TableIDOf(vtI, node);
        if (!dm->dsK.Locate(QStringLiteral("ID"), id))
            throw Exception(QStringLiteral("The keyword's row was not found"));
        // The old text is taken from the row and not from the node, because it is also the key by
        // which the KeysTopics rows are found below.
        const QString old = dm->dsK.FieldByName(u"Keyword").AsString();
        QString updated = old;
        if (!IndexDialogs().AskRenamedKeyword(old, updated))
            return;
        BusyCursor busy;
        try {
            // KeysTopics refers to keywords by their text, so its rows and the Keys row must
            // change together. If only one side were stored, the keyword would lose its pages.
            dm->db.BeginTrans();
            LogMessage(QStringLiteral("StartTransaction"));
            DataSet &q = dm->qGeneric2;
            q.Close();
            q.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:X"));
            q.ParamByName(QStringLiteral("X")).SetValue(old);
            q.Open();
            QStringList pages;
            for (q.First(); !q.Eof(); q.Next()) {
                q.Edit();
                q.FieldByName(u"Keyword").SetAsString(updated);
                const QString cs = q.FieldByName(u"ContextString").AsString();
                LogMessage(QStringLiteral("Processing ContextString:") + cs);
                q.Post();
                ProcessMessages();
                // Called after Post, so that the page row already carries the new keyword at that
                // point.
                dm->TotalKeywordsForTopic(cs);
            }
            q.Close();
            // Looked up again by ID, because ProcessMessages in the loop lets other events run,
            // and a focus change among them moves dsK in vtIFocusChanged. Without this the new
            // text could be written to another keyword.
            if (!dm->dsK.Locate(QStringLiteral("ID"), id))
                throw Exception(QStringLiteral("The keyword's row was not found"));
            LogMessage(QStringLiteral("Updating Keyword: ") + updated);
            dm->dsK.Edit();
            dm->dsK.FieldByName(u"Keyword").SetAsString(updated);
            dm->dsK.Post();
            dm->db.CommitTrans();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnEditKeywordClick EDITING exception: ") + What(e));
            // Undoes both tables and reads the datasets again. The node has not been changed yet,
            // so the tree goes on showing the old keyword, and the return skips the update below.
            if (dm->dsK.State() != DataSetState::Browse)
                dm->dsK.Cancel();
            dm->qGeneric2.Close();
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            LogMessage(QStringLiteral("Rolled Back Transaction"));
            dm->dsK.Requery();
            if (dm->dsT.Active())
                dm->dsT.Requery();
            return;
        }
        vtI->BeginUpdate();
        SetNodeKeyword(vtI, node, updated, -1);
        vtI->EndUpdate();
        // The ID is the same after a rename, so vtIFocusChanged would take the keyword for the one
        // already shown and return. Resetting it to -1 makes it refresh the label and the page
        // list with the new text.
        I_CURRENT_KEYWORD_ID = -1;
        vtIFocusChanged(vtI, node, 0);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnEditKeywordClick exception: ") + What(e));
    }
}

// ---- keywords added from a page ----------------------------------------------------------

void TfrmMain::AddKeywordForPage(const QString &keyword, const QString &title, const QString &contextString)
{
    // Reuses a keyword that is already in the index; otherwise a top-level one is added to the
    // table and the tree. Its Sequence of 0 lies below the numbers RenumberIndex gives out, which
    // start at 1. Exceptions go to the calling command, which logs them.
    if (!dm->LocateW(QStringLiteral("Keys"), QStringLiteral("Keyword"), keyword)) {
        dm->dsK.Append();
        dm->dsK.FieldByName(u"ParentID").SetAsInteger(0);
        dm->dsK.FieldByName(u"Keyword").SetAsString(keyword);
        dm->dsK.FieldByName(u"Sequence").SetAsInteger(0);
        dm->dsK.Post();
        vtI->BeginUpdate();
        SetNodeKeyword(vtI, vtI->AddChild(nullptr), keyword, dm->dsK.FieldByName(u"ID").AsInteger());
        vtI->EndUpdate();
        SetProjectProperty(pp::IndexChanged, QStringLiteral("Yes"));
    }
    DataSet &x = dm->dsX;
    // dsX is used for a query of its own here, so it is closed before its connection and command
    // text are replaced.
    x.Close();
    x.SetConnection(&dm->db);
    x.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:X"));
    x.ParamByName(QStringLiteral("X")).SetValue(keyword);
    x.Open();
    bool used = false;
    // Stops at the first row for this page. Case is ignored, so "Intro" and "intro" count as the
    // same page and no second row is added.
    for (x.First(); !x.Eof() && !used; x.Next())
        used = x.FieldByName(u"ContextString").AsString().compare(contextString, Qt::CaseInsensitive) == 0;
    if (used) {
        x.Close();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_KEYWORD_ALREADY_USED"), QString(), MB_OK);
        return;
    }
    x.Append();
    x.FieldByName(u"Keyword").SetAsString(keyword);
    x.FieldByName(u"ContextString").SetAsString(contextString);
    x.FieldByName(u"Title").SetAsString(title);
    x.Post();
    x.Close();
    // The new row went in through dsX, so an open dsKT does not know of it until it is read again.
    if (dm->dsKT.Active())
        dm->dsKT.Requery();
    if (labStatus)
        labStatus->setText(LoadStrWDef(QStringLiteral("IDS_KEYWORD_ADDED"), QStringLiteral("Keyword added successfully")));
}

void TfrmMain::mnuPopAddKeywordClick()
{
    if (!dm)
        return;
    try {
        LogMessage(QStringLiteral("btnIndexAddClick"));
        // Having no active editor is treated like having no selected text: both lead to the
        // message asking for a selection.
        const QString keyword = ActiveEditor ? ActiveEditor->GetSelText() : QString();
        if (keyword.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_SELECT_TEXT_FIRST"), QString(), MB_OK);
            return;
        }
        // The page datasets may stand on another row than the page the author sees.
        if (pcLeft->currentWidget() == tsC)
            SyncTopicDatasetToTree();
        else
            SynchPopupsWithCurrentPopupEntry();
        // Chosen after the sync above, so that the title and context string belong to the page on
        // screen: dsT while the contents tab is in front, dsP otherwise.
        DataSet &page = pcLeft->currentWidget() == tsC ? dm->dsT : dm->dsP;
        if (!page.Active() || page.IsEmpty())
            throw Exception(QStringLiteral("No page is open"));
        AddKeywordForPage(keyword, page.FieldByName(u"Title").AsString(), page.FieldByName(u"ContextString").AsString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuPopAddKeywordClick exception: ") + What(e));
    }
}

void TfrmMain::AddNewKeyword()
{
    if (!dm)
        return;
    try {
        LogMessage(QStringLiteral("AddNewKeyword"));
        TfrmGetResponse ask(this);
        ask.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_ADD_KEYWORD"), QStringLiteral("Add Keyword")));
        ask.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_NEW_KEYWORD"), QStringLiteral("Add Keyword")));
        ask.btnHelp->hide();
        // Cancelling, or confirming an empty text, ends the command without a message and without
        // a change.
        if (ShowModal(ask) != mrOk)
            return;
        const QString keyword = ask.editText->text();
        if (keyword.isEmpty())
            return;
        // Both datasets are needed, since the title is read from dsT and the context string from
        // qT. If either is closed or empty the command stops here, and the reason goes to the log.
        if (!dm->dsT.Active() || dm->dsT.IsEmpty() || !dm->qT.Active() || dm->qT.IsEmpty())
            throw Exception(QStringLiteral("No topic is loaded"));
        AddKeywordForPage(keyword, dm->dsT.FieldByName(u"Title").AsString(), dm->qT.FieldByName(u"ContextString").AsString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("AddNewKeyword exception: ") + What(e));
    }
}

// ---- page lists of the index tab ---------------------------------------------------------

void TfrmMain::btnIndexHideTopicsClick()
{
    try {
        // Hides the page lists and then offers the button that brings them back;
        // btnIndexShowTopicsClick does the reverse. Only visibility changes, so the lists keep
        // their rows.
        SetControlsVisible(*this, {"labIndexTopic", "labIndexTopicsInfo", "pnlIndexTopics", "pnlShowKeywords",
                                   "labCurrentTopic", "pnlCurrentTopic", "shpArrow"},
                           false);
        SetControlsVisible(*this, {"btnIndexShowTopics"}, true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexHideTopicsClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* btnIndexHideTopicsClick Exception: ") + What(e), 0);
    }
}

void TfrmMain::btnIndexShowTopicsClick()
{
    try {
        SetControlsVisible(*this, {"btnIndexShowTopics"}, false);
        SetControlsVisible(*this, {"btnIndexHideTopics", "labIndexTopic", "labIndexTopicsInfo", "pnlIndexTopics",
                                   "pnlShowKeywords", "labCurrentTopic", "pnlCurrentTopic", "shpArrow"},
                           true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexShowTopicsClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* btnIndexShowTopicsClick Exception: ") + What(e), 0);
    }
}

void TfrmMain::ElPopupButton2Click()
{
    try {
        // Handler of btnTopicKeywordsHide and counterpart of btnIndexShowAllKeysClick: the panel
        // and the button that opens it swap places, so one of them is visible at a time.
        SetControlsVisible(*this, {"pnlIndexAllTopics"}, false);
        SetControlsVisible(*this, {"btnIndexShowAllKeys"}, true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ElPopupButton2Click exception: ") + What(e));
        WriteLogLine(QStringLiteral("* ElPopupButton2Click Exception: ") + What(e), 0);
    }
}

void TfrmMain::btnIndexShowAllKeysClick()
{
    try {
        // The panel is shown as it stands; no keywords are loaded into it here.
        SetControlsVisible(*this, {"pnlIndexAllTopics"}, true);
        SetControlsVisible(*this, {"btnIndexShowAllKeys"}, false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnIndexShowAllKeysClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* btnIndexShowAllKeysClick Exception: ") + What(e), 0);
    }
}

// ---- index selection ---------------------------------------------------------------------

void TfrmMain::vtIFocusChanged(VirtualTree *, PVirtualNode node, int)
{
    try {
        // Besides the tree event, the add, delete and rename commands call this directly. Until
        // the tree is connected and the form is loaded it does nothing.
        if (!BO_VTI_READY || !BO_FormLoaded || !dm)
            return;
        const TPageNodeData *rec = vtI->GetNodeData<TPageNodeData>(node);
        if (!rec) {
            LogMessage(QStringLiteral("Leaving NodeData=nil, must be deleting an Index entry"));
            return;
        }
        LogMessage(QStringLiteral("vtIFocusChanged"));
        // Spares the search when dsK already stands on this row. The state and emptiness tests
        // come first, so ID is read only when there is a row to read it from.
        if (!dm->dsK.Active() || dm->dsK.IsEmpty() || dm->dsK.FieldByName(u"ID").AsInteger() != rec->TableID)
            if (!dm->dsK.Locate(QStringLiteral("ID"), rec->TableID))
                return;
        // Tested only after dsK has been placed, so the dataset follows the focus even when the
        // keyword is the one already shown. What is saved is the repeated query and the refilling
        // of the list.
        if (rec->TableID == I_CURRENT_KEYWORD_ID)
            return;
        I_CURRENT_KEYWORD_ID = dm->dsK.FieldByName(u"ID").AsInteger();
        const QString keyword = dm->dsK.FieldByName(u"Keyword").AsString();
        if (auto *lab = qobject_cast<QLabel *>(Control(QStringLiteral("labIndexCurrentKeyword"))))
            lab->setText(keyword);
        if (keyword.isEmpty() || vtI->TotalCount() == 0)
            return;
        LogMessage(QStringLiteral("vtIFocusChange - Running Query"));
        // qKT serves two readers: FillIndexTopicsUsed lists its rows, and vtIDblClick later opens
        // the page of its current row. It therefore has to stay open after this handler.
        dm->qKT.Close();
        dm->qKT.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:K"));
        dm->qKT.ParamByName(QStringLiteral("K")).SetValue(keyword);
        dm->qKT.Open();
        FillIndexTopicsUsed(*this);
        LogMessage(keyword + QStringLiteral(" - ") + dm->dsK.FieldByName(u"Frame").AsString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtIFocusChanged exception: ") + What(e));
    }
}

void TfrmMain::vtIChange(VirtualTree *, PVirtualNode node)
{
    try {
        // Reads the selection for the log only. Loading the data of a keyword is left to
        // vtIFocusChanged, so a selection change without a focus change touches no dataset.
        if (!BO_VTI_READY || !BO_FormLoaded || !vtI->FocusedNode())
            return;
        if (node == vtI->FocusedNode()) {
            LogMessage(QStringLiteral("vtIChange - this node is the focused one so no changes to process"));
            return;
        }
        const TPageNodeData *rec = vtI->GetNodeData<TPageNodeData>(vtI->FocusedNode());
        if (!rec) {
            LogMessage(QStringLiteral("Leaving NodeData=nil, must be deleting an Index entry"));
            return;
        }
        LogMessage(QStringLiteral("vtIChange: ") + rec->SecondText);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtIChange exception: ") + What(e));
    }
}

void TfrmMain::vtIDblClick()
{
    try {
        PVirtualNode node = vtI->FocusedNode();
        if (!node || !dm)
            return;
        if (!vtI->GetNodeData<TPageNodeData>(node)) {
            LogMessage(QStringLiteral("Leaving NodeData=nil, must be deleting an Index entry"));
            return;
        }
        // Uses the current row of the last keyword query, which FillIndexTopicsUsed left on the
        // first page. A keyword without pages gives an empty string here and so ends in the
        // message below, as does a page that dsT does not contain.
        const QString cs = dm->qKT.Active() && !dm->qKT.IsEmpty() ? dm->qKT.FieldByName(u"ContextString").AsString() : QString();
        if (!cs.isEmpty() && dm->dsT.Active() && dm->dsT.Locate(QStringLiteral("ContextString"), cs)) {
            // Kept before the tabs change, so that the node can still be found if dsT moves to
            // another row in the meantime.
            const int id = dm->dsT.FieldByName(u"ID").AsInteger();
            pcMain->setCurrentWidget(tsContentsTopics);
            ChangeLeftTab(tsC);
            if (auto *topics = qobject_cast<QTabWidget *>(Control(QStringLiteral("pcTopics"))))
                if (auto *ht = qobject_cast<QWidget *>(Control(QStringLiteral("tsHT"))))
                    topics->setCurrentWidget(ht);
            GetNodeWithIDAndMakeCurrent(vtC, id);
            // Called directly after the node is made current, so that the page is handled as it is
            // when the focus changes in the contents tree.
            vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        } else {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_BAD_KEYWORD"), QString(), MB_OK);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtIDblClick exception: ") + What(e));
    }
}

} // namespace qv
