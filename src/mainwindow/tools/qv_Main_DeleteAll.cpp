// Delete Multiple Pages: the window made with the main window, and the deletion of the pages
// ticked in the contents tree or the popups list.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageCommandLinks.h"
#include "pages/qv_PageCommandRows.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_DeleteAll.h"
#include "platform/system/Exception.h"

#include <QHash>
#include <QTabWidget>

namespace qv {

namespace {

// Shows the window for the page commands; everything else goes to whoever came before.
class TDeleteAllLinks : public TPageCommandLinks {
public:
    TDeleteAllLinks(TfrmMain &main, std::shared_ptr<TPageCommandLinks> previous) : m_main(main), m_previous(std::move(previous)) {}
    int DeleteAllLinks(const QString &cs) override
    {
        // With no earlier handler in the chain the base class answers, so the call gets a result
        // either way.
        return m_previous ? m_previous->DeleteAllLinks(cs) : TPageCommandLinks::DeleteAllLinks(cs);
    }
    void ShowDeleteAll() override { m_main.ShowDeleteAllWindow(); }

private:
    TfrmMain &m_main;
    std::shared_ptr<TPageCommandLinks> m_previous;
};
} // namespace

// Hands the window four callbacks, so it holds no page logic itself. The current command links are
// passed into the new object before it takes their place, which keeps earlier handlers reachable
// behind it.
void TfrmMain::ConnectDeleteAll()
{
    TDeleteAllCommands c;
    c.Delete = [this] { DeleteCheckedPages(); };
    c.All = [this](bool on) { CheckAllPages(on); };
    c.Branch = [this](bool on) { CheckCurrentBranch(on); };
    c.Close = [this] { DeleteAllCheckBoxes(false); };
    frmDeleteAll = new TfrmDeleteAll(std::move(c), this);
    SetPageCommandLinks(std::make_shared<TDeleteAllLinks>(*this, m_pageCommandLinks));
}

void TfrmMain::ShowDeleteAllWindow()
{
    if (!frmDeleteAll)
        return;
    frmDeleteAll->show();
    // Both centres are subtracted to get the top left corner: a main window centred at (800, 500)
    // and a 400 by 300 dialog, whose own centre is (199, 149), give (601, 351).
    frmDeleteAll->move(geometry().center() - frmDeleteAll->rect().center());
    frmDeleteAll->raise();
    frmDeleteAll->activateWindow();
}

// The popups list is the answer for every tab other than contents, and also when there is no tab
// control.
VirtualTree *TfrmMain::DeleteAllTarget() const { return pcLeft && pcLeft->currentWidget() == tsC ? vtC : vtP; }

// Works on both trees whichever tab is shown, since the author may have ticked pages in one and
// then changed tabs.
void TfrmMain::DeleteAllCheckBoxes(bool on)
{
    for (VirtualTree *tree : {vtC, vtP})
        if (tree)
            for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                // The tick goes along with the box. DeleteCheckedPages looks at the check state
                // alone, so a tick left on a node without a box would still count.
                if (!on)
                    tree->SetCheckStateDirect(n, CheckState::Unchecked);
                tree->SetCheckType(n, on ? CheckType::CheckBox : CheckType::None);
            }
}

void TfrmMain::CheckAllPages(bool on)
{
    try {
        VirtualTree *tree = DeleteAllTarget();
        tree->FullExpand();
        tree->BeginUpdate();
        for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
            tree->SetCheckState(n, on ? CheckState::Checked : CheckState::Unchecked);
        tree->EndUpdate();
    } catch (const std::exception &e) {
        LogMessage((on ? QStringLiteral("mnuPopPrintIndexTreeClick exception: ") : QStringLiteral("munPopUncheckAllClick exception: ")) +
                   What(e));
    }
}

void TfrmMain::CheckCurrentBranch(bool on)
{
    try {
        VirtualTree *tree = DeleteAllTarget();
        VirtualNode *focused = tree->FocusedNode();
        // With no focused node there is no branch, and nothing is changed.
        if (!focused)
            return;
        if (on)
            LogMessage(QStringLiteral("Check All (Multi-Delete) Child Nodes"));
        tree->BeginUpdate();
        // The focused node is set on its own, as the loop below takes only nodes that have it as a
        // parent.
        tree->SetCheckState(focused, on ? CheckState::Checked : CheckState::Unchecked);
        for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (tree->HasAsParent(n, focused))
                tree->SetCheckState(n, on ? CheckState::Checked : CheckState::Unchecked);
        tree->EndUpdate();
    } catch (const std::exception &e) {
        LogMessage((on ? QStringLiteral("mnuPopCheckCurrentBranchClick exception: ") : QStringLiteral("mnuPopUncheckBranchClick exception: ")) +
                   What(e));
    }
}

// Collects the ticked IDs, asks, stores the open page, then deletes page by page. Afterwards it
// mends the parent links of topics, reloads the trees and opens a neighbouring page. The reload
// also runs after a failed deletion, because pages before the failure are already gone.
void TfrmMain::DeleteCheckedPages()
{
    VirtualTree *tree = DeleteAllTarget();
    const bool contents = tree == vtC;
    QList<int> ids;
    VirtualNode *before = nullptr, *previous = nullptr;
    for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n)) {
        if (tree->CheckState(n) == CheckState::Checked) {
            // Keeps the node just ahead of the first ticked one in tree order. With pages 10, 11,
            // 12, 13, 14 and ticks on 12 and 14, this is 11; it stays null when the very first
            // node is ticked.
            if (ids.isEmpty())
                before = previous;
            ids << TableIDOf(tree, n);
        }
        previous = n;
    }
    if (ids.isEmpty()) {
        WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MULTI_DELETE_NONE"),
                          QStringLiteral("No pages have been checked for deletion."), QString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (WideMessageBoxDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MULTI_DELETE_CONFIRM"),
                          QStringLiteral("You have checked %s pages for deletion. Are you sure you want to permanently delete these pages?"),
                          QString::number(ids.size()), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // An ID is kept instead of the node, because the trees are loaded anew before it is used.
    const int focusId = before ? TableIDOf(tree, before) : -1;
    // The open page's edits are stored first, so that clearing the editors loses nothing.
    btnSaveProjectClick();
    const QString table = contents ? QStringLiteral("Topics") : QStringLiteral("Popups");
    QString error;
    {
        BusyCursor busy;
        Connection &db = dm->db;
        for (int id : ids) {
            try {
                DataSet row(&db);
                row.SetCommandText(QStringLiteral("select * from %1 where ID = :I").arg(table));
                row.ParamByName(QStringLiteral("I")).SetValue(id);
                row.Open();
                // A page whose row has already gone is passed over and does not count as an error.
                if (row.IsEmpty())
                    continue;
                LogMessage(QStringLiteral("Multi-Deleting Page: ") + row.FieldByName(u"Title").AsString());
                const QString cs = row.FieldByName(u"ContextString").AsString();
                const Field *ref = row.FindField(u"ReferencedProject");
                // A table without this column, like a page that refers to no project, gives 0 and
                // leaves the register alone.
                const int referenced = ref ? ref->AsInteger() : 0;
                row.Close();
                // A page goes whole, with its index rows and its register count, or not at all.
                db.BeginTrans();
                try {
                    // The condition on the count keeps it from going below zero: 3 becomes 2, and
                    // 0 stays 0.
                    if (referenced > 0)
                        db.Execute(contents ? QStringLiteral("UPDATE ProjectRegister SET UsedTopics = UsedTopics - 1 WHERE ID = :R AND UsedTopics > 0")
                                            : QStringLiteral("UPDATE ProjectRegister SET UsedPopups = UsedPopups - 1 WHERE ID = :R AND UsedPopups > 0"),
                                   {{QStringLiteral("R"), referenced}});
                    DeleteIndexRowsOf(cs);
                    // Called inside the transaction, so an exception from the hook undoes the
                    // register and index changes of this page.
                    if (DeleteAllFailHook)
                        DeleteAllFailHook(id);
                    db.Execute(QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(table), {{QStringLiteral("I"), id}});
                    db.CommitTrans();
                } catch (...) {
                    // The transaction may already have ended when the exception arrives, so it is
                    // rolled back only if still open. The exception then goes on to the outer
                    // handler.
                    if (db.InTransaction())
                        db.RollbackTrans();
                    throw;
                }
                LogMessage(QStringLiteral("Finished dealing with Index"));
            } catch (const std::exception &e) {
                error = What(e);
                LogMessage(QStringLiteral("btnDeleteClick exception: ") + error);
                // The first failure ends the run. Pages committed before it stay deleted, and the
                // remaining ticked ones are not tried.
                break;
            }
        }
        // Deleting a topic does not touch its children, so those left unticked may point to a
        // missing parent. If 5 is deleted and its child 8 is kept, 8 moves to the top level with
        // ParentID 0. Popups have no such step.
        if (contents && error.isEmpty()) {
            try {
                DataSet t(&db);
                t.SetCommandText(QStringLiteral("select ID, ParentID from Topics"));
                t.Open();
                QHash<int, int> parents;
                for (t.First(); !t.Eof(); t.Next())
                    parents.insert(t.FieldByName(u"ID").AsInteger(), t.FieldByName(u"ParentID").AsInteger());
                t.Close();
                for (auto it = parents.begin(); it != parents.end(); ++it) {
                    const int parent = it.value();
                    if (parent == 0)
                        continue;
                    const auto p = parents.constFind(parent);
                    if (p == parents.cend())
                        LogMessage(QStringLiteral("Topic with ID:%1 was not found").arg(parent));
                    else if (p.value() != it.key())
                        continue;
                    // The map is changed along with the row, so a pair naming each other as parent
                    // is cut once. With 3 under 4 and 4 under 3, whichever comes first gets 0; the
                    // other then finds a parent at the top level and keeps it.
                    it.value() = 0;
                    db.Execute(QStringLiteral("UPDATE Topics SET ParentID = 0 WHERE ID = :I"), {{QStringLiteral("I"), it.key()}});
                }
            } catch (const std::exception &e) {
                error = What(e);
                LogMessage(QStringLiteral("btnDeleteClick exception: ") + error);
            }
        }
    }
    DeleteAllCheckBoxes(false);
    // The trees never show pages that are gone, after an error too.
    try {
        // Only data sets already open are read again; closed ones are left closed.
        for (DataSet *ds : {&dm->dsT, &dm->dsP, &dm->dsK, &dm->dsKT})
            if (ds->Active())
                ds->Requery();
        if (contents) {
            LoadVContentsTree();
            LoadVNavTree();
        } else {
            LoadVPopupsTree();
        }
        // Reloaded for topics and popups alike, since the deletion removes index rows for both.
        LoadVIndexTree();
        BO_VTC_READY = true;
        BO_RV_MODIFIED = false;
        for (RichViewEdit *ed : {rvNonscroll, rvScroll}) {
            ed->Clear();
            ed->Format();
            // Comes after clearing and formatting, so that the emptied editors do not count as
            // edited.
            ed->SetModified(false);
        }
        // The page being left is gone or stored: nothing stands in the way of the move.
        BO_TOPIC_LEAVE_OK = true;
        VirtualNode *target = nullptr;
        if (focusId >= 0 && GetNodeWithIDAndMakeCurrent(tree, focusId))
            target = tree->FocusedNode();
        // Falls back to the first node when no page stood before the ticked ones or it can't be
        // found. An empty tree leaves no target, and the editors stay empty.
        if (!target && tree->GetFirst() && GetNodeWithIDAndMakeCurrent(tree, TableIDOf(tree, tree->GetFirst())))
            target = tree->FocusedNode();
        if (target) {
            if (contents)
                vtCFocusChanged(tree, target, 0);
            else
                vtPFocusChanged(tree, target, 0);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteClick exception: ") + What(e));
    }
    if (frmDeleteAll)
        frmDeleteAll->hide();
    if (!error.isEmpty())
        MessageBox(QStringLiteral("Not every checked page could be deleted: ") + error, QString(), MB_OK | MB_ICONWARNING);
}

} // namespace qv
