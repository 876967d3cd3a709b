// Saving the open page: the topic and popup savers with their question, restore points and
// the pre-save pass, and Save All. A save that cannot be stored is never passed off as
// done: the page stays modified, the author is told, and callers act as on Cancel.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_RestorePoints.h"
#include "pages/qv_Save.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QTabWidget>

namespace qv {

namespace {


// A page's row written in one edit: `write` fills its regions, the save's time is stamped;
// a failure cancels the edit and goes on to the caller.
void PostPageRow(DataSet &ds, const std::function<void()> &write)
{
    try {
        // A row that is already being edited is not put into edit again; its pending changes are
        // posted, or cancelled, together with the page's regions.
        if (!Editing(ds))
            ds.Edit();
        write();
        ds.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
        ds.Post();
    } catch (...) {
        // The failure may have come before Edit took effect or after the edit ended, so Cancel is
        // called only while the row is really in edit.
        if (ds.Active() && Editing(ds))
            ds.Cancel();
        // Rethrows the original exception unchanged, so the saver's handler can report its
        // message.
        throw;
    }
}

// A closed data set, or one with no edit open, is left alone, so the call can be made without
// checking first.
void PostIfEditing(DataSet &ds)
{
    if (ds.Active() && Editing(ds))
        ds.Post();
}

// Flags that must be back whatever way a save ends.
struct SaveGuard {
    TfrmMain &f;
    QWidget *tree;
    // Tells whether Begin has run and End has not, which is what makes a second End harmless.
    bool active = false;
    std::unique_ptr<BusyCursor> cursor;
    // Constructing the guard changes no flag. The savers create it early and may return before
    // Begin, for instance when the author declines to save, and then there is nothing to undo.
    SaveGuard(TfrmMain &frm, QWidget *t) : f(frm), tree(t) {}
    void Begin()
    {
        // With the tree disabled the author cannot move the focus to another page while this one
        // is being written.
        if (tree)
            tree->setEnabled(false);
        f.BO_SAVING = true;
        cursor = std::make_unique<BusyCursor>();
        f.BO_SAVE_RUNNING = true;
        active = true;
    }
    // Called by hand as well as by the destructor: the savers end the guard before they report an
    // error, so the message does not appear under a busy cursor with the tree disabled. It clears
    // BO_SAVE_RUNNING even when SaveAll is still running, which is why SaveAll raises that flag
    // again after each page saver.
    void End()
    {
        if (!active)
            return;
        active = false;
        f.BO_SAVE_RUNNING = false;
        if (tree)
            tree->setEnabled(true);
        f.BO_SAVING = false;
        cursor.reset();
    }
    ~SaveGuard() { End(); }
};

// A null editor counts as unmodified, since ActiveEditor may be null.
bool EditorModified(const RichViewEdit *e) { return e && e->Modified(); }

// The title of the page whose save failed, for the message; empty when the row is not there.
QString TitleOf(DataSet *ds, int id)
{
    // The row's ID is compared because the data set may stand on another page by now, whose title
    // would mislead. An error in here is only logged, so it cannot take the place of the save
    // error being reported.
    try {
        if (ds && ds->Active() && !ds->IsEmpty() && ds->FieldByName(u"ID").AsInteger() == id)
            return ds->FieldByName(u"Title").AsString();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("The failed page's title could not be read: ") + What(e));
    }
    return {};
}

} // namespace

// Takes ownership. Passing null installs a default TPageEditorLink, so the member is not left
// empty and its users need no null check.
void TfrmMain::SetPageEditorLink(std::unique_ptr<TPageEditorLink> link)
{
    m_pageEditorLink = link ? std::move(link) : std::make_unique<TPageEditorLink>();
}

// Same rule as for the editor link: the form owns the panel, and null brings back the default one.
void TfrmMain::SetPagePropsPanel(std::unique_ptr<TPagePropsPanel> panel)
{
    m_pagePropsPanel = panel ? std::move(panel) : std::make_unique<TPagePropsPanel>();
}

void TfrmMain::SetTranslationPages(std::unique_ptr<TTranslationPages> pages)
{
    m_translationPages = pages ? std::move(pages) : std::make_unique<TTranslationPages>();
}

// WritePageRegion hands this to RVStream::SaveRVF as its control callback. A standard exception
// ends here in the log, so trouble with one control does not abort the writing of the whole
// region.
void TfrmMain::rvPreSaverControlAction(RVControlAction action, int itemNo, RVControl *control)
{
    try {
        PageEditorLink().PreSaverControlAction(action, itemNo, control);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvPreSaverControlAction exception: ") + What(e));
    }
}

// Puts the question and reduces the dialog's result to three answers: mrYes, mrNo or mrCancel. The
// caller acts on them; the only thing changed here is the setting for saving without asking.
int TfrmMain::AskToSavePage(const QString &promptKey, const QString &title)
{
    // Any key other than the popup one gets the topic wording as its English fallback.
    const QString englishPrompt = promptKey == QLatin1String("IDS_POPUP_CHANGED_SAVE_IT")
                                      ? QStringLiteral("Popup %s has changed. Do you wish to save your changes? "
                                                       "(Selecting Cancel will keep you on this page)")
                                      : QStringLiteral("Topic %s has changed. Do you wish to save your changes? "
                                                       "(Selecting Cancel will keep you on this page)");
    TfrmSave dlg(this);
    dlg.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Please Confirm")));
    dlg.labPrompt->setText(LoadStrWExV(promptKey, title, englishPrompt));
    const int answer = ShowModal(dlg);
    // The check box counts only together with Yes. The project property keeps the choice, and the
    // flag makes it hold at once for the savers, which test the flag and not the property.
    if (answer == mrYes && dlg.xbxAutoSave->isChecked()) {
        SetProjectProperty(pp::SaveWithoutAsking, QStringLiteral("Yes"));
        BO_SAVE_WITHOUT_ASKING = true;
    }
    // Whatever else closes the dialog is taken as Cancel, so the page is neither written nor given
    // up.
    return answer == mrYes || answer == mrNo ? answer : mrCancel;
}

// Common end of a failed page save: it logs the error, marks the page as still unsaved and tells
// the author. The savers call it from their catch blocks after ending their guard, then return
// false.
void TfrmMain::PageSaveFailed(const QString &routine, const std::exception &error, const QString &title)
{
    // The log gets the whole message with its statement; the author the page and the reason
    // in words.
    SiMain().LogError(routine + QStringLiteral(" exception: ") + What(error));
    // SaveV5TopicHelpText clears this flag before it writes, so it has to be raised again or the
    // next save would skip the page.
    BO_RV_MODIFIED = true;
    // The saver swallows the exception, so this flag is how SaveAll learns that the page was not
    // stored.
    BO_SAVE_CANCELLED = true;
    // For the title Intro and the reason disk full this gives "Intro": disk full. Both values go
    // into one arg call, so a title that itself contains %2 is not expanded.
    const QString reason = title.isEmpty() ? ReasonOf(error) : QStringLiteral("\"%1\": %2").arg(title, ReasonOf(error));
    TellSaveFailure(LoadStrWExV(QStringLiteral("IDS_PAGE_NOT_SAVED"), reason,
                                QStringLiteral("This page could not be saved: %s. Your changes are still in the editor.")));
}

// The text is always kept in LastSaveFailure, which SavedBeforeClosing reads.
// SaveFailureToldByCaller suppresses only the message box, for a caller that reports the failure
// itself.
void TfrmMain::TellSaveFailure(const QString &text)
{
    LastSaveFailure = text;
    if (!SaveFailureToldByCaller)
        MessageBox(text, LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
}

// Turns one editor's content into the compressed blob of one field: unused styles are dropped, the
// content is saved as RVF, run through the pre-save pass, compressed and assigned. The field's row
// must already be in edit, which PostPageRow sees to. Apart from the style clean-up, exceptions go
// on to the caller, and the edit is cancelled there.
void TfrmMain::WritePageRegion(RichViewEdit *editor, Field &field, bool shared, const QString &prepareError,
                               bool logAsError)
{
    try {
        editor->DeleteUnusedStyles(true, true, false);
    } catch (const std::exception &) {
        // The first failure is not logged; the document is formatted anew and the clean-up tried
        // once more. Only a second failure is recorded, and the save goes on either way.
        try {
            editor->Format();
            editor->DeleteUnusedStyles(true, true, false);
        } catch (const std::exception &e) {
            // Saved as it is: losing the text would be worse than keeping unused styles.
            if (logAsError)
                SiMain().LogError(prepareError + What(e));
            else
                LogMessage(prepareError + What(e));
        }
    }
    QByteArray rvf = editor->SaveRVF();
    // The pre-save pass: hotspot images are stored without their picture data.
    LogMessage(QStringLiteral("Ensuring we dont save images in db"));
    // The pass works on a second document read back from the RVF, so what the callback does to
    // controls is done to that copy and not to the page open in the editor. Empty RVF skips the
    // pass and is compressed as it is.
    if (!rvf.isEmpty()) {
        RVDocument doc = RVStream::ReadRVF(rvf, editor->Style());
        RVSaveOptions opt;
        opt.OnControlAction = [this](RVControlAction a, int itemNo, RVControl *c) { rvPreSaverControlAction(a, itemNo, c); };
        rvf = RVStream::SaveRVF(doc, opt);
    }
    LogMessage(QStringLiteral("End of Ensuring we dont save images in db"));
    // The shared way passes the data through the members PlainPageStream and CompressedPageStream.
    // Each such call overwrites them, so the result must be assigned before the next region is
    // written. The other way uses a local blob and leaves both members untouched.
    if (shared) {
        PlainPageStream = rvf;
        CompressStreamV6();
        field.SetAsBytes(CompressedPageStream);
    } else {
        QByteArray blob;
        CompressStreamVar(rvf, blob);
        field.SetAsBytes(blob);
    }
}

// ---- the topic in the editors (through dm.qT) -------------------------------------------

bool TfrmMain::SaveV5TopicHelpText(bool noConfirm)
{
    // True tells the caller that it may go on, not that something was written; the same holds for
    // the other early returns with true in the three savers.
    if (!BO_FormLoaded || BO_TOPIC_DELETED)
        return true;
    const int id = I_V5_CURRENTLY_LOADED_TOPIC_ID;
    // Declared outside the try block so that the catch block can still end it.
    SaveGuard guard(*this, vtC);
    try {
        if (BO_RV_MODIFIED) {
            // Cleared before the outcome is known. The paths that must keep the page unsaved raise
            // it again: Cancel does so below, a failure does so in PageSaveFailed.
            BO_RV_MODIFIED = false;
            SiMain().EnterMethod(QStringLiteral("SaveTopicHelpText - ") + QString::number(id));
            // No page in the editors, or one whose stored text could not be read (it opened
            // read-only so that no save replaces the stored blob): nothing to write.
            if (!dm || id <= 0 || BO_PAGE_UNREADABLE)
                return true;
            // The text must go into the row of the loaded topic, so the topic is fetched again
            // when qT is closed or stands elsewhere. If it cannot be fetched, the exception sends
            // this save down the failure path.
            if (!dm->qT.Active() || dm->qT.FieldByName(u"ID").AsInteger() != id)
                if (!dm->GetTopicFromTable(id))
                    throw Exception(QStringLiteral("The topic ") + QString::number(id) + QStringLiteral(" is gone."));
            if (!noConfirm && !BO_SAVE_WITHOUT_ASKING && !BO_IMPORTING && !BO_ADDING_TOPIC && !BO_TOPIC_DELETED) {
                const int answer = AskToSavePage(QStringLiteral("IDS_TOPIC_CHANGED_SAVE_IT"),
                                                 dm->qT.FieldByName(u"Title").AsString());
                vtC->ClearLeftButtonDown();
                // No gives the changes up for good here: BO_RV_MODIFIED is already false and both
                // editors are marked unmodified, so the question does not come back.
                // SaveTopicHelpText treats No differently and leaves the page modified.
                if (answer == mrNo) {
                    rvScroll->SetModified(false);
                    rvNonscroll->SetModified(false);
                    SiMain().LeaveMethod(QStringLiteral("SaveTopicHelpText - User said \"No\" to saving"));
                    return true;
                }
                // Cancel keeps the page unsaved. BO_SAVE_CANCELLED makes SaveAll return false, and
                // BO_TOPIC_LEAVE_OK records that the topic must not be left.
                if (answer != mrYes) {
                    BO_RV_MODIFIED = true;
                    BO_SAVE_CANCELLED = true;
                    BO_TOPIC_LEAVE_OK = false;
                    SiMain().LeaveMethod(QStringLiteral("SaveTopicHelpText - User \"Cancelled\" save screen"));
                    return false;
                }
            }
            // Begun only after the question, so the tree is not disabled and no busy cursor shows
            // while the author is deciding.
            guard.Begin();
            // The blobs come from the row before it is edited, so the restore point holds the text
            // about to be replaced. After PostPageRow the same fields would already hold the new
            // text.
            SavePageRestorePoint(kxIni ? kxIni->CurrentProjectDataPath : QString(), RestorePointKind::Topic, id,
                                 dm->qT.FieldByName(u"RV").AsBytes(), dm->qT.FieldByName(u"RVNonscroll").AsBytes());
            // Both regions go into one edit and one Post, so a failure in either leaves the stored
            // topic with its old pair instead of a mix of old and new.
            PostPageRow(dm->qT, [this] {
                WritePageRegion(rvNonscroll, dm->qT.FieldByName(u"RVNonscroll"), true,
                                QStringLiteral("EXCEPTION SaveTopicHelpText - Nonscroll."), true);
                WritePageRegion(rvScroll, dm->qT.FieldByName(u"RV"), true,
                                QStringLiteral("EXCEPTION SaveTopicHelpText - Scroll."), false);
            });
            // Reached only when the Post went through; after a failure the editors keep their
            // modified state.
            rvNonscroll->SetModified(false);
            rvScroll->SetModified(false);
            guard.End();
        }
        BO_RV_MODIFIED = false;
        vtC->ClearLeftButtonDown();
        SiMain().LeaveMethod(QStringLiteral("SaveTopicHelpText - ") + QString::number(id));
        return true;
    } catch (const std::exception &e) {
        guard.End();
        BO_TOPIC_LEAVE_OK = false;
        PageSaveFailed(QStringLiteral("SaveV5TopicHelpText"), e, TitleOf(dm ? &dm->qT : nullptr, id));
        return false;
    }
}

// ---- the topic of the focused contents node (through dm.dsT) ------------------------------

bool TfrmMain::SaveTopicHelpText(bool noConfirm)
{
    // Closing steps for two cases: nothing was modified, or the text has been stored. No, Cancel
    // and failures bypass them, so the modified flag and the modify request stay as they are.
    const auto endStep = [this] {
        LogMessage(QStringLiteral("Reset BO_RV_MODIFIED := False;"));
        BO_RV_MODIFIED = false;
        LogMessage(QStringLiteral("Checking for Edit Conflicts"));
        statusEditConflict->hide();
        if (dm)
            dm->MultiUserClearModifyRequest(true);
        LogMessage(QStringLiteral("Checking vtC-state"));
        vtC->ClearLeftButtonDown();
    };
    if (!BO_FormLoaded || !dm)
        return true;
    if (!EditorModified(rvNonscroll) && !EditorModified(rvScroll) && !BO_RV_MODIFIED) {
        LogMessage(QStringLiteral("SaveTopicHelpText will not save because BO_RV_MODIFIED=False"));
        endStep();
        return true;
    }
    LogMessage(QStringLiteral("--SaveTopicHelpText---------------------------------------------------"));
    // BO_RV_MODIFIED decides whether this saver writes. Changes known only to an editor end here
    // without the closing steps, and the editor stays marked as modified.
    if (!BO_RV_MODIFIED) {
        LogMessage(QStringLiteral("  BO_RV_MODIFIED = False, exiting early"));
        return true;
    }
    SaveGuard guard(*this, vtC);
    try {
        const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(vtC->FocusedNode());
        if (!rec) {
            LogMessage(QStringLiteral("Node data is nil, exiting..."));
            LogMessage(QStringLiteral("  Node data is nil = False, exiting early"));
            return true;
        }
        // The editors hold the loaded topic. When the focused node is a different one, storing
        // their text would overwrite that other topic's row.
        if (rec->TableID != I_V5_CURRENTLY_LOADED_TOPIC_ID) {
            LogMessage(QStringLiteral("  leaving, TableID=I_V5_CURRENTLY_LOADED_TOPIC_ID. ID=") +
                       QString::number(rec->TableID) + QStringLiteral(", Title=") + rec->Title);
            return true;
        }
        DataSet &ds = dm->dsT;
        if (!ds.Active() || ds.FieldByName(u"ID").AsInteger() != rec->TableID)
            if (!ds.Active() || !ds.Locate(QStringLiteral("ID"), rec->TableID)) {
                LogMessage(QStringLiteral("Danger"));
                return true;
            }
        // The stored text of this page could not be read, so the editor's content must not replace
        // it.
        if (BO_PAGE_UNREADABLE)
            return true;
        if (!noConfirm && !BO_SAVE_WITHOUT_ASKING && !BO_IMPORTING && !BO_ADDING_TOPIC && !BO_TOPIC_DELETED) {
            const int answer = AskToSavePage(QStringLiteral("IDS_TOPIC_CHANGED_SAVE_IT"), rec->Title);
            vtC->ClearLeftButtonDown();
            if (answer == mrNo)
                return true; // still modified: the next save asks again
            // BO_RV_MODIFIED need not be raised again as in SaveV5TopicHelpText, because this
            // saver clears it only in its closing steps.
            if (answer != mrYes) {
                BO_SAVE_CANCELLED = true;
                BO_TOPIC_LEAVE_OK = false;
                return false;
            }
        }
        guard.Begin();
        const int id = rec->TableID;
        // The key is the letter T followed by the ID, so topic 42 is passed as T42.
        PageEditorLink().UpdateImagesTable(QStringLiteral("T") + QString::number(id));
        SavePageRestorePoint(kxIni ? kxIni->CurrentProjectDataPath : QString(), RestorePointKind::Topic, id,
                             ds.FieldByName(u"RV").AsBytes(), ds.FieldByName(u"RVNonscroll").AsBytes());
        // Unlike SaveV5TopicHelpText this writes through dsT, and both regions are compressed into
        // local blobs, leaving the shared stream members alone.
        PostPageRow(ds, [&] {
            LogMessage(QStringLiteral("Saving Nonscroll"));
            WritePageRegion(rvNonscroll, ds.FieldByName(u"RVNonscroll"), false,
                            QStringLiteral("EXCEPTION SaveTopicHelpText - Nonscroll."), false);
            LogMessage(QStringLiteral("Saving Scroll"));
            WritePageRegion(rvScroll, ds.FieldByName(u"RV"), false, QStringLiteral("EXCEPTION SaveTopicHelpText - Scroll."),
                            false);
        });
        rvNonscroll->SetModified(false);
        rvScroll->SetModified(false);
        guard.End();
        endStep();
        return true;
    } catch (const std::exception &e) {
        guard.End();
        LogMessage(QStringLiteral("SaveTopicHelpText exception: ") + What(e));
        BO_TOPIC_LEAVE_OK = false;
        PageSaveFailed(QStringLiteral("SaveTopicHelpText"), e, TitleOf(dm ? &dm->dsT : nullptr, I_V5_CURRENTLY_LOADED_TOPIC_ID));
        return false;
    }
}

// ---- the popup of the focused popups node (through dm.dsP) --------------------------------

bool TfrmMain::SavePopupHelpText(bool noConfirm)
{
    // Counterpart of the topic's closing steps; the false passed to MultiUserClearModifyRequest
    // marks the popup case.
    const auto endStep = [this] {
        BO_RV_MODIFIED = false;
        statusEditConflict->hide();
        if (dm)
            dm->MultiUserClearModifyRequest(false);
    };
    if (!BO_FormLoaded || !dm)
        return true;
    // Only the scrolling editor is asked, since a popup has no nonscrolling region.
    if (!EditorModified(rvScroll) && !BO_RV_MODIFIED) {
        endStep();
        return true;
    }
    LogMessage(QStringLiteral("SavePopupHelpText"));
    SaveGuard guard(*this, vtP);
    try {
        const TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(vtP->FocusedNode());
        if (!rec) {
            SiMain().LogWarning(QStringLiteral("Node data is nil, exiting..."));
            return true;
        }
        DataSet &ds = dm->dsP;
        // Active is tested first, so no field is read from a closed data set, and Locate runs only
        // when the cursor is on another popup.
        if (!ds.Active() || (ds.FieldByName(u"ID").AsInteger() != rec->TableID && !ds.Locate(QStringLiteral("ID"), rec->TableID))) {
            SiMain().LogWarning(QStringLiteral("Danger"));
            return true;
        }
        // The editor must hold this popup: never store another page's text in its row.
        if (rec->TableID != I_CURRENT_POPUP_ID || BO_PAGE_UNREADABLE)
            return true;
        // Fewer exceptions than for topics: importing or adding a topic does not silence this
        // question.
        if (!noConfirm && !BO_SAVE_WITHOUT_ASKING) {
            const int answer = AskToSavePage(QStringLiteral("IDS_POPUP_CHANGED_SAVE_IT"), rec->Title);
            vtP->ClearLeftButtonDown();
            // As in SaveTopicHelpText, No leaves the page modified, so a later save asks again.
            if (answer == mrNo)
                return true;
            if (answer != mrYes) {
                BO_SAVE_CANCELLED = true;
                BO_POPUP_LEAVE_OK = false;
                return false;
            }
        }
        guard.Begin();
        SavePageRestorePoint(kxIni ? kxIni->CurrentProjectDataPath : QString(), RestorePointKind::Popup, rec->TableID,
                             ds.FieldByName(u"RV").AsBytes());
        PostPageRow(ds, [&] {
            LogMessage(QStringLiteral("Saving Scroll"));
            WritePageRegion(rvScroll, ds.FieldByName(u"RV"), true, QStringLiteral("EXCEPTION SavePopupHelpText - Scroll."),
                            true);
        });
        rvScroll->SetModified(false);
        guard.End();
        endStep();
        return true;
    } catch (const std::exception &e) {
        guard.End();
        BO_POPUP_LEAVE_OK = false;
        // The title is looked up by the ID of the popup in the editor; if dsP stands on another
        // row, the message goes out without a title.
        PageSaveFailed(QStringLiteral("SavePopupHelpText"), e, TitleOf(dm ? &dm->dsP : nullptr, I_CURRENT_POPUP_ID));
        return false;
    }
}

// Stores the given blobs, as they came from the row, as a restore point of that page. A standard
// exception is only logged: a missing restore point must not keep the author's text from being
// saved.
void TfrmMain::SavePageRestorePoint(const QString &dataPath, RestorePointKind kind, int id, const QByteArray &scrolling,
                                    const QByteArray &nonscrolling)
{
    if (I_RESTORE_POINT_COUNT <= 0)
        return;
    try {
        LogMessage(QStringLiteral("Saving Restore Point"));
        // RestorePointTicks, when set, replaces the system tick count as the source of the number.
        const uint32_t ticks = RestorePointTicks ? RestorePointTicks() : GetTickCount();
        // Within a batch of saves the batch syncs the files together; a save alone syncs its own.
        TRestorePointBatch *batch = TRestorePointBatch::Current();
        const RestorePointWrite w = WriteRestorePoint(RestorePointFolder(dataPath, kind, id), kind, I_RESTORE_POINT_COUNT,
                                                      ticks, scrolling, nonscrolling,
                                                      batch ? FileSync::Intermediate : FileSync::Kept);
        // The files were written with the lighter sync mode, so the batch must be told of them to
        // include them in its common sync.
        if (batch)
            batch->Written(w.Written);
        for (const QString &gone : w.Deleted)
            LogMessage(gone);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION Saving Restore Point: ") + What(e));
    }
}

// ---- Save All -----------------------------------------------------------------------------

void TfrmMain::btnSaveProjectClick() { btnSaveProjectClick(this); }

// The result of SaveAll is dropped here. Callers that must know whether everything was stored use
// SaveAll or SavedBeforeClosing.
void TfrmMain::btnSaveProjectClick(QObject *sender) { SaveAll(sender); }

void TfrmMain::actSaveExecute()
{
    // Save All reports what it could not store itself; what escapes it is said here, so that
    // a save that did not happen never passes for one that did.
    QString reason;
    try {
        // The form itself is passed as sender. It matches neither button in SaveAll, so the page
        // savers may ask before they write.
        btnSaveProjectClick(this);
        return;
    } catch (const std::exception &e) {
        reason = ReasonOf(e);
    } catch (...) {
        reason = QStringLiteral("an unexpected error");
    }
    LogMessage(QStringLiteral("actSaveExecute: ") + reason);
    MessageBox(LoadStrWExV(QStringLiteral("IDS_PAGE_NOT_SAVED"), reason,
                           QStringLiteral("This page could not be saved: %s. Your changes are still in the editor.")),
               LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
}

// Both conditions are needed: SaveAll can return true although a failure was told, because trouble
// with the project rows does not count as a cancelled save. Only a run without either lets the
// project close.
bool TfrmMain::SavedBeforeClosing()
{
    if (SaveAll(this) && LastSaveFailure.isEmpty())
        return true;
    LogMessage(QStringLiteral("The project stays open: ") +
               (LastSaveFailure.isEmpty() ? QStringLiteral("the save was cancelled") : LastSaveFailure));
    return false;
}

// Stores what is unsaved in a fixed order: the focused variable, the project rows, the open page
// with its properties, edits still open in other tables, then the translation. True means that
// nothing was left to save or that no step was cancelled or failed with an exception; false also
// answers a call made during another save.
bool TfrmMain::SaveAll(QObject *sender)
{
    // A save under way has stored nothing yet: the caller must not go on as if it had.
    if (BO_SAVING)
        return false;
    if (BO_SAVE_RUNNING) {
        LogMessage(QStringLiteral("We are already saving, please wait!"));
        return false;
    }
    if (!dm || !dm->db.Connected() || !BO_FormLoaded)
        return true;
    // The flag tells of this run only: a Cancel of long ago stops nothing that saves now.
    BO_SAVE_CANCELLED = false;
    LastSaveFailure.clear();
    BO_SAVE_RUNNING = true;
    // However this run ends (a return or any exception), the next save is not refused as
    // "already saving".
    struct RunningFlag {
        // A reference to the member, so the destructor resets the form's own flag on every way
        // out.
        bool &flag;
        ~RunningFlag() { flag = false; }
    } running{BO_SAVE_RUNNING};
    // A null sender matches neither button. Saving from the button itself skips the question for
    // topics and popups; the add button skips it for topics only.
    const bool saveButton = sender && sender == Control(QStringLiteral("btnSaveProject"));
    const bool addButton = sender && sender == Control(QStringLiteral("btnContentsAdd"));
    try {
        const bool pageModified = EditorModified(rvScroll) || EditorModified(rvNonscroll) || EditorModified(ActiveEditor);
        if (!Props.rvProperties.Modified() && !pageModified && !BO_RV_MODIFIED && !BO_TR_RV_MODIFIED &&
            !EditorModified(rvTrScroll) && !EditorModified(rvTrNonscroll) && !TranslationPages().HasUnsavedEdits()) {
            LogMessage(QStringLiteral("There are no changes to save, so exiting this method early."));
            BO_SAVE_RUNNING = false;
            return true;
        }
        // Done before the other steps so that the value still being edited on the variables page
        // is part of this save.
        if (pcMain->currentWidget() == tsTranslations && TranslationPages().VariablesPageShown())
            TranslationPages().StoreFocusedVariable();

        // The project row, and the translation's: only what this author changed, over what
        // other authors stored meanwhile. A failure there is told of its own and keeps
        // neither the page from being saved nor the window from closing.
        SaveProjectRows();

        // The open page. Edits in a writable editor count even when the change handler
        // did not see them, so that nothing typed is left unsaved.
        const auto writable = [](RichViewEdit *e) { return e && e->Modified() && !e->isReadOnly(); };
        // Any tab other than the popups one is treated as showing a topic.
        if (pcLeft->currentWidget() != tsP) {
            if (pageModified || BO_RV_MODIFIED) {
                // Changes in a read-only editor do not raise the flag, so they alone cause no
                // write of the page.
                if (writable(rvScroll) || writable(rvNonscroll))
                    BO_RV_MODIFIED = true;
                LogMessage(QStringLiteral("Saving Topic - ") +
                           (dm->qT.Active() ? dm->qT.FieldByName(u"Title").AsString() : QString()));
                // The properties follow only when the text saver returned true, which includes the
                // answer No; after Cancel or a failure they are left unsaved.
                if (SaveV5TopicHelpText(saveButton || addButton))
                    SaveV5TopicProperties();
                // The saver's guard has cleared the flag on ending, but this run is not over, so
                // another save must still be refused.
                BO_SAVE_RUNNING = true;
            }
        } else if (EditorModified(rvScroll) || EditorModified(ActiveEditor) || BO_RV_MODIFIED) {
            if (writable(rvScroll))
                BO_RV_MODIFIED = true;
            LogMessage(QStringLiteral("Saving Popup"));
            // The saver reads its row through dsP, so that has to match the current popup entry
            // first. If it cannot be matched, the popup is skipped and the run goes on.
            if (SynchPopupsWithCurrentPopupEntry()) {
                LogMessage(QStringLiteral("Saving Popup - ") + dm->dsP.FieldByName(u"Title").AsString());
                if (SavePopupHelpText(saveButton))
                    SavePopupProperties();
            } else {
                LogMessage(QStringLiteral("Could not save Popup as Synch failed, maybe we are closing?"));
            }
            BO_SAVE_RUNNING = true;
        }

        for (DataSet *d : {&dm->dsT, &dm->dsK, &dm->dsP, &dm->dsTasks})
            PostIfEditing(*d);

        if (!fldTrLanguage.isEmpty()) {
            LogMessage(QStringLiteral("007.1"));
            // The row is put into edit before the translation savers run, and the post at the end
            // of this block stores what they changed in it.
            if (dm->dsTr.Active() && !Editing(dm->dsTr))
                dm->dsTr.Edit();
            LogMessage(QStringLiteral("007.2"));
            LogMessage(QStringLiteral("007.3"));
            if (EditorModified(rvTrScroll) || EditorModified(rvTrNonscroll) || BO_TR_RV_MODIFIED) {
                // The visible translation tab decides which saver gets the text; without
                // pcTrContents it goes to the popup saver.
                if (pcTrContents && pcTrContents->currentWidget() == tsTrContents) {
                    LogMessage(QStringLiteral("007.4"));
                    SaveTrTopicHelpText(saveButton);
                } else {
                    SaveTrPopupHelpText(saveButton);
                }
            }
            TranslationPages().SaveChanges();
            PostIfEditing(dm->dsStrings);
            PostIfEditing(dm->dsTr);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnSaveProjectClick exception: ") + What(e));
        LogMessage(QStringLiteral("Rolled Back Transaction"));
        // What could not be stored must not look stored: Exit stays open.
        BO_SAVE_CANCELLED = true;
        BO_SAVE_RUNNING = false;
        TellSaveFailure(LoadStrWExV(QStringLiteral("IDS_PAGE_NOT_SAVED"), ReasonOf(e),
                                    QStringLiteral("This page could not be saved: %s. Your changes are still in the editor.")));
        return false;
    }
    BO_SAVE_RUNNING = false;
    // The page savers catch their own errors and only set BO_SAVE_CANCELLED, so reaching this
    // point does not prove success; the flag does.
    return !BO_SAVE_CANCELLED;
}

} // namespace qv
