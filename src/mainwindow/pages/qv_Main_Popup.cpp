// Loading a popup from the popups list into the scrolling editor: its read-only state for
// referenced and locked popups, its one text region, its page properties, and the title,
// help ID and context string a new popup still lacks.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageTrees.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QLabel>
#include <QScrollBar>

namespace qv {

namespace {


// Brings the popup focused in the list into rvScroll: it finds the node's record, places dsP on
// its row, settles the read-only state, unpacks the RV field, then applies styles, colours and
// properties and fills in missing values. I_CURRENT_POPUP_ID names the popup the editor stands
// for, and a repeated focus on it does not load the text again. BO_LOADING_POPUP is up while a
// load runs and is lowered on each way out; the final catch reads it to know whether the editor
// may hold half a load. Several steps can move or refresh dsP, so its row is placed again by ID
// before it is relied on.
bool PopupEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

// Searches only when the dataset stands on another row; false means that there is no row with this
// ID.
bool MovePopupTo(DataSet &ds, int id) { return ds.FieldByName(u"ID").AsInteger() == id || ds.Locate(QStringLiteral("ID"), id); }

} // namespace

void TfrmMain::vtPFocusChanged(VirtualTree *sender, PVirtualNode node, int)
{
    if (!BO_FormLoaded || !dm)
        return;
    VirtualTree *tree = sender ? sender : vtP;
    // A node that did not get the focus is not the popup the author is on.
    if (node && node != tree->FocusedNode() && !BO_LEFT_TAB_SWITCHING) {
        LogMessage(QStringLiteral("vtPFocusChanged - the node is not the focused one, nothing to load"));
        return;
    }
    try {
        const TPageNodeData *rec = node ? tree->GetNodeData<TPageNodeData>(node) : nullptr;
        if (!rec) {
            // Without a record there are three cases. On a tab switch the first popup stands in
            // for the missing focus. If nodes remain, or no switch is under way, nothing is
            // touched, as during a delete. Only a switch to an empty list goes on to the notice
            // below.
            if (BO_LEFT_TAB_SWITCHING && tree->GetFirst()) {
                rec = tree->GetNodeData<TPageNodeData>(tree->GetFirst());
            } else if (tree->TotalCount() > 0 || !BO_LEFT_TAB_SWITCHING) {
                LogMessage(QStringLiteral("Leaving NodeData=nil, must be deleting a Popup"));
                return;
            }
        }
        if (!rec) {
            // Entering the Popups tab of a project without popups.
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
            pnlRvEdits->hide();
            pnlNoticeHeading->hide();
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
            rvScroll->Clear();
            rvNonscroll->Clear();
            NoticePanel(QStringLiteral("pnlNoTopicsYet"))->show();
            return;
        }
        const int id = rec->TableID;
        // The notices of the contents tree's node (a heading, an external or merged file) say
        // nothing about a popup.
        for (const char *name : {"pnlNoticeExternal", "pnlNoticeMerge"})
            NoticePanel(QLatin1String(name))->hide();
        pnlNoticeHeading->hide();
        // Starts from an editable state, because the previous popup may have left the editor
        // read-only; the checks that follow switch it back on where needed.
        rvScroll->setReadOnly(false);
        // From here on each return has to lower this flag again, and the catch at the end takes it
        // as the sign that a load was broken off.
        BO_LOADING_POPUP = true;
        DataSet &ds = dm->dsP;
        if (!ds.Active() || !MovePopupTo(ds, id)) {
            // The editor must not keep another popup's text under this popup's ID.
            I_CURRENT_POPUP_ID = id;
            rvScroll->Clear();
            rvScroll->setReadOnly(true);
            BO_LOADING_POPUP = false;
            return;
        }
        // Null and 0 both mean a popup of this project; only a positive number marks a referenced
        // one.
        const int referenced = ds.FieldByName(u"ReferencedProject").IsNull() ? 0 : ds.FieldByName(u"ReferencedProject").AsInteger();
        if (referenced > 0) {
            BO_PAGE_REFERENCED = true;
            I_REFERENCED_PROJECT_ID = referenced;
            // The number is the fallback: with 5 and no matching row in dsRegister the label ends
            // in "5", otherwise in the name found there.
            QString from = QString::number(referenced);
            if (dm->dsRegister.Active() && dm->dsRegister.Locate(QStringLiteral("ID"), referenced))
                from = dm->dsRegister.FieldByName(u"ReferencedProject").AsString();
            const QString text = LoadStrWExV(QStringLiteral("IDS_PAGE_REFERENCED_FROM_FOLLOWING_PROJECT"), from,
                                             QStringLiteral("This Topic is Referenced from the following Project: %s"));
            labStatus->setText(text);
            rvScroll->setToolTip(text);
            PagePropsPanel().SetReferencedLabel(text, true);
        } else {
            rvScroll->setToolTip(QString());
            PagePropsPanel().SetReferencedLabel(QStringLiteral("HIDE"), false);
            BO_PAGE_REFERENCED = false;
            I_REFERENCED_PROJECT_ID = 0;
        }
        BO_POPUP_LEAVE_OK = true;
        if (rec->Locked) {
            rvScroll->setReadOnly(true);
            NoticeText = LoadStrWDef(QStringLiteral("IDS_FADE_MSG"), QStringLiteral("This page is Locked (Read Only)"));
        }
        // The editor already stands for this popup, so its text is not loaded again; a reload here
        // would replace edits that are not stored yet.
        if (I_CURRENT_POPUP_ID == id) {
            if (BO_PAGE_REFERENCED) {
                rvScroll->setReadOnly(true);
                NoticeText = LoadStrWDef(QStringLiteral("IDS_REFERENCED_MSG"), QStringLiteral("This page is Referenced (Read Only)"));
            }
            BO_LOADING_POPUP = false;
            return;
        }
        LogMessage(QStringLiteral("vtPFocusChanged"));
        // Set before the text is loaded, so for a while the editor still shows the previous popup
        // under the new ID. A failure from here on must therefore empty the editor, as the catch
        // at the end does.
        I_CURRENT_POPUP_ID = id;
        CurrentPopupID = id;
        PagePropsPanel().EnablePagePropertyControls(false);
        PagePropsPanel().ShowHeadingIsEditable(false);
        NoticePanel(QStringLiteral("pnlNoTopicsYet"))->hide();

        try {
            if (!BO_PAGE_REFERENCED) {
                LogMessage(QStringLiteral("dm.dsP.Requery BEGIN"));
                // A row that is being edited is not queried again, so the edit stays open.
                if (!PopupEditing(ds))
                    ds.Requery();
                LogMessage(QStringLiteral("dm.dsP.Requery END"));
                // The dataset may stand on another row after the requery, so the popup is looked
                // up again.
                MovePopupTo(ds, id);
                // Popups are not locked between authors; only an author without a slot
                // may not change them.
                if (!TakePageLock(false))
                    rvScroll->setReadOnly(true);
                else if (!rec->Locked)
                    rvScroll->setReadOnly(false);
                // Placed once more after the lock was taken, since the reads below go to the
                // current row.
                MovePopupTo(ds, id);
            } else {
                rvScroll->setReadOnly(true);
                NoticeText = LoadStrWDef(QStringLiteral("IDS_REFERENCED_MSG"), QStringLiteral("This page is Referenced (Read Only)"));
            }
        } catch (const std::exception &) {
        }
        // The catch above swallows its exception, so this test decides whether the load can go on.
        // If the popup was deleted in the meantime, the lookups leave another row current and its
        // text would be shown under this ID; the throw leads to the outer catch instead.
        if (ds.FieldByName(u"ID").AsInteger() != id)
            throw Exception(QStringLiteral("The popup ") + QString::number(id) + QStringLiteral(" is gone."));

        if (tree->TotalCount() == 0) {
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
            pnlRvEdits->hide();
            pnlNoticeHeading->hide();
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
            rvScroll->Clear();
            rvNonscroll->Clear();
            NoticePanel(QStringLiteral("pnlNoTopicsYet"))->show();
            BO_LOADING_POPUP = false;
            return;
        }

        {
            BusyCursor busy;
            PageEditorLink().ClearPageImageNames();
            LogMessage(QStringLiteral("Loading Popup"));
            const QByteArray blob = ds.FieldByName(u"RV").AsBytes();
            rvScroll->Clear();
            rvScroll->verticalScrollBar()->setValue(0);
            QByteArray plain;
            // The unpacking reports its outcome here, and three ways follow: Damaged shows nothing
            // and blocks editing, Legacy or an empty result loads the blob as it is stored, and
            // the rest loads the unpacked bytes.
            PageBlobState state = PageBlobState::Unpacked;
            qv::UnCompressStreamVar(blob, plain, &state);
            LogMessage(QStringLiteral("005"));
            // Read again further down, where it keeps the missing values from being written into
            // the row.
            BO_PAGE_UNREADABLE = state == PageBlobState::Damaged;
            if (BO_PAGE_UNREADABLE) {
                // A damaged archive opens nothing of itself and stays as stored.
                rvScroll->Clear();
                rvScroll->setReadOnly(true);
                NoticeText = QStringLiteral("This page could not be read (Read Only)");
                ShowNoticePanel();
            } else if (plain.isEmpty() || state == PageBlobState::Legacy) {
                LogMessage(QStringLiteral("005.1"));
                LogMessage(QStringLiteral("This data is not compressed"));
                LogMessage(QStringLiteral("005.2"));
                try {
                    // A new popup has an empty blob: there is nothing to load, and the editor
                    // stays as cleared above.
                    if (!blob.isEmpty())
                        rvScroll->LoadRVF(blob);
                } catch (const std::exception &e) {
                    rvScroll->Clear();
                    SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC35 exception: ") + What(e));
                    LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC35: ") + What(e));
                }
                // Leaving the popup stores it in the packed form.
                BO_LOADING_POPUP = false;
                // The loading flag is down just for this block, so that rvScrollChange sees an
                // ordinary change and not part of a load. A read-only popup is not marked here.
                if (!rvScroll->isReadOnly()) {
                    rvScroll->SetModified(true);
                    BO_RV_MODIFIED = false;
                    rvScrollChange(rvScroll);
                }
                // Raised again because the load is not over: an exception in the steps below must
                // still find it set.
                BO_LOADING_POPUP = true;
                LogMessage(QStringLiteral("005.3"));
            } else {
                LogMessage(QStringLiteral("006.1"));
                try {
                    rvScroll->LoadRVF(plain);
                } catch (const std::exception &e) {
                    rvScroll->Clear();
                    SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC36 exception: ") + What(e));
                    LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC36: ") + What(e));
                }
                // Loading is not an edit: without this the popup could count as changed just by
                // being opened.
                rvScroll->SetModified(false);
                LogMessage(QStringLiteral("006.2"));
            }
            LogMessage(QStringLiteral("007"));
            // Read before the master styles are applied, so it tells only of the loading above:
            // the packed branch has cleared the mark, the uncompressed one sets it for an editable
            // popup.
            const bool plainLoaded = rvScroll->Modified();
            TPageEditorLink::MasterStylesResult styles;
            // A referenced popup does not take on the master styles of this project; styles then
            // keeps its initial values.
            if (!BO_PAGE_REFERENCED)
                styles = PageEditorLink().LoadMasterStylesForCurrentPage();
            try {
                // The style of the first item decides on the Unicode mark. An empty editor gives
                // -1, and a style number outside the text styles fails the range test too, so in
                // both cases the mark is hidden and TextStyles is not indexed.
                const int first = rvScroll->ItemCount() > 0 ? rvScroll->GetItemStyle(0) : -1;
                const bool unicode = first >= 0 && first < rvScroll->Style().TextStyles.Count() &&
                                     rvScroll->Style().TextStyles[first].Unicode;
                statusUnicode->setVisible(unicode);
            } catch (const std::exception &e) {
                // Only the status bar's Unicode mark is left as it was.
                LogErrorLine(QStringLiteral("vtPFocusChanged.statusUnicode"), What(e));
            }
            pnlRvEdits->show();
            ApplyProjectBackgroundColors();
            // ds is dsP here, so the popup way is taken. A property list that had to be completed
            // is posted to the row at this point, which is why the row is placed again before the
            // fields below are filled.
            LoadPageProperties(ds);
            PagePropsPanel().LoadTopicConTree();
            rvScroll->SetBackgroundPicture(QImage());
            // Changed styles set both marks, while SaveAfterLoad alone sets only the editor's: a
            // packed popup with just SaveAfterLoad ends with BO_RV_MODIFIED false and the editor
            // modified.
            BO_RV_MODIFIED = plainLoaded || styles.StylesChanged;
            if (styles.StylesChanged || styles.SaveAfterLoad)
                rvScroll->SetModified(true);
            // Missing values of a new popup, each stored at once.
            MovePopupTo(ds, id);
            // A referenced popup belongs to its own project: nothing is written into it.
            const auto fill = [&ds](const char16_t *field, const QVariant &value) {
                // Each call opens and posts its own edit, so a value filled earlier is already in
                // the row when a later one is worked out from it.
                if (!PopupEditing(ds))
                    ds.Edit();
                ds.FieldByName(field).SetValue(value);
                ds.Post();
            };
            // The text and the properties are shown by now; only the filling of missing values is
            // left out.
            if (BO_PAGE_REFERENCED || BO_PAGE_UNREADABLE) {
                BO_LOADING_POPUP = false;
                return;
            }
            // The order of the three matters: the context string is made from the title and the
            // help ID, so both must be there first.
            if (ds.FieldByName(u"Title").AsString().isEmpty())
                fill(u"Title", QStringLiteral("Double-click to change your Popup Title"));
            // "0", " 0 " and null count as missing; an empty text that is not null does not.
            if (ds.FieldByName(u"HelpID").AsString().trimmed() == QLatin1String("0") || ds.FieldByName(u"HelpID").IsNull())
                fill(u"HelpID", dm->GetNextPopupHelpID());
            if (ds.FieldByName(u"ContextString").AsString().isEmpty())
                fill(u"ContextString", dm->GetContextString(ds.FieldByName(u"Title").AsString(),
                                                            ds.FieldByName(u"HelpID").AsString()));
            // The list shows what was just stored, not the empty values it was filled with.
            if (const PVirtualNode shownNode = GetNodeWithID(tree, id))
                if (TPageNodeData *shown = tree->GetNodeData<TPageNodeData>(shownNode)) {
                    // The record is refreshed in place, which spares a reload of the whole list.
                    // Its node is looked up by ID because the node argument is null when a tab
                    // switch took the first popup.
                    FillPageNodeRecord(*shown, ds, PopupsTreeShape());
                    tree->InvalidateNode(shownNode);
                }
        }
        BO_LOADING_POPUP = false;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("vtPFocusChanged exception: ") + What(e));
        // The popup's ID is already the editor's: no other text may be saved into its row.
        if (BO_LOADING_POPUP) {
            // Reached only when the failure came during a load; an exception before the flag was
            // raised leaves the editor and its text as they were. With BO_RV_MODIFIED down, the
            // emptied editor does not count as an edit of the popup.
            rvScroll->Clear();
            rvScroll->setReadOnly(true);
            BO_RV_MODIFIED = false;
        }
        BO_LOADING_POPUP = false;
    }
}

} // namespace qv
