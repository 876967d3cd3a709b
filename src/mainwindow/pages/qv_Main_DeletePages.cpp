// Deleting pages from the main window: a contents entry, a popup, and switching the trees
// into check boxes for the delete-several-pages dialog. A deletion changes the page's row,
// its index rows, the links to it and the register count in one transaction, so a failure
// half-way leaves the project as it was.

#include "mainwindow/qv_Main.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "pages/qv_PageCommandLinks.h"
#include "pages/qv_PageCommandRows.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTabWidget>
#include <sqlite3.h>

namespace qv {

namespace {

// Deletes the focused contents entry or popup, and puts check boxes on both trees for deleting
// several pages. A handler finds the page's row, asks one question, which is about links if the
// page has any, and then does its database work in a transaction. Errors are rethrown to the
// handler's outer catch, which logs them before any tree has changed. After the commit come the
// editors, the trees, the datasets and the choice of the next page, in that order. The query
// helper and the index clean-up sit outside the unnamed namespace because the page conversions
// call them too.
struct DeletePagesCursorGuard {
    DeletePagesCursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~DeletePagesCursorGuard() { QGuiApplication::restoreOverrideCursor(); }
};

// The first column of a query's rows (bound text parameter :X).
} // namespace
// Runs a query through the SQLite API and collects its first column. Callers that need several
// columns join them with tabs in SQL and split the result. An empty list means that no row
// matched.
QList<QVariant> PageCommandColumn(const QString &sql, const QString &x)
{
    QList<QVariant> out;
    sqlite3_stmt *st = nullptr;
    // When preparing fails SQLite leaves the statement pointer null, so there is nothing to
    // finalize before throwing. The callers' catch blocks turn the exception into a rollback or a
    // log line.
    if (sqlite3_prepare_v2(dm->db.Handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(dm->db.Handle()));
    const QByteArray xs = x.toUtf8();
    // Binds by position, so the parameter's name does not matter and only the first one gets a
    // value. Queries without a parameter skip this, and their callers pass an empty QString.
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, xs.constData(), int(xs.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Integers stay numeric, so callers can use toInt() directly. Everything else arrives as
        // text, including expressions built with ||.
        if (sqlite3_column_type(st, 0) == SQLITE_INTEGER)
            out << QVariant(qint64(sqlite3_column_int64(st, 0)));
        else
            out << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    }
    // The values in `out` are copies by now, so they outlive the statement and its column buffers.
    sqlite3_finalize(st);
    return out;
}
namespace {

// The kind of page and its title, as the delete questions name the page they delete.
QString NamedPage(const QString &kindKey, const QString &title)
{
    // Puts the title in curly quotes after the kind, so a kind text of Topic and the title Setup
    // give: Topic “Setup”.
    return LoadStrW(kindKey) + QStringLiteral(" \u201C") + title + QStringLiteral("\u201D");
}

// Asks the link question about the page titled `title`; 0 no links, 1 accepted, -1 declined.
int AskAboutLinks(const QString &cs, const QString &title)
{
    // An empty context string cannot be the target of a link, so it is not looked up. The 0 tells
    // the caller that nothing has been asked yet and that it must confirm the deletion itself.
    if (cs.isEmpty() || !LocateW(QStringLiteral("Links"), QStringLiteral("LinkToCS"), cs))
        return 0;
    const int answer = WideMessageBox(LoadStrW(QStringLiteral("IDS_MSG_JUMP_INTEGRITY_WARNING")) + QStringLiteral(": ") + title,
                                      QStringLiteral("IDS_MSG_DELETE_TOPIC_REMOVE_ORPHAN_LINKS"), QStringLiteral("Quorvane"),
                                      MB_YESNO | MB_ICONWARNING);
    // Accepting covers both the deletion and the removal of the links, so callers ask no second
    // question after a 1.
    return answer == IDYES ? 1 : -1;
}

void TellLinksRemoved(int count)
{
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_JUMP_INTEGRITY_REMOVED_ORPHANS"),
                   QString::number(count), MB_OK | MB_ICONINFORMATION);
}

// Used when no link question was asked. Any reply except Yes counts as a refusal.
bool ConfirmDelete(const QString &whatKey, const QString &title)
{
    return WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_CONFIRM_DELETE_ITEM"), NamedPage(whatKey, title),
                          MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Writes the label and count afresh, for example "Contents (7)". Call it after the node has been
// deleted, or the count is one too high.
void DeletePagesSetTabCount(QTabWidget *tabs, QWidget *page, const char *key, const char *english, int count)
{
    if (tabs && page)
        tabs->setTabText(tabs->indexOf(page), LoadStrWDef(QString::fromLatin1(key), QString::fromLatin1(english)) +
                                                  QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
}

// Must be called while the node is still in the tree. It prefers the next node, then the previous
// one: with A, B, C, deleting B gives C and deleting C gives B. If the node is the only one the
// result is null.
VirtualNode *NodeToShowAfter(VirtualTree *tree, VirtualNode *node)
{
    if (VirtualNode *n = tree->GetNext(node))
        return n;
    if (VirtualNode *p = tree->GetPrevious(node))
        return p;
    VirtualNode *first = tree->GetFirst();
    return first == node ? nullptr : first;
}

// Skips a dataset that is closed or has an edit or insert in progress, so a refresh does not
// disturb that work.
void RequeryKeeping(DataSet &ds)
{
    if (!ds.Active() || ds.State() != DataSetState::Browse)
        return;
    ds.Requery();
}

} // namespace

// Deletes the index rows of a page's context string; a keyword no other page uses goes from
// Keys too. The IDs of the Keys rows deleted. Runs inside the caller's transaction.
QList<int> DeleteIndexRowsOf(const QString &cs)
{
    QList<int> removedKeys;
    if (!cs.isEmpty()) {
        // The keywords have to be read first, because the DELETE below removes the rows that tie
        // them to this page.
        const QList<QVariant> keywords =
            PageCommandColumn(QStringLiteral("SELECT Keyword FROM KeysTopics WHERE ContextString = ? ORDER BY Keyword"), cs);
        dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics WHERE ContextString = :C"), {{QStringLiteral("C"), cs}});
        for (const QVariant &k : keywords) {
            const QString keyword = k.toString();
            LogMessage(QStringLiteral("Removed KeysTopic entry for ") + keyword);
            // Runs after this page's rows are gone, so whatever is found belongs to other pages.
            // If pages A and B share a keyword, deleting A finds B and keeps the Keys row;
            // deleting B later finds none and removes it.
            const QList<QVariant> others =
                PageCommandColumn(QStringLiteral("SELECT ContextString FROM KeysTopics WHERE Keyword = ?"), keyword);
            if (!others.isEmpty()) {
                LogMessage(QStringLiteral("Another Topic [") + others.first().toString() +
                           QStringLiteral("] still refers to this keyword, so leaving in Index"));
                continue;
            }
            LogMessage(QStringLiteral("This keyword was only used by this page we are deleting, so removing from Index"));
            // IDs are gathered before the rows are deleted, since callers need them to find the
            // nodes in vtI. If a keyword was listed twice for the page, the second pass finds no
            // Keys row and adds no duplicate ID.
            for (const QVariant &keyId : PageCommandColumn(QStringLiteral("SELECT ID FROM Keys WHERE Keyword = ?"), keyword))
                removedKeys << keyId.toInt();
            dm->db.Execute(QStringLiteral("DELETE FROM Keys WHERE Keyword = :K"), {{QStringLiteral("K"), keyword}});
        }
    }
    return removedKeys;
}

// Creates the object on first use and returns the same one from then on, so the link removal and
// the delete-several dialog share one instance. The window keeps ownership.
TPageCommandLinks &TfrmMain::PageCommandLinks()
{
    if (!m_pageCommandLinks)
        m_pageCommandLinks = std::make_shared<TPageCommandLinks>();
    return *m_pageCommandLinks;
}

void TfrmMain::mnuEditDeleteTopicClick(QObject *sender)
{
    if (BO_SAVING)
        return;
    if (pcLeft && pcLeft->currentWidget() == tsP) {
        btnDeletePopupClick(sender);
        return;
    }
    try {
        VirtualNode *node = vtC->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_CONTENTS_TO_DELETE"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        LogMessage(QStringLiteral("Delete Topic"));
        LogMessage(QStringLiteral("Delete Topic BEGIN"));
        // Lasts until the handler ends, so it also covers the question boxes and every early
        // return.
        DeletePagesCursorGuard cursor;
        const int id = TableIDOf(vtC, node);
        if (!dm->dsT.Active())
            dm->dsT.Open();
        // The comma expression refreshes the dataset and searches again, for a row added since it
        // was last loaded. Only a second miss is an error.
        if (!dm->dsT.Locate(QStringLiteral("ID"), id) && (dm->dsT.Requery(), !dm->dsT.Locate(QStringLiteral("ID"), id)))
            throw std::runtime_error("the entry's row was not found");
        // The fields are copied into locals now, because the dataset may later be cancelled or
        // refreshed and the row itself deleted.
        const QString cs = dm->dsT.FieldByName(u"ContextString").AsString();
        const QString pageType = dm->dsT.FieldByName(u"PageType").AsString();
        const int referenced = dm->dsT.FieldByName(u"ReferencedProject").AsInteger();
        LogMessage(QStringLiteral("  ContextString=") + cs);
        // Deleting a parent would strand its children, so the user has to remove or move them
        // first.
        if (vtC->HasChildren(node)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_NO_DELETE_WITH_CHILDREN"), QString(),
                           MB_OK | MB_ICONWARNING);
            return;
        }
        const QString title = dm->dsT.FieldByName(u"Title").AsString();
        const int links = pageType == QLatin1String("I") ? 0 : AskAboutLinks(cs, title);
        if (links < 0)
            return;
        if (pageType == QLatin1String("I")) {
            const QString question = FillPlaceholders(LoadStrW(QStringLiteral("IDS_MSG_CONFIRM_DELETE_ITEM")),
                                                      NamedPage(QStringLiteral("IDS_TOPIC_HEADING"), title));
            // Any result other than 0 stops the deletion.
            if (CheckBoxQuestions(LoadStrW(QStringLiteral("IDS_WARNING")), question, QStringLiteral("DeleteContentsEntry")) != 0)
                return;
            LogMessage(QStringLiteral("Deleting Merge Contents Entry"));
        } else if (links == 0 && !ConfirmDelete(QStringLiteral("IDS_TOPIC_HEADING"), title)) {
            return;
        }

        // One transaction for everything the page leaves behind.
        if (dm->dsT.State() == DataSetState::Edit || dm->dsT.State() == DataSetState::Insert)
            dm->dsT.Cancel();
        // Both results are declared outside the try, as the message and the tree updates need them
        // after the commit.
        int removedLinks = 0;
        QList<int> removedKeys;
        dm->db.BeginTrans();
        try {
            // Reports each finished stage to PageCommandStep if one is set. An exception thrown
            // there undoes all the stages so far.
            auto step = [this](const char *name) {
                if (PageCommandStep)
                    PageCommandStep(QString::fromLatin1(name));
            };
            if (links > 0)
                removedLinks = PageCommandLinks().DeleteAllLinks(cs);
            step("links");
            // A topic taken from another project is counted in that project's register row. The
            // UsedTopics > 0 condition keeps the count from going negative: 3 becomes 2, while 0
            // stays 0.
            if (referenced > 0)
                dm->db.Execute(QStringLiteral("UPDATE ProjectRegister SET UsedTopics = UsedTopics - 1 WHERE ID = :R AND UsedTopics > 0"),
                               {{QStringLiteral("R"), referenced}});
            step("register");
            removedKeys = DeleteIndexRowsOf(cs);
            step("index");
            dm->db.Execute(QStringLiteral("DELETE FROM Topics WHERE ID = :I"), {{QStringLiteral("I"), id}});
            step("row");
            dm->db.CommitTrans();
        } catch (...) {
            // Some SQLite errors close the transaction on their own, so a rollback is attempted
            // only if one is still open.
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            // Passes the error to the outer catch, which skips the tree and editor changes below
            // and logs it.
            throw;
        }
        LogMessage(QStringLiteral("Finished dealing with Index"));
        // Once the user has accepted the link question the count is shown even if it turns out to
        // be 0.
        if (removedLinks > 0 || links > 0)
            TellLinksRemoved(removedLinks);

        // The trees first, while the node is still the one the author chose: refreshing the
        // datasets may refill them.
        const int nextId = TableIDOf(vtC, NodeToShowAfter(vtC, node));
        BO_TOPIC_DELETED = true;
        I_DELETED_TOPIC_ID = id;
        // The deleted page's unsaved edits go nowhere.
        BO_RV_MODIFIED = false;
        // The modified mark is cleared last, after the calls that change the content, so that
        // emptying an editor does not itself count as an edit.
        for (RichViewEdit *ed : {rvNonscroll, rvScroll}) {
            ed->Clear();
            ed->Format();
            ed->SetModified(false);
        }
        // Stays false while the node goes and the datasets refresh, and is set again before the
        // next page is focused.
        BO_VTC_READY = false;
        vtC->BeginUpdate();
        vtC->DeleteNode(node);
        vtC->EndUpdate();
        if (vtNav && vtNav->TotalCount() > 0)
            if (VirtualNode *nav = GetNodeWithID(vtNav, id)) {
                vtNav->BeginUpdate();
                vtNav->DeleteNode(nav);
                vtNav->EndUpdate();
            }
        // The list holds only keywords that no other page uses, so shared keywords keep their
        // nodes in vtI.
        for (int keyId : removedKeys)
            if (VirtualNode *k = GetNodeWithID(vtI, keyId))
                vtI->DeleteNode(k);
        LogMessage(QStringLiteral("vtC entry deleted"));
        for (DataSet *ds : {&dm->dsK, &dm->dsKT, &dm->dsTGeneric, &dm->dsT})
            RequeryKeeping(*ds);
        LogMessage(QStringLiteral("Deleted ok"));
        BO_VTC_READY = true;
        // Looked up again by ID, because a node pointer taken before the refresh may no longer be
        // valid.
        VirtualNode *next = nextId > 0 ? GetNodeWithID(vtC, nextId) : nullptr;
        if (next) {
            vtC->ClearSelection();
            BO_TOPIC_LEAVE_OK = true; // the deleted page has nothing left to save
            GetNodeWithIDAndMakeCurrent(vtC, TableIDOf(vtC, next));
            // The handler is called directly for the node made current, so the editor area follows
            // the new focus.
            vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        } else {
            LogMessage(QStringLiteral("Node = nil, nothing to select later"));
            // With no page left to show, the notice panels are hidden as well. They are fetched by
            // name, and the cast gives null for one that is missing or not a widget.
            for (const char *name : {"pnlNoticeExternal", "pnlNoticeHeading", "pnlNoticeMerge"})
                if (auto *w = qobject_cast<QWidget *>(Control(QString::fromLatin1(name))))
                    w->hide();
            if (pnlRvEdits)
                pnlRvEdits->hide();
            ShowNoTopicsYet();
        }
        DeletePagesSetTabCount(pcLeft, tsC, "IDS_CONTENTS", "Contents", vtC->TotalCount());
        LogMessage(QStringLiteral("DELETED Topic: ") + cs);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuEditDeleteTopicClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The popup counterpart of mnuEditDeleteTopicClick, with fewer stages: it touches neither index
// rows nor the register count, only the links and the popup's own row.
void TfrmMain::btnDeletePopupClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("Delete Popup"));
        DeletePagesCursorGuard cursor;
        VirtualNode *node = vtP->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_ITEM_TO_DELETE"),
                           QStringLiteral("IDS_POPUP"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const int id = TableIDOf(vtP, node);
        if (!dm->dsP.Active())
            dm->dsP.Open();
        // A first miss may only mean that the dataset is out of date, so it is refreshed and
        // searched once more before giving up.
        if (!dm->dsP.Locate(QStringLiteral("ID"), id) && (dm->dsP.Requery(), !dm->dsP.Locate(QStringLiteral("ID"), id)))
            throw std::runtime_error("the popup's row was not found");
        const QString cs = dm->dsP.FieldByName(u"ContextString").AsString();
        LogMessage(QStringLiteral("Checking if this links to any other Popups or Topics"));
        const QString title = dm->dsP.FieldByName(u"Title").AsString();
        const int links = AskAboutLinks(cs, title);
        if (links < 0)
            return;
        // Asked only when there were no links; otherwise the link question has already settled the
        // matter.
        if (links == 0 && !ConfirmDelete(QStringLiteral("IDS_POPUP"), title))
            return;
        // Drops a half-finished edit before the transaction starts, so the dataset does not hold
        // on to a row that is about to go.
        if (dm->dsP.State() == DataSetState::Edit || dm->dsP.State() == DataSetState::Insert)
            dm->dsP.Cancel();
        int removedLinks = 0;
        dm->db.BeginTrans();
        try {
            // A 1 from AskAboutLinks is the only value that gets here with links to remove, since
            // a refusal has already returned.
            if (links > 0)
                removedLinks = PageCommandLinks().DeleteAllLinks(cs);
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("links"));
            dm->db.Execute(QStringLiteral("DELETE FROM Popups WHERE ID = :I"), {{QStringLiteral("I"), id}});
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("row"));
            dm->db.CommitTrans();
        } catch (...) {
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            throw;
        }
        if (links > 0)
            TellLinksRemoved(removedLinks);
        // Worked out before DeleteNode below, as the neighbours can be found only while the node
        // is in the tree.
        const int nextId = TableIDOf(vtP, NodeToShowAfter(vtP, node));
        // Only the popup that is loaded owns the editor's content and the modified flag. If
        // another page is loaded, its unsaved text must survive this deletion.
        if (I_CURRENT_POPUP_ID == id) {
            // The deleted popup's unsaved edits go nowhere.
            BO_RV_MODIFIED = false;
            rvScroll->Clear();
            rvScroll->Format();
            rvScroll->SetModified(false);
            I_CURRENT_POPUP_ID = -1;
        }
        vtP->DeleteNode(node);
        LogMessage(QStringLiteral("vtP entry deleted"));
        RequeryKeeping(dm->dsP);
        LogMessage(QStringLiteral("Deleted ok"));
        // The neighbour is found again by its ID after the dataset refresh; 0 or less means there
        // is none to show.
        VirtualNode *next = nextId > 0 ? GetNodeWithID(vtP, nextId) : nullptr;
        if (next) {
            vtP->ClearSelection();
            BO_POPUP_LEAVE_OK = true;
            GetNodeWithIDAndMakeCurrent(vtP, TableIDOf(vtP, next));
            vtPFocusChanged(vtP, vtP->FocusedNode(), 0);
        } else {
            LogMessage(QStringLiteral("Node = nil, nothing to select later"));
            if (pnlRvEdits)
                pnlRvEdits->hide();
            // No popup remains, so both editors are emptied whichever page they last held.
            rvScroll->Clear();
            rvNonscroll->Clear();
            ShowNoTopicsYet();
        }
        DeletePagesSetTabCount(pcLeft, tsP, "IDS_POPUPS", "Popups", vtP->TotalCount());
        LogMessage(QStringLiteral("DELETED Popups: ") + cs);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeletePopupClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Gets the window ready for the delete-several dialog. It does nothing during a save or while
// another main tab is in front.
void TfrmMain::mnuDeleteMultiplePagesClick(QObject *)
{
    if (BO_SAVING || !pcMain || pcMain->currentWidget() != tsContentsTopics)
        return;
    try {
        // Brings the tsHT page forward only when the contents tree is showing. Both controls are
        // looked up by name, and the switch is skipped if either is missing.
        if (pcLeft->currentWidget() == tsC) {
            auto *pcTopics = qobject_cast<QTabWidget *>(Control(QStringLiteral("pcTopics")));
            auto *tsHT = qobject_cast<QWidget *>(Control(QStringLiteral("tsHT")));
            if (pcTopics && tsHT)
                pcTopics->setCurrentWidget(tsHT);
        }
        // Both trees get check boxes whichever tab is in front, so contents entries and popups can
        // be ticked for the same run.
        for (VirtualTree *tree : {vtC, vtP})
            for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
                tree->SetCheckType(n, CheckType::CheckBox);
        // Comes last, so that every node has its check box by the time the dialog opens.
        PageCommandLinks().ShowDeleteAll();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuDeleteMultiplePagesClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
