// Saving the translated page open in the translation editors: the translated regions, the
// translation page properties with the time of the save, and the original when its cascade
// lock lets the author edit it. A save that cannot be stored keeps the page modified.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "pages/qv_RestorePoints.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QDateTime>
#include <QTabWidget>

namespace qv {

namespace {

// Stores the open translated page, topic or popup, in its dataset row. Each saver first checks
// that a page is loaded and something changed, then packs its field writes into a function and
// hands it to SaveTranslatedPage. That method finds the row, asks the user, takes the restore
// point and runs the function inside an edit of the dataset. A result of false means the save was
// cancelled or failed, so the page still holds unsaved text.
bool Modified(const RichViewEdit *e) { return e && e->Modified(); }

QString TrDataPath()
{
    QString p = kxIni ? kxIni->CurrentTrProjectDataPath : QString();
    // "C:/Help" becomes "C:/Help/". An empty path stays empty, as adding a slash would turn it
    // into the root directory.
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

} // namespace

bool TfrmMain::SaveTrTopicHelpText(bool noConfirm)
{
    if (!dm || !dm->dsTrT.Active() || !BO_FormLoaded || !TranslationPages().TranslatedPageLoaded())
        return true;
    // The general flag and the four editors are all consulted, since a change in one region is
    // enough to need a save.
    if (!BO_TR_RV_MODIFIED && !Modified(rvTrScroll) && !Modified(rvTrNonscroll) && !Modified(rvTrOriginalNonscroll) &&
        !Modified(rvTrOriginal))
        return true;
    LogMessage(QStringLiteral("SaveTrTopicHelpText"));
    DataSet &ds = dm->dsTrT;
    // Captures by reference, so it may only run before this method returns; SaveTranslatedPage
    // calls it directly.
    const auto write = [&] {
        // A document that could not be read when the page loaded keeps its stored blob.
        const auto readable = [this](const QString &field) { return !TranslationPages().DocumentUnreadable(field); };
        LogMessage(QStringLiteral("Saving Tr Nonscroll"));
        if (readable(QStringLiteral("RVNonscrollTranslation")))
            WritePageRegion(rvTrNonscroll, ds.FieldByName(u"RVNonscrollTranslation"), false,
                            QStringLiteral("EXCEPTION SaveTrTopicHelpText - Nonscroll."), true);
        LogMessage(QStringLiteral("Saving Tr Scroll"));
        if (readable(QStringLiteral("RVTranslation")))
            WritePageRegion(rvTrScroll, ds.FieldByName(u"RVTranslation"), false,
                            QStringLiteral("EXCEPTION SaveTrTopicHelpText - Scroll."), true);
        // The time is set before the properties are turned into text below, so that it is stored
        // in the same post as the page it describes.
        Props.SetTranslationPageProperty(tg::LastSaved, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        LogMessage(QStringLiteral("Saving Translation Page Properties"));
        // Memo text: every character as typed, one property a line.
        ds.FieldByName(u"TranslationProperties").SetAsString(TranslationPropertyText(Props.rvTranslationPageProperties));
        // Asked once, so the writes and the clearing of the marks further down rest on the same
        // answer.
        const bool original = TranslationPages().OriginalOpenForEditing();
        // The original is written only when it was changed, unlike the translated regions, which
        // are written on each save.
        if (original && Modified(rvTrOriginalNonscroll) && readable(QStringLiteral("RVNonscrollOriginal"))) {
            LogMessage(QStringLiteral("Saving rvTrOriginalNonscroll"));
            WritePageRegion(rvTrOriginalNonscroll, ds.FieldByName(u"RVNonscrollOriginal"), true,
                            QStringLiteral("EXCEPTION SaveTrTopicHelpText - Nonscroll."), true);
        }
        if (original && Modified(rvTrOriginal) && readable(QStringLiteral("RVOriginal"))) {
            LogMessage(QStringLiteral("Saving rvTrOriginal"));
            WritePageRegion(rvTrOriginal, ds.FieldByName(u"RVOriginal"), true,
                            QStringLiteral("EXCEPTION SaveTrTopicHelpText - Scroll."), true);
        }
        // The marks are cleared only after the post. If a write or the post throws, the editors
        // still count as modified.
        ds.Post();
        for (RichViewEdit *e : {rvTrNonscroll, rvTrScroll})
            e->SetModified(false);
        if (original)
            for (RichViewEdit *e : {rvTrOriginalNonscroll, rvTrOriginal})
                e->SetModified(false);
        Props.rvTranslationPageProperties.SetModified(false);
        LogMessage(QStringLiteral("saved tr date=") + Props.GetTranslationPageProperty(tg::LastSaved));
    };
    // The focused entry must come from the tree the user is working in, which is the navigation
    // list or the contents.
    return SaveTranslatedPage(false, noConfirm, TranslationPages().NavigationListShown() ? vtTrT : vtTrC, ds, write);
}

bool TfrmMain::SaveTrPopupHelpText(bool noConfirm)
{
    // The tab is tested as well, because rvTrScroll serves both topics and popups and its text
    // must not go into a popup row while topics are shown.
    if (!dm || pcTrContents->currentWidget() != tsTrPopups || !dm->db.Connected() || !dm->dsTrP.Active() ||
        !TranslationPages().TranslatedPageLoaded() || vtTrP->TotalCount() == 0)
        return true;
    if (!BO_TR_RV_MODIFIED && !Modified(rvTrScroll) && !Modified(rvTrOriginal))
        return true;
    LogMessage(QStringLiteral("SaveTrPopupHelpText"));
    DataSet &ds = dm->dsTrP;
    const auto write = [&] {
        LogMessage(QStringLiteral("Saving Tr Scroll"));
        if (!TranslationPages().DocumentUnreadable(QStringLiteral("RVTranslation")))
            WritePageRegion(rvTrScroll, ds.FieldByName(u"RVTranslation"), true,
                            QStringLiteral("EXCEPTION SaveTrPopupHelpText - Scroll."), true);
        // Combines permission, change and readability, so the original's mark is cleared only if
        // it was really written.
        const bool original = TranslationPages().OriginalOpenForEditing() && Modified(rvTrOriginal) &&
                              !TranslationPages().DocumentUnreadable(QStringLiteral("RVOriginal"));
        if (original) {
            LogMessage(QStringLiteral("Saving rvTrOriginal"));
            WritePageRegion(rvTrOriginal, ds.FieldByName(u"RVOriginal"), true,
                            QStringLiteral("EXCEPTION SaveTrPopupHelpText - Scroll."), true);
        }
        ds.Post();
        rvTrScroll->SetModified(false);
        if (original)
            rvTrOriginal->SetModified(false);
    };
    return SaveTranslatedPage(true, noConfirm, vtTrP, ds, write);
}

// What the two savers share: the row of the focused entry, the question, the restore point
// of the stored text, the busy state around the write, and a failed write that keeps the
// page modified.
bool TfrmMain::SaveTranslatedPage(bool popup, bool noConfirm, VirtualTree *tree, DataSet &ds,
                                  const std::function<void()> &write)
{
    const QString routine = popup ? QStringLiteral("SaveTrPopupHelpText") : QStringLiteral("SaveTrTopicHelpText");
    const RestorePointKind kind = popup ? RestorePointKind::Popup : RestorePointKind::Topic;
    bool began = false;
    std::unique_ptr<BusyCursor> busy;
    // Undoes the busy state on success and on failure. It does nothing before that state has
    // begun, and a second call has no effect.
    const auto end = [&] {
        if (!began)
            return;
        began = false;
        tree->setEnabled(true);
        BO_SAVING = false;
        busy.reset();
    };
    try {
        const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(tree->FocusedNode());
        if (!rec)
            throw Exception(popup ? QStringLiteral("no focused translated popup") : QStringLiteral("no focused translated topic"));
        // The dataset may stand on another row than the focused entry. It is moved only if needed,
        // and the ID is compared again afterwards, so a failed search cannot put this text into
        // another page's row.
        if (ds.FieldByName(u"ID").AsInteger() != rec->TableID)
            ds.Locate(QStringLiteral("ID"), rec->TableID);
        if (ds.FieldByName(u"ID").AsInteger() != rec->TableID) {
            SiMain().LogWarning(QStringLiteral("Danger"));
            return true;
        }
        if (!noConfirm && !BO_SAVE_WITHOUT_ASKING) {
            const int answer = AskToSavePage(popup ? QStringLiteral("IDS_POPUP_CHANGED_SAVE_IT")
                                                   : QStringLiteral("IDS_TOPIC_CHANGED_SAVE_IT"),
                                             rec->Title);
            if (answer == mrNo)
                return true;
            // Any answer but Yes or No, such as closing the question, cancels: the flag records it
            // and false is returned.
            if (answer != mrYes) {
                TranslationPages().ClearSaveBeforeLeave(popup);
                BO_SAVE_CANCELLED = true;
                return false;
            }
        }
        // The row was chosen from the focused entry, so the tree is disabled until the write is
        // over.
        tree->setEnabled(false);
        BO_SAVING = true;
        busy = std::make_unique<BusyCursor>();
        // Set before the restore point is taken, so that an exception there also gives the tree
        // back. The restore point must precede the write, while the fields still hold the stored
        // text.
        began = true;
        // A popup has no non-scrolling region.
        SavePageRestorePoint(TrDataPath(), kind, rec->TableID, ds.FieldByName(u"RVTranslation").AsBytes(),
                             popup ? QByteArray() : ds.FieldByName(u"RVNonscrollTranslation").AsBytes());
        try {
            if (!Editing(ds))
                ds.Edit();
            write();
        } catch (...) {
            // Drops the half-filled edit so that it cannot be posted later, then passes the
            // exception on to the handler below.
            if (ds.Active() && Editing(ds))
                ds.Cancel();
            throw;
        }
        end();
        // Reached only when the write went through; the failure path sets the flag to true
        // instead.
        BO_TR_RV_MODIFIED = false;
        return true;
    } catch (const std::exception &e) {
        end();
        // PageSaveFailed is shared with the main editors, so their flag is kept across the call
        // and put back.
        const bool pageModified = BO_RV_MODIFIED; // the main editors' page is another one
        PageSaveFailed(routine, e);
        BO_RV_MODIFIED = pageModified;
        BO_TR_RV_MODIFIED = true;
        return false;
    }
}

} // namespace qv
