// Commands that change an existing contents entry or popup without moving it: renaming a
// popup, adding a merge entry, making a heading editable, passing a heading's settings on to
// the pages below it, and reloading the trees after the help IDs were renumbered.

#include "mainwindow/qv_Main.h"

#include "common/qv_GetResponse.h"
#include "common/qv_generic.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/TntRwEdit.h"
#include "data/qv_dm.h"
#include "data/qv_PropertyNumbers.h"
#include "pages/qv_PageCommandRows.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "pages/qv_PageSequence.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "import/qv_ResetHelpIDs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {


// The menu and button handlers save pending work first and stop when that fails, then write their
// change to the database and bring the datasets, tree node and panel in line with it. Table IDs
// link a row to its node, since a save or a page load may refill a tree and leave node pointers
// stale. The cascade works differently: it stores the heading's properties, then walks the subtree
// and edits one row per page through dsTGeneric and the shared second property store. Requery and
// FocusAgain put the datasets and the tree back where the user was.
void Requery(DataSet &ds)
{
    // A dataset in the middle of an edit or insert is left as it is, so a refresh cannot disturb
    // its pending row.
    if (!ds.Active() || ds.State() != DataSetState::Browse)
        return;
    Field *key = ds.IsEmpty() ? nullptr : ds.FindField(u"ID");
    // Zero stands for no place to return to: the set is empty or has no ID column. With row 42
    // current, the dataset is put back on ID 42 after the refresh.
    const int at = key ? key->AsInteger() : 0;
    ds.Requery();
    if (at)
        ds.Locate(QStringLiteral("ID"), at);
}

// Clearing the selection first leaves this node as the single selected one. Moving the focus can
// load the entry and refill the tree, so a caller that needs the node afterwards must look it up
// again by ID.
void FocusAgain(VirtualTree *tree, VirtualNode *node)
{
    tree->ClearSelection();
    tree->SetSelected(node, true);
    tree->SetFocusedNode(node);
    tree->ScrollIntoView(node);
}

// The properties panel may not exist yet, in which case there is no title field to update.
void ShowTitleOnPanel(const QString &title)
{
    if (frmMainPropsGeneral && frmMainPropsGeneral->fldPPTitle)
        frmMainPropsGeneral->fldPPTitle->setText(title);
}

// The exclusion columns a heading passes on, with the panel box and the node's copy of each.
struct CascadedFlag {
    // Pointers to members let one loop read the box, write the column and set the record's flag.
    // The three parts of a row must belong to the same output.
    QCheckBox *TfrmMainPropsGeneral::*Box;
    const char16_t *Column;
    bool TPageNodeData::*Flag;
};
const CascadedFlag kCascadedFlags[] = {
    {&TfrmMainPropsGeneral::xbxHtmlHelp, u"ExcludeHtmlHelp", &TPageNodeData::ExcludeHtmlHelp},
    {&TfrmMainPropsGeneral::xbxWinHelp, u"ExcludeWinHelp", &TPageNodeData::ExcludeWinHelp},
    {&TfrmMainPropsGeneral::xbxWebsiteHelp, u"ExcludeWebsiteHelp", &TPageNodeData::ExcludeWebsiteHelp},
    {&TfrmMainPropsGeneral::xbxPrintableDoc, u"ExcludePrintable", &TPageNodeData::ExcludePrintable},
    {&TfrmMainPropsGeneral::xbxRtf, u"ExcludeRTF", &TPageNodeData::ExcludeRTF},
    {&TfrmMainPropsGeneral::xbxPDF, u"ExcludePDF", &TPageNodeData::ExcludePDF},
    {&TfrmMainPropsGeneral::xbxPocketPC, u"ExcludePocketPC", &TPageNodeData::ExcludePocketPC},
    {&TfrmMainPropsGeneral::xbxWx, u"ExcludeWxWidgets", &TPageNodeData::ExcludeWxWidgets},
};

} // namespace

// The ID and the old title are copied out of the node's record before the save, and the rename
// itself goes by ID. If the node cannot be found again afterwards, the new title is still stored
// and just the tree and panel updates are skipped.
void TfrmMain::popPopupEditTitleClick(QObject *)
{
    try {
        VirtualNode *node = vtP->FocusedNode();
        const TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(node);
        if (!node || !rec) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_POPUP_ENTRY"), QString(), MB_OK);
            return;
        }
        const int id = rec->TableID;
        // The dataset is moved to the focused popup before the save, so both point at the same
        // entry when SaveAll runs.
        if (dm->dsP.Active() && (dm->dsP.IsEmpty() || dm->dsP.FieldByName(u"ID").AsInteger() != id))
            dm->dsP.Locate(QStringLiteral("ID"), id);
        const QString oldTitle = rec->Title;
        if (!SaveAll(this))
            return;
        rec = nullptr; // saving may refill the list; the node is found again by its ID
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_EDIT_TITLE"), QStringLiteral("Edit Title")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_TITLE"), QStringLiteral("Edit Title")));
        prompt.editText->setText(oldTitle);
        prompt.editText->selectAll();
        prompt.btnHelp->hide();
        if (ShowModal(prompt) != mrOk)
            return;
        const QString newTitle = prompt.editText->text();
        // An empty or unchanged title counts as a cancel, and nothing is written.
        if (newTitle.isEmpty() || newTitle == oldTitle)
            return;
        BusyCursor busy;
        LogMessage(QStringLiteral("Changing: ") + newTitle);
        // By ID: the dataset may have been requeried by the save.
        dm->db.Execute(QStringLiteral("UPDATE Popups SET Title = :T WHERE ID = :I"),
                       {{QStringLiteral("T"), newTitle}, {QStringLiteral("I"), id}});
        Requery(dm->dsP);
        if (VirtualNode *n = GetNodeWithID(vtP, id)) {
            vtP->BeginUpdate();
            if (TPageNodeData *r = vtP->GetNodeData<TPageNodeData>(n))
                r->Title = newTitle;
            vtP->EndUpdate();
            ShowTitleOnPanel(newTitle);
            BO_POPUP_LEAVE_OK = true;
            FocusAgain(vtP, n);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popPopupEditTitleClick exception: ") + What(e));
    }
}

// The tree node is added before the database row, because the row must store the ID of the node's
// parent. The steps after the insert make the new row current, focus it and renumber its level.
void TfrmMain::mnuInsertMergeClick(QObject *)
{
    // A click that arrives while a save is running is ignored.
    if (BO_SAVING)
        return;
    try {
        if (!SaveAll(this))
            return;
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_INSERT_ANOTHER_CONTENTS_FILE"),
                                          QStringLiteral("Insert another Contents file")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_MERGE_FILE_NOTE"),
                                             QStringLiteral("Contents file [filename.chm::/contents.hhc]:")));
        prompt.editText->clear();
        if (ShowModal(prompt) != mrOk)
            return;
        const QString file = prompt.editText->text();
        if (file.isEmpty())
            return;
        // The focus is read after the save and the prompt, so a tree refilled by the save cannot
        // leave an old pointer here.
        VirtualNode *focused = vtC->FocusedNode();
        const int focusedId = TableIDOf(vtC, focused);
        // The page type comes from the stored row; without a focused entry it stays empty.
        const QString focusedType =
            focusedId ? PageCommandColumn(QStringLiteral("SELECT IFNULL(PageType, '') FROM Topics WHERE ID = ") +
                                              QString::number(focusedId), QString()).value(0).toString()
                      : QString();
        if (focusedId && dm->dsT.Active())
            dm->dsT.Locate(QStringLiteral("ID"), focusedId);

        vtC->BeginUpdate();
        VirtualNode *node = nullptr;
        // A heading (type H) takes the entry as a child, and another page gets it as the next
        // sibling. With page B under heading A, focus on B puts the entry after B inside A, and
        // focus on A also puts it inside A. With no focus or an empty tree it becomes a root.
        if (vtC->RootNodeCount() == 0 || !focused)
            node = vtC->AddChild(nullptr);
        else if (focusedType != QLatin1String("H"))
            node = vtC->InsertNode(focused, AttachMode::InsertAfter);
        else
            node = vtC->AddChild(focused);
        // The row carries its tree parent, so the entry is found there again after reopening.
        VirtualNode *parentNode = vtC->NodeParent(node);
        // A root entry is stored with parent 0.
        const int parentId = parentNode ? TableIDOf(vtC, parentNode) : 0;
        int newId = 0;
        try {
            // Sequence 0 holds the place until the level is renumbered below.
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, ImageIndex, Title, HelpID, "
                                          "ContextString, SearchKeys) VALUES (:P, 0, 'I', 45, :T, 0, '', '')"),
                           {{QStringLiteral("P"), parentId}, {QStringLiteral("T"), file}});
            // This must be read before another insert on the connection changes it.
            newId = int(dm->db.LastInsertRowId());
        } catch (...) {
            // Without a row the node would have no ID behind it, so it is removed. The update is
            // ended here because the rethrow skips the normal EndUpdate; the outer handler logs
            // the error.
            vtC->DeleteNode(node);
            vtC->EndUpdate();
            throw;
        }
        if (TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node)) {
            *rec = TPageNodeData();
            rec->Title = file;
            rec->ImageIndex = 45;
            rec->TableID = newId;
            rec->PageKind = 2;
        }
        vtC->EndUpdate();
        Requery(dm->dsT);
        if (dm->dsTGeneric.Active())
            dm->dsTGeneric.Requery();
        // Requery returns to the row that was current before, so the dataset has to be moved to
        // the new one explicitly.
        dm->dsT.Locate(QStringLiteral("ID"), newId);
        BO_TOPIC_LEAVE_OK = true;
        FocusAgain(vtC, node);
        node = GetNodeWithID(vtC, newId); // loading the entry may have refilled the tree
        if (!node)
            return;
        // The renumbering covers just the level that gained an entry: the siblings under the
        // parent, or the root nodes.
        if (vtC->NodeParent(node))
            ResequenceContentsCurrentLevel(node);
        else
            SequenceContentsRootNodes();
        // The tab caption carries the number of entries in the whole tree, for example "Contents
        // (12)", and has to be rebuilt after the insert.
        if (pcLeft && tsC)
            pcLeft->setTabText(pcLeft->indexOf(tsC), LoadStrWDef(QStringLiteral("IDS_CONTENTS"), QStringLiteral("Contents")) +
                                                        QStringLiteral(" (") + QString::number(vtC->TotalCount()) +
                                                        QLatin1Char(')'));
        LogMessage(QStringLiteral("Making the new Merge entry current"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuInsertMergeClick exception: ") + What(e));
    }
}

// This works on dm->qT, the row of the loaded page, rather than on the focused node. The tree node
// is found by ID at the end and given the same values.
void TfrmMain::btnMakeHeadingEditableClick(QObject *)
{
    try {
        DataSet &row = dm->qT;
        if (!row.Active() || row.IsEmpty())
            return;
        // A heading that comes from a referenced project is refused before anything is saved.
        if (row.FieldByName(u"ReferencedProject").AsInteger() > 0) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_THIS_PAGE_IS_REFERENCED_EDIT_FROM_PROPERTIES"),
                           QString(), MB_OK);
            return;
        }
        const int id = row.FieldByName(u"ID").AsInteger();
        if (!SaveAll(this))
            return;
        // The save can leave qT on another row. Going on would turn a different page into an
        // editable heading, so the command stops and the handler below logs it.
        if (row.IsEmpty() || row.FieldByName(u"ID").AsInteger() != id)
            throw Exception(QStringLiteral("The heading's row is no longer the loaded one"));
        // The property is set and stored before the row's own fields are touched, so both changes
        // end up in the same row.
        Props.SetPageProjectProperty(gp::HeadingEditable, QStringLiteral("Yes"));
        SaveTopicProperties();
        // Edit is called just from Browse; a row that is already being edited keeps its pending
        // changes and is posted with them.
        if (row.State() == DataSetState::Browse)
            row.Edit();
        row.FieldByName(u"ImageIndex").SetAsInteger(21);
        // An existing help ID is kept. It must be settled before the context string, because
        // GetContextString is given the help ID as well as the candidate made from the title.
        if (row.FieldByName(u"HelpID").IsNull() || row.FieldByName(u"HelpID").AsString().isEmpty())
            row.FieldByName(u"HelpID").SetAsInt64(dm->GetNextHelpID());
        if (row.FieldByName(u"ContextString").AsString().isEmpty())
            row.FieldByName(u"ContextString")
                .SetAsString(dm->GetContextString(HeadingContextStringCandidate(row.FieldByName(u"Title").AsString()),
                                                  row.FieldByName(u"HelpID").AsString()));
        if (row.State() != DataSetState::Browse)
            row.Post();
        if (VirtualNode *n = GetNodeWithID(vtC, id))
            if (TPageNodeData *r = vtC->GetNodeData<TPageNodeData>(n)) {
                // The node gets the same image number as the row, and the help ID and context
                // string are read back from the row because they may just have been created.
                r->ImageIndex = 21;
                r->HelpID = row.FieldByName(u"HelpID").AsString();
                r->ContextString = row.FieldByName(u"ContextString").AsString();
            }
        Requery(dm->dsT);
        // No row has ID -1, so the focus handler called next cannot take the focused heading for a
        // page that is already loaded.
        I_CURRENTLY_LOADED_TOPIC_ID = -1;
        I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        DisplayFTH(QStringLiteral("EditableHeadings"), 10325);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnMakeHeadingEditableClick exception: ") + What(e));
    }
}

// Runs once for each page below the heading. The values come from the heading's loaded properties
// and the panel's boxes, and go to both the page's row and its node. An exception is caught here,
// so one failing page does not end the walk.
void TfrmMain::IterateContentsTreeAndCascadeProperties(VirtualTree *sender, VirtualNode *node, void *, bool &)
{
    VirtualTree *tree = sender ? sender : vtC;
    TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return;
    try {
        LogMessage(QStringLiteral("Node := ") + rec->Title);
        DataSet &ds = dm->dsTGeneric;
        if (!ds.Active())
            ds.Open();
        // A node without a row is logged and skipped.
        if (!ds.Locate(QStringLiteral("ID"), rec->TableID)) {
            LogMessage(QStringLiteral("ERROR: Could not find the tableid ") + QString::number(rec->TableID));
            return;
        }
        // The page's own properties go into the second store, while GetPageProperty still reads
        // the heading's. Properties that are not cascaded therefore keep the page's values.
        LoadPageProperties2(ds);
        TPropertyStore &child = Props.rvPageProperties2;
        CompletePageProperties(child, TPropertyStore::PageStoreFill::Blanks);
        const QString ghost = Props.GetPageProperty(gp::Ghost);
        child.Set(gp::Ghost, ghost);
        // The ghost setting wins over the page type: ghost "Y" gives 46 even for a heading,
        // otherwise a heading gets 1 and other pages get 9.
        const int image = ghost == QLatin1String("Y") ? 46 : ds.FieldByName(u"PageType").AsString() == QLatin1String("H") ? 1 : 9;
        ds.Edit();
        ds.FieldByName(u"ImageIndex").SetAsInteger(image);
        rec->ImageIndex = image;
        // Without the panel there are no boxes to read, so the lock and the exclusion flags of the
        // page stay unchanged.
        if (TfrmMainPropsGeneral *panel = frmMainPropsGeneral) {
            const bool locked = panel->xbxLock->isChecked();
            ds.FieldByName(u"Completed").SetAsBoolean(locked);
            rec->Locked = locked;
            for (const CascadedFlag &f : kCascadedFlags) {
                const bool on = (panel->*f.Box)->isChecked();
                ds.FieldByName(f.Column).SetAsBoolean(on);
                rec->*f.Flag = on;
            }
        }
        child.Set(gp::PrintNoNewPage, Props.GetPageProperty(gp::PrintNoNewPage));
        child.Set(gp::AutoLinkIgnore, Props.GetPageProperty(gp::AutoLinkIgnore));
        // The blob is built after the last Set, since a property set later would not be stored.
        ds.FieldByName(u"Properties").SetAsBytes(child.PageStoreBlob());
        ds.Post();
        tree->SetImageIndex(node, image);
    } catch (const std::exception &e) {
        // A row left in edit state would be carried into the next page's step, so the edit is
        // dropped.
        if (dm->dsTGeneric.State() != DataSetState::Browse)
            dm->dsTGeneric.Cancel();
        LogMessage(QStringLiteral("IterateContentsTreeAndCascadeProperties exception: ") + What(e));
    }
}

void TfrmMain::CascadePropertiesToChildPages()
{
    VirtualNode *heading = vtC->FocusedNode();
    if (!heading)
        return;
    // The heading's current settings are stored first, and dsTGeneric is then refreshed so that
    // the walk starts from stored rows.
    SaveTopicProperties();
    vtC->BeginUpdate();
    try {
        if (dm->dsTGeneric.Active())
            dm->dsTGeneric.Requery();
        // The walk also visits the node it starts from, so the heading itself is left out.
        vtC->IterateSubtree(heading, [this, heading](VirtualTree *t, VirtualNode *n, bool &abort) {
            if (n != heading)
                IterateContentsTreeAndCascadeProperties(t, n, nullptr, abort);
        });
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnApplyToChildPagesClick exception: ") + What(e));
    }
    // Reached after a failure too, because the handler above does not rethrow; BeginUpdate stays
    // balanced.
    vtC->EndUpdate();
    Requery(dm->dsT);
}

// The dialog does the renumbering. Afterwards the datasets are refreshed before the trees, and the
// first contents entry is loaded again.
void TfrmMain::mnuResetHelpIDsClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        if (!SaveAll(this))
            return;
        TfrmResetHelpIDs dlg(this);
        dlg.Host = &Host();
        // The fields start from the next free page and popup help IDs of the project, when its row
        // is available.
        if (dm->ds.Active() && !dm->ds.IsEmpty()) {
            dlg.fldTID->setText(dm->ds.FieldByName(u"NextHelpID").AsString());
            dlg.fldPID->setText(dm->ds.FieldByName(u"NextPopupHelpID").AsString());
        }
        if (ShowModal(dlg) != mrOk)
            return;
        // The loaded page and popup are forgotten before the reload, so old IDs and values are not
        // matched with the renumbered rows.
        I_CURRENTLY_LOADED_TOPIC_ID = -1;
        I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        I_CURRENT_POPUP_ID = -1;
        for (DataSet *ds : {&dm->dsT, &dm->dsP, &dm->dsTGeneric})
            Requery(*ds);
        // The contents tree is marked as not ready while it and the navigation tree are refilled.
        BO_VTC_READY = false;
        LoadVContentsTree();
        if (BO_NAV_TREE_LOADED)
            LoadVNavTree();
        BO_VTC_READY = true;
        LoadVPopupsTree();
        if (pcLeft && tsC)
            ChangeLeftTab(tsC);
        // Reloading the trees and changing the tab may have set these again, so they are cleared
        // once more before the first entry is loaded.
        I_CURRENTLY_LOADED_TOPIC_ID = -1;
        I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        if (VirtualNode *first = vtC->GetFirst()) {
            BO_TOPIC_LEAVE_OK = true;
            vtC->ClearSelection();
            vtC->SetSelected(first, true);
            vtC->SetFocusedNode(first);
            // The handler is called directly, so the first entry is loaded even if the focus did
            // not change.
            vtCFocusChanged(vtC, first, 0);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuResetHelpIDsClick exception: ") + What(e));
    }
}

} // namespace qv
