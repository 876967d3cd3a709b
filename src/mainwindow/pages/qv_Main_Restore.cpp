// "Restore to an earlier point": lists the open page's restore points in the restore-point
// dialog and puts the chosen text into the editors as an unsaved change.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_RestorePoints.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_RestorePoint.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>

namespace qv {

// The tab shown in pcLeft decides whether a topic or a popup is meant. The method then finds that
// page's row, derives the restore folder from its ID and leaves the rest to RunRestorePointDialog.
// Nothing goes to the database here: the restored text lives in the editors until a save stores
// it.
void TfrmMain::mnuPopRestoretoanearlierPointClick()
{
    try {
        RichViewEdit *editor = ActiveEditor ? ActiveEditor : rvScroll;
        if (editor->isReadOnly()) {
            const QString text = BO_PAGE_REFERENCED
                                     ? LoadStrWDef(QStringLiteral("IDS_REFERENCED_MSG"), QStringLiteral("This page is Referenced (Read Only)"))
                                     : LoadStrWDef(QStringLiteral("IDS_PAGE_LOCKED"),
                                                   QStringLiteral("This page is currently locked to prevent further editing. You "
                                                                  "can un-lock it from the Properties tab below the editor."));
            MessageBox(text, LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
            return;
        }
        // SaveGuard holds BO_SAVING while a saver reads these same editors, so their text must not
        // be swapped then.
        if (BO_SAVING || !dm)
            return;
        // SavePageRestorePoint tests the same count, so at zero or below no new points are written
        // either.
        if (I_RESTORE_POINT_COUNT <= 0) {
            MessageBox(QStringLiteral("You do not have any Restore Points set. Please select \"Project | Project Settings\" "
                                      "and set the number of Restore Points to track."),
                       QStringLiteral("Quorvane"));
            return;
        }
        const bool popup = pcLeft->currentWidget() == tsP;
        const QString dataPath = kxIni ? kxIni->CurrentProjectDataPath : QString();
        QString folder, title;
        if (popup) {
            const TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(vtP->FocusedNode());
            if (!rec) {
                SiMain().LogWarning(QStringLiteral("Node data is nil, exiting..."));
                return;
            }
            // Locate runs only when dsP stands on another row. Past this check the current row is
            // the focused node's popup, which the folder and title below rely on.
            if (dm->dsP.FieldByName(u"ID").AsInteger() != rec->TableID && !dm->dsP.Locate(QStringLiteral("ID"), rec->TableID)) {
                SiMain().LogWarning(QStringLiteral("Danger"));
                return;
            }
            folder = RestorePointFolder(dataPath, RestorePointKind::Popup, dm->dsP.FieldByName(u"ID").AsInteger());
            title = dm->dsP.FieldByName(u"Title").AsString();
        } else {
            const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(vtC->FocusedNode());
            if (!rec) {
                SiMain().LogWarning(QStringLiteral("Node data is nil, exiting..."));
                return;
            }
            // For the loaded topic dsT is not searched at all; the folder and title are read from
            // qT further down.
            if (rec->TableID != I_V5_CURRENTLY_LOADED_TOPIC_ID && !dm->dsT.Locate(QStringLiteral("ID"), rec->TableID)) {
                SiMain().LogWarning(QStringLiteral("Coluld not locate table id: ") + QString::number(rec->TableID));
                LogMessage(QStringLiteral("  leaving, TableID=I_V5_CURRENTLY_LOADED_TOPIC_ID. ID=") +
                           QString::number(rec->TableID) + QStringLiteral(", Title=") + rec->Title);
                return;
            }
            if (!dm->qT.Active())
                return;
            folder = RestorePointFolder(dataPath, RestorePointKind::Topic, dm->qT.FieldByName(u"ID").AsInteger());
            title = dm->qT.FieldByName(u"Title").AsString();
        }

        // False covers both an empty folder and a dismissed dialog; the editors are then unchanged
        // and must not be marked modified.
        if (!RunRestorePointDialog(folder, popup, title, I_RESTORE_POINT_COUNT, rvNonscroll, rvScroll))
            return;
        // Stored with the next save, which keeps a restore point of the text it replaces.
        rvScroll->SetModified(true);
        // SaveV5TopicHelpText looks at this flag alone, so the editors' own modified state would
        // not be enough to make it write.
        BO_RV_MODIFIED = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("munPopRestoretoanearlierPointClick exception: ") + QString::fromUtf8(e.what()));
        LogMessage(QStringLiteral("* EXCEPT munPopRestoretoanearlierPointClick: ") + QString::fromUtf8(e.what()));
    }
}

// Returns true only after the author accepted a point and the text was replaced. The dialog works
// on copies passed as RVF, so the given editors change only past the mrOk test. For a popup the
// nonscroll editor is neither read nor written. The caller has already made sure that count is
// above zero.
bool TfrmMain::RunRestorePointDialog(const QString &folder, bool popup, const QString &title, int count,
                                     RichViewEdit *nonscroll, RichViewEdit *scroll)
{
    TfrmRestorePoint dlg(this);
    dlg.ImagesFolder = PageImagesFolder();
    dlg.listRP->clear();
    QDir().mkpath(folder);
    const QFileInfoList files = ListRestorePoints(folder, popup ? RestorePointKind::Popup : RestorePointKind::Topic);
    if (files.isEmpty()) {
        const QString kind = popup ? LoadStrWDef(QStringLiteral("IDS_POPUP"), QStringLiteral("Popup"))
                                   : LoadStrWDef(QStringLiteral("IDS_TOPIC"), QStringLiteral("Topic"));
        MessageBox(LoadStrWExV(QStringLiteral("IDS_NO_RESTORE_POINTS"), kind,
                               QStringLiteral("There are no Restore Points for this %s. The next time you save changes "
                                              "to this topic a Restore Point will be created.")),
                   QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // A lowered count leaves older points on disk; only the newest count are offered.
    const int shown = std::min<int>(int(files.size()), count);
    // With 7 files and a count of 5, shown is 5 and rows 0 to 4 are added; with 3 files all 3 are.
    // Files gets the same slice, so row i and entry i are the same point.
    for (int i = 0; i < shown; ++i)
        dlg.listRP->addItem(QLocale().toString(files.at(i).lastModified(), QLocale::ShortFormat));
    dlg.Files = files.mid(0, shown);
    // A popup has only the scrolling region, so the nonscrolling pane and its splitter handle are
    // taken out of view.
    if (popup) {
        dlg.rvNonscroll->hide();
        dlg.splitCurrent->setHandleWidth(0);
        dlg.labCurrent->setText(LoadStrWDef(QStringLiteral("IDS_YOUR_POPUP_CURRENTLY"), QStringLiteral("Your Popup as it currently is.")));
        dlg.setWindowTitle(LoadStrWExV(QStringLiteral("IDS_RESTORE_POINTS_FOR_POPUP"), title,
                                       QStringLiteral("Restore Points for Popup: \"%s\"")));
    } else {
        dlg.setWindowTitle(LoadStrWExV(QStringLiteral("IDS_RESTORE_POINTS_FOR_TOPIC"), title,
                                       QStringLiteral("Restore Points for Topic: \"%s\"")));
        dlg.labCurrent->setText(LoadStrWDef(QStringLiteral("IDS_YOUR_TOPIC_CURRENTLY"), QStringLiteral("Your Topic as it currently is.")));
        dlg.rvNonscroll->LoadRVF(nonscroll->SaveRVF());
    }
    dlg.rvScroll->LoadRVF(scroll->SaveRVF());
    dlg.Folder = folder;
    dlg.listRP->setCurrentRow(0);
    // Selecting a row in code is not a mouse click to Qt, so the handler is called by hand for the
    // first point, after Files, Folder and the current text have been set.
    dlg.listRPClick();
    if (ShowModal(dlg) != mrOk)
        return false;
    if (!popup) {
        // The preview's content becomes the restored text. An empty preview still clears the
        // editor, but no RVF is loaded into it.
        const QByteArray rvf = dlg.rvPreviewNonScroll->SaveRVF();
        nonscroll->Clear();
        if (!dlg.rvPreviewNonScroll->IsEmptyDocument())
            nonscroll->LoadRVF(rvf);
        nonscroll->SetModified(true);
    }
    const QByteArray rvf = dlg.rvPreviewScroll->SaveRVF();
    scroll->Clear();
    if (!dlg.rvPreviewScroll->IsEmptyDocument())
        scroll->LoadRVF(rvf);
    // Set last, so that the editor counts as modified whatever Clear and LoadRVF did to the flag.
    scroll->SetModified(true);
    return true;
}

} // namespace qv
