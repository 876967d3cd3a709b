// Converting pages between topics and popups. Each page's conversion (new row, old row, index
// rows, links retyped) is one transaction, so a failure leaves the page as it was.

#include "mainwindow/qv_Main.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "pages/qv_PageCommandLinks.h"
#include "pages/qv_PageCommandRows.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"

#include <QGuiApplication>
#include <QTabWidget>

namespace qv {

namespace {

// Moves a page between the Topics and Popups tables by copying its columns in SQL, deleting the
// old row and changing the type of the links that point to it. The two single-page handlers take
// the focused tree node, refuse unsuitable pages, save pending edits and convert, and only after
// the commit patch the trees node by node, refresh the datasets and focus the new page. The
// convert-all handler loops over the popup tree with one transaction per popup, then reloads whole
// trees. Index rows are dropped on the way to a popup and added on the way back, but the
// convert-all loop leaves them alone.
const char *const kCopied = "ContextString, Title, FileName, Filter, Completed, ModifiedDateTime, PrimaryEditor, ReadOnly, "
                            "ExternalOnly, Version, CompileFor, Revised, UserFlag, UserField, Properties, Rtf, Bookmarks, "
                            "RV, BuildTags";
// Extra columns for the convert-all path only. The list starts with a comma because it is appended
// straight to kCopied to form one column list. TopicFromPopup uses each name on both sides of its
// INSERT, so a name added here must exist in Topics and in Popups.
const char *const kCopiedAll = ", ExcludeHtmlHelp, ExcludeWinHelp, ExcludeWebsiteHelp, ExcludePrintable, ExcludeRTF, "
                               "ExcludePDF, ExcludePocketPC, ExcludeEBook, AuthorNotes, ExcludeWxWidgets, StatusIndex";

// Ties the wait cursor to a scope, so every early return and exception restores it. Qt stacks
// override cursors, so each set needs exactly one restore.
struct ConvertPagesCursorGuard {
    ConvertPagesCursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ConvertPagesCursorGuard() { QGuiApplication::restoreOverrideCursor(); }
};

// Rebuilds the whole tab caption from its label and the count, giving for example "Popups (12)",
// so an old count never has to be parsed out. Does nothing if either widget is missing.
void ConvertPagesSetTabCount(QTabWidget *tabs, QWidget *page, const char *key, const char *english, int count)
{
    if (tabs && page)
        tabs->setTabText(tabs->indexOf(page), LoadStrWDef(QString::fromLatin1(key), QString::fromLatin1(english)) +
                                                  QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
}

void ConvertInfo(const QString &keyOrText)
{
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), keyOrText, QString(), MB_OK | MB_ICONINFORMATION);
}

// Sets the type on every link to the context string, whatever type it had before. Call it inside
// the page's transaction, so that links and page row change together.
void Retype(const QString &cs, const char *type)
{
    dm->db.Execute(QStringLiteral("UPDATE Links SET LinkType = :T WHERE LinkToCS = :C"),
                   {{QStringLiteral("T"), QString::fromLatin1(type)}, {QStringLiteral("C"), cs}});
}

// Inserts a Topics row from a Popups row; its new ID.
int TopicFromPopup(int popupId, int sequence, bool all)
{
    // One fresh number fills both HelpID and BrowseID, since :H appears twice in the statement.
    // The popup's own HelpID is not carried over.
    const qint64 helpId = dm->GetNextHelpID();
    // With `all` false the extra columns are not named in the INSERT, so the new row gets the
    // table's defaults for them. The same text replaces both %1 marks, which keeps the target and
    // source columns in step.
    const QString cols = QString::fromLatin1(kCopied) + (all ? QString::fromLatin1(kCopiedAll) : QString());
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, ImageIndex, HelpID, BrowseID, %1) "
                                  "SELECT 0, :S, 'T', 9, :H, :H, %1 FROM Popups WHERE ID = :I")
                       .arg(cols),
                   {{QStringLiteral("S"), sequence}, {QStringLiteral("H"), helpId}, {QStringLiteral("I"), popupId}});
    // Must directly follow the INSERT, because another insert on this connection would change the
    // value.
    return int(dm->db.LastInsertRowId());
}

// Refreshes only datasets that are open and merely browsing. One that is closed, or in the middle
// of an edit or insert, is left as it is.
void RequeryBrowsing(std::initializer_list<DataSet *> sets)
{
    for (DataSet *ds : sets)
        if (ds->Active() && ds->State() == DataSetState::Browse)
            ds->Requery();
}

} // namespace

// Turns the focused contents entry into a popup. The checks run from structure to type to origin,
// and nothing is written until the user has agreed and SaveAll has succeeded.
void TfrmMain::btnTopicToPopupClick(QObject *)
{
    try {
        LogMessage(QStringLiteral("btnTopicToPopupClick"));
        VirtualNode *node = vtC->FocusedNode();
        if (!node || vtC->TotalCount() == 0)
            return;
        const int id = TableIDOf(vtC, node);
        // Packs three columns into one tab-separated string because PageCommandColumn returns only
        // the first column. IFNULL matters here: in SQL, joining a NULL makes the whole string
        // NULL.
        const QList<QVariant> row = PageCommandColumn(
            QStringLiteral("SELECT PageType || char(9) || IFNULL(ReferencedProject, 0) || char(9) || IFNULL(ContextString, '') "
                           "FROM Topics WHERE ID = ") + QString::number(id), QString());
        if (row.isEmpty())
            return;
        const QStringList parts = row.first().toString().split(QLatin1Char('\t'));
        // A popup has no place in a hierarchy, so an entry with children is refused; deleting its
        // row would leave the children's ParentID pointing at nothing.
        if (vtC->HasChildren(node)) {
            ConvertInfo(QStringLiteral("IDS_MSG_SELECT_SINGLE_TOPIC"));
            return;
        }
        if (parts.value(0) != QLatin1String("T")) {
            ConvertInfo(QStringLiteral("IDS_MSG_SELECT_TOPIC_ONLY"));
            return;
        }
        // A value above 0 marks a topic that belongs to another project, and such a topic stays a
        // topic.
        if (parts.value(1).toInt() > 0) {
            MessageBox(QStringLiteral("This Topic is Referenced from another Project. You cannot convert it to a Popup."),
                       LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Any answer other than 0 cancels the conversion.
        if (CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONVERTING_POPUPS_WARNING"),
                              QStringLiteral("ConvertTopicToPopup")) != 0)
            return;
        const QString cs = parts.value(2);
        ConvertPagesCursorGuard cursor;
        LogMessage(QStringLiteral("wsCS=") + cs);
        // The neighbour is picked while the node is still in the tree: the next one, or the
        // previous one when this is the last. Its ID is kept rather than its pointer, and 0 means
        // there is no neighbour.
        VirtualNode *after = vtC->GetNext(node) ? vtC->GetNext(node) : vtC->GetPrevious(node);
        const int afterId = after ? TableIDOf(vtC, after) : 0;
        // Has to come before the copy, which reads the stored row and not the editor. A false
        // result stops here with nothing converted.
        if (!SaveAll(this))
            return;

        // Declared outside the inner try because the tree updates after the commit need both
        // values.
        int popupId = 0;
        QList<int> removedKeys;
        dm->db.BeginTrans();
        try {
            // Popups draw their help numbers from a separate call to the one topics use, so the
            // topic's HelpID is replaced and not copied.
            const qint64 helpId = dm->GetNextPopupHelpID();
            dm->db.Execute(QStringLiteral("INSERT INTO Popups (HelpID, %1) SELECT :H, %1 FROM Topics WHERE ID = :I")
                               .arg(QString::fromLatin1(kCopied)),
                           {{QStringLiteral("H"), helpId}, {QStringLiteral("I"), id}});
            popupId = int(dm->db.LastInsertRowId());
            // PageCommandStep may be unset, hence the test before each call. It is told which
            // stage has just finished, and as it runs inside the try, a std::exception thrown from
            // it rolls the conversion back.
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("new row"));
            dm->db.Execute(QStringLiteral("DELETE FROM Topics WHERE ID = :I"), {{QStringLiteral("I"), id}});
            // Returns the IDs of the Keys rows that went with the page, so that their nodes can be
            // taken out of vtI once the commit has succeeded.
            removedKeys = DeleteIndexRowsOf(cs);
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("index"));
            LogMessage(QStringLiteral("Checking Links"));
            Retype(cs, "P");
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("links"));
            dm->db.CommitTrans();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnTopicToPopupClick commit exception: ") + QString::fromUtf8(e.what()));
            // SQLite ends the transaction by itself on some errors, and a rollback with none open
            // would fail in turn, so the state is checked first.
            if (dm->db.InTransaction()) {
                dm->db.RollbackTrans();
                LogMessage(QStringLiteral("Rolled Back Transaction"));
            }
            // Leaves before any tree is touched, so the trees still match the rolled-back tables.
            return;
        }
        LogMessage(QStringLiteral("Finished dealing with Index"));

        // The trees follow the committed rows.
        BO_RV_MODIFIED = false;
        vtC->DeleteNode(node);
        LogMessage(QStringLiteral("Deleted Tree Entry"));
        // Both IDs move to the neighbour so that neither goes on naming the deleted row; -1 stands
        // for no topic.
        I_CURRENTLY_LOADED_TOPIC_ID = I_V5_CURRENTLY_LOADED_TOPIC_ID = afterId > 0 ? afterId : -1;
        if (afterId <= 0 && pnlRvEdits)
            pnlRvEdits->hide();
        // The second tree may be absent or unfilled. Its node is looked up by table ID, since node
        // pointers belong to one tree only.
        if (vtNav && vtNav->TotalCount() > 0)
            if (VirtualNode *nav = GetNodeWithID(vtNav, id))
                vtNav->DeleteNode(nav);
        for (int keyId : removedKeys)
            if (VirtualNode *k = GetNodeWithID(vtI, keyId))
                vtI->DeleteNode(k);
        RequeryBrowsing({&dm->dsK, &dm->dsKT, &dm->dsT, &dm->dsTGeneric, &dm->dsP});
        vtP->BeginUpdate();
        VirtualNode *p = vtP->AddChild(nullptr);
        if (TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(p)) {
            rec->TableID = popupId;
            // Reads the title, help number and context string back from the committed row, so the
            // node shows what was stored. Missing parts come out as empty strings.
            const QStringList v = PageCommandColumn(QStringLiteral("SELECT Title || char(9) || HelpID || char(9) || "
                                                                   "IFNULL(ContextString, '') FROM Popups WHERE ID = ") +
                                                        QString::number(popupId), QString())
                                      .value(0).toString().split(QLatin1Char('\t'));
            rec->Title = v.value(0);
            rec->HelpID = v.value(1);
            rec->ContextString = v.value(2);
        }
        vtP->EndUpdate();
        LogMessage(QStringLiteral("Changing to Popup Tab"));
        ChangeLeftTab(tsP);
        BO_POPUP_LEAVE_OK = true;
        GetNodeWithIDAndMakeCurrent(vtP, popupId);
        // Calls the focus handler directly with the node that has just been made current. The tab
        // was switched and BO_POPUP_LEAVE_OK set beforehand, and that order should be kept.
        vtPFocusChanged(vtP, vtP->FocusedNode(), 0);
        ConvertPagesSetTabCount(pcLeft, tsC, "IDS_CONTENTS", "Contents", vtC->TotalCount());
        ConvertPagesSetTabCount(pcLeft, tsP, "IDS_POPUPS", "Popups", vtP->TotalCount());
        LogMessage(QStringLiteral("Finished"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnTopicToPopupClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The reverse of btnTopicToPopupClick: the popup becomes the last top-level topic, and its title
// is entered in the index if it is not there yet.
void TfrmMain::btnPopupToTopicClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("btnPopupToTopicClick"));
        VirtualNode *node = vtP->FocusedNode();
        if (!node || vtP->TotalCount() == 0)
            return;
        const int id = TableIDOf(vtP, node);
        const QStringList parts =
            PageCommandColumn(QStringLiteral("SELECT IFNULL(ReferencedProject, 0) || char(9) || IFNULL(ContextString, '') || "
                                             "char(9) || IFNULL(Title, '') FROM Popups WHERE ID = ") + QString::number(id),
                              QString())
                .value(0).toString().split(QLatin1Char('\t'));
        // A row that exists always yields at least three parts, since each column is wrapped in
        // IFNULL. If the row is gone the text is empty and splits into a single part, so the
        // handler stops.
        if (parts.size() < 3)
            return;
        if (parts.value(0).toInt() > 0) {
            MessageBox(QStringLiteral("This Popup is Referenced from another Project. You cannot convert it to a Topic."),
                       LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QString cs = parts.value(1), title = parts.value(2);
        ConvertPagesCursorGuard cursor;
        LogMessage(QStringLiteral("wsCS=") + cs);
        VirtualNode *after = vtP->GetNext(node) ? vtP->GetNext(node) : vtP->GetPrevious(node);
        // Here -1 means no neighbour, and the value goes unchanged into I_CURRENT_POPUP_ID after
        // the commit.
        const int afterId = after ? TableIDOf(vtP, after) : -1;
        if (!SaveAll(this))
            return;

        // keyId stays 0 unless a Keys row is added below, and that decides later whether vtI gets
        // a node.
        int topicId = 0, keyId = 0;
        dm->db.BeginTrans();
        try {
            // Last on the top level: one above the highest top-level value.
            const int last = PageCommandColumn(QStringLiteral("SELECT IFNULL(MAX(Sequence), 0) FROM Topics WHERE ParentID = 0"),
                                               QString()).value(0).toInt();
            // If the highest top-level Sequence is 30000 the new row gets 40000; with no top-level
            // rows it gets 10000. Either way it sorts last among the root entries.
            topicId = TopicFromPopup(id, last + 10000, false);
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("new row"));
            LogMessage(QStringLiteral("About to delete from table"));
            dm->db.Execute(QStringLiteral("DELETE FROM Popups WHERE ID = :I"), {{QStringLiteral("I"), id}});
            LogMessage(QStringLiteral("Deleted ok"));
            // Looks for an existing pairing of this title and this page. Context strings are
            // compared without regard to case, so a stored "INSTALL_1" counts as a match for
            // "Install_1" and no second row is added.
            bool indexed = false;
            for (const QVariant &c : PageCommandColumn(QStringLiteral("SELECT ContextString FROM KeysTopics WHERE Keyword = ?"), title))
                indexed = indexed || c.toString().compare(cs, Qt::CaseInsensitive) == 0;
            if (indexed) {
                LogMessage(QStringLiteral("This Index entry already exists"));
            } else {
                // The popup's title serves both as the keyword and as the title shown under it.
                dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, Title, ContextString) VALUES (:K, :K, :C)"),
                               {{QStringLiteral("K"), title}, {QStringLiteral("C"), cs}});
            }
            // A keyword has one row in Keys however many pages use it, so a row is added only when
            // none is found. KeysTopics holds the pairing with each page.
            if (PageCommandColumn(QStringLiteral("SELECT ID FROM Keys WHERE Keyword = ?"), title).isEmpty()) {
                LogMessage(QStringLiteral("Adding Index entry"));
                dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, :K)"),
                               {{QStringLiteral("K"), title}});
                keyId = int(dm->db.LastInsertRowId());
            }
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("index"));
            LogMessage(QStringLiteral("Checking Links"));
            Retype(cs, "T");
            if (PageCommandStep)
                PageCommandStep(QStringLiteral("links"));
            dm->db.CommitTrans();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnPopupToTopicClick commit exception: ") + QString::fromUtf8(e.what()));
            if (dm->db.InTransaction()) {
                dm->db.RollbackTrans();
                LogMessage(QStringLiteral("Rolled Back Transaction"));
            }
            return;
        }

        // Unsaved changes are dropped only if the editor was showing the converted popup.
        // Otherwise the flag belongs to another page and must stay.
        if (I_CURRENT_POPUP_ID == id)
            BO_RV_MODIFIED = false;
        vtP->DeleteNode(node);
        LogMessage(QStringLiteral("Deleted Tree Entry"));
        I_CURRENT_POPUP_ID = afterId;
        LogMessage(QStringLiteral("Next Popup node determined, adding Topic node"));
        RequeryBrowsing({&dm->dsK, &dm->dsKT, &dm->dsT, &dm->dsTGeneric, &dm->dsP});
        // TopicFromPopup returns only the row ID, so the help number it assigned is read back for
        // the tree nodes.
        const QString helpId = PageCommandColumn(QStringLiteral("SELECT HelpID FROM Topics WHERE ID = ") +
                                                     QString::number(topicId), QString()).value(0).toString();
        // Fills a node for both vtC and vtNav, so the two trees show the new topic alike.
        // ImageIndex 9 is the same value the INSERT stored.
        auto fill = [&](TPageNodeData *rec) {
            if (!rec)
                return;
            rec->Title = title;
            rec->TableID = topicId;
            rec->ImageIndex = 9;
            rec->HelpID = helpId;
            rec->ContextString = cs;
            rec->PageKind = 1;
            rec->SecondText = QStringLiteral("1");
        };
        vtC->BeginUpdate();
        VirtualNode *n = vtC->AddChild(nullptr);
        fill(vtC->GetNodeData<TPageNodeData>(n));
        vtC->EndUpdate();
        LogMessage(QStringLiteral("NewNode ID=") + QString::number(topicId));
        // A tree that is still empty is left empty, as a lone node would make it look filled to
        // the count checks used here.
        if (vtNav && vtNav->TotalCount() > 0)
            fill(vtNav->GetNodeData<TPageNodeData>(vtNav->AddChild(nullptr)));
        if (keyId > 0 && vtI) {
            VirtualNode *k = vtI->AddChild(nullptr);
            if (TPageNodeData *kr = vtI->GetNodeData<TPageNodeData>(k)) {
                kr->Title = kr->SecondText = title;
                kr->TableID = keyId;
            }
        }
        ChangeLeftTab(tsC);
        // Cleared before the focus moves, so neither ID names a topic while the new one is being
        // opened.
        I_CURRENTLY_LOADED_TOPIC_ID = I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        LogMessage(QStringLiteral("Focusing on New Node"));
        // Runs once the new root node is in the tree and before it gets the focus.
        SequenceContentsRootNodes();
        BO_TOPIC_LEAVE_OK = true;
        GetNodeWithIDAndMakeCurrent(vtC, topicId);
        vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        LogMessage(QStringLiteral("Tab Totals Set"));
        ConvertPagesSetTabCount(pcLeft, tsC, "IDS_CONTENTS", "Contents", vtC->TotalCount());
        ConvertPagesSetTabCount(pcLeft, tsP, "IDS_POPUPS", "Popups", vtP->TotalCount());
        LogMessage(QStringLiteral("Finished"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnPopupToTopicClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Converts every popup that belongs to this project. Pending edits are saved before the question
// is asked, so answering No still leaves them saved.
void TfrmMain::popPConvertAllPopupsToTopicsClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("popPConvertAllPopupsToTopicsClick"));
        if (!vtP->FocusedNode() || vtP->TotalCount() == 0)
            return;
        if (!SaveAll(this))
            return;
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_CONVERT_ALL_POPUPS_NOW"), QString(),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        ConvertPagesCursorGuard cursor;
        // Takes the highest Sequence of the whole Topics table, not just of the top level. A
        // highest value of 40 makes the first popup 41, and an empty table gives max(1, 0) + 1 =
        // 2.
        int next = std::max(1, PageCommandColumn(QStringLiteral("SELECT IFNULL(MAX(Sequence), 0) FROM Topics"), QString())
                                   .value(0).toInt()) + 1;
        bool keptSome = false;
        // The loop changes only tables and never removes a node, so stepping with GetNext stays
        // valid. The trees are rebuilt after it.
        for (VirtualNode *n = vtP->GetFirst(); n; n = vtP->GetNext(n)) {
            const int id = TableIDOf(vtP, n);
            const QStringList parts =
                PageCommandColumn(QStringLiteral("SELECT IFNULL(ReferencedProject, 0) || char(9) || IFNULL(ContextString, '') "
                                                 "FROM Popups WHERE ID = ") + QString::number(id), QString())
                    .value(0).toString().split(QLatin1Char('\t'));
            // A node whose row no longer exists splits into one part. It is skipped without being
            // counted as kept.
            if (parts.size() < 2)
                continue;
            if (parts.value(0).toInt() >= 1) {
                keptSome = true;
                continue;
            }
            // Each popup in a transaction of its own: a failure keeps that popup whole.
            dm->db.BeginTrans();
            try {
                // Unlike the single conversion, this copies the kCopiedAll columns as well.
                TopicFromPopup(id, next, true);
                if (PageCommandStep)
                    PageCommandStep(QStringLiteral("new row"));
                dm->db.Execute(QStringLiteral("DELETE FROM Popups WHERE ID = :I"), {{QStringLiteral("I"), id}});
                // Narrower than Retype: only links now typed P are changed, so links of other
                // types to the same context string keep theirs.
                dm->db.Execute(QStringLiteral("UPDATE Links SET LinkType = 'T' WHERE LinkType = 'P' AND LinkToCS = :C"),
                               {{QStringLiteral("C"), parts.value(1)}});
                if (PageCommandStep)
                    PageCommandStep(QStringLiteral("links"));
                dm->db.CommitTrans();
                // Advances only after a commit, so a popup that fails leaves no gap and its number
                // goes to the next one.
                ++next;
            } catch (const std::exception &e) {
                if (dm->db.InTransaction())
                    dm->db.RollbackTrans();
                LogMessage(QStringLiteral("popPConvertAllPopupsToTopicsClick exception: ") + QString::fromUtf8(e.what()));
                // A failed popup counts as kept too, so the closing message does not claim that
                // all were converted. The loop then goes on with the next popup.
                keptSome = true;
            }
        }
        // The dsK and dsKT datasets are left out because the loop writes nothing to Keys or
        // KeysTopics.
        RequeryBrowsing({&dm->dsT, &dm->dsTGeneric, &dm->dsP});
        LoadVContentsTree();
        if (vtNav && vtNav->TotalCount() > 0)
            LoadVNavTree();
        LoadVPopupsTree();
        // The node and row this ID named may be gone, so no popup counts as current after the
        // reload.
        I_CURRENT_POPUP_ID = -1;
        ChangeLeftTab(tsC);
        I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        BO_VTC_READY = true;
        BO_TOPIC_LEAVE_OK = true;
        // An empty contents tree has nothing to focus, so both calls are skipped.
        if (vtC->GetFirst()) {
            GetNodeWithIDAndMakeCurrent(vtC, 0);
            vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        }
        if (keptSome)
            MessageBox(QStringLiteral("Some Popups were not converted because they are Referenced from other Projects. "
                                      "These popups need to be deleted manually."),
                       LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")), MB_OK | MB_ICONINFORMATION);
        else
            ConvertInfo(QStringLiteral("IDS_ALL_POPUPS_CONVERTED"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popPConvertAllPopupsToTopicsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
