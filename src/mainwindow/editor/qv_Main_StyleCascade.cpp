// The style cascade after the style gallery: page styles equal to the old form of a changed
// master style take its new form, in the open page and, when the author agrees, in every
// stored topic and popup, after an optional backup and with optional restore points.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "editor/qv_MasterStyles.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_StylesCascadeChanges.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace qv {

namespace {

// Rewrites the styles of a sheet that equal the old form of a changed master; true when one
// changed.
bool ApplyChangesToSheet(RVStyle &sheet, const RVStyle &oldMaster, const QStringList &changes,
                         const QHash<QString, TStyleRow> &rows, bool log)
{
    // A changed master style is known by its StyleID as text, and the old master's styles carry
    // that text as StyleName. For each id the old form is taken from oldMaster, an equal style is
    // looked up in the sheet, and the new row is written over it. The sheet is changed in place,
    // and its styles keep their positions, so text that refers to them by index needs no change.
    bool changed = false;
    for (const QString &id : changes) {
        if (log)
            LogMessage(QStringLiteral("StyleID: ") + id + QStringLiteral(" has changed"));
        // A missing row is reported further down, and only if the old master has a style of this
        // id. Otherwise there would be nothing to change anyway.
        const auto row = rows.constFind(id);
        for (const RVTextStyle &t : oldMaster.TextStyles) {
            if (t.StyleName != id)
                continue;
            if (row == rows.constEnd()) {
                SiMain().LogWarning(QStringLiteral("Could not find the TextStyle that needs changing"));
                continue;
            }
            // The search is by the old form, not by the id. A style that no longer equals the old
            // master gives an index below 0 and keeps its own look, so formatting the author set
            // apart on a page survives the cascade.
            const int p = TovinsFindSuchTextStyle(sheet, t);
            if (p < 0)
                continue;
            ApplyRowToTextStyle(*row, sheet.TextStyles[p]);
            changed = true;
            if (log)
                LogMessage(QStringLiteral("Old Font=") + t.FontName + QStringLiteral(", New font=") +
                           row->FontName.value_or(QString()));
        }
        for (const RVParaStyle &t : oldMaster.ParaStyles) {
            if (t.StyleName != id)
                continue;
            if (row == rows.constEnd()) {
                SiMain().LogWarning(QStringLiteral("Could not find the ParaStyle that needs changing"));
                continue;
            }
            const int p = TovinsFindSuchParaStyle(sheet, t);
            if (p < 0)
                continue;
            // Ties the page's paragraph style to the master by id, the same key the loop compares
            // above.
            sheet.ParaStyles[p].StyleName = id;
            ApplyRowToParaStyle(*row, sheet.ParaStyles[p]);
            changed = true;
        }
    }
    return changed;
}

} // namespace

// Reads the rows of the styles dataset (qv_Main_Styles.cpp).
std::vector<TStyleRow> StyleRowsOf(DataSet &ds);

namespace {
// The rows of the changed styles by StyleID.
QHash<QString, TStyleRow> ChangedRows(const QStringList &ids)
{
    // Keys are decimal text, so StyleID 42 is found under "42", as in the change list. An id
    // without a row in the dataset is simply absent, and ApplyChangesToSheet then warns and leaves
    // that style alone. Without the data module the map is empty.
    QHash<QString, TStyleRow> rows;
    if (!dm)
        return rows;
    for (const TStyleRow &r : StyleRowsOf(dm->dsStyles))
        if (ids.contains(QString::number(r.StyleID)))
            rows.insert(QString::number(r.StyleID), r);
    return rows;
}
} // namespace

// Restyles one open editor rather than a stored page. Nothing is written to the database here; the
// editor is only marked as modified. RunStyleCascade calls it once for each region of the open
// page.
void TfrmMain::ApplyStyleChangesForCurrentPage(RichViewEdit &editor)
{
    try {
        if (SL_CHANGES_STYLES.isEmpty()) {
            LogMessage(QStringLiteral("Exiting --- SL_CHANGES_STYLES.Count = 0"));
            return;
        }
        LogMessage(QStringLiteral("Total Styles that need updating") + QString::number(SL_CHANGES_STYLES.size()));
        ApplyChangesToSheet(editor.Style(), rvsOldMaster, SL_CHANGES_STYLES, ChangedRows(SL_CHANGES_STYLES), true);
        // The sheet was changed behind the editor's back, and new fonts or spacing alter line
        // breaks and heights, so the layout must be computed again.
        editor.Format();
        editor.SetModified(true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ApplyStyleChangesForCurrentPage exception: ") + What(e));
    }
}

namespace {
// The rows of the cascade, kept for the run over every stored page.
QHash<QString, TStyleRow> g_cascadeRows;
// A flag of its own, because an empty map can be a genuine result and must not be mistaken for
// rows not yet read.
bool g_cascadeRowsValid = false;
} // namespace

// Applies the style changes to one stored page; kind 1 is a topic, any other value a popup. During
// a cascade the rows read at its start are used, otherwise they are read for this call.
void TfrmMain::LoadTopicHidden(int kind, int id)
{
    const QHash<QString, TStyleRow> rows = g_cascadeRowsValid ? g_cascadeRows : ChangedRows(SL_CHANGES_STYLES);
    // The rows are captured by reference, which holds because the operation runs before this call
    // returns. An operation that is stored for later would need its own copy.
    LoadTopicHidden(kind, id, [this, &rows](TPageRegions &r) {
        TPageChange change;
        if (r.Header) {
            ApplyChangesToSheet(r.Header->Style(), rvsOldMaster, SL_CHANGES_STYLES, rows, false);
            // Set for every region that is present, whether or not a style matched, so the region
            // is packed and written back in either case. A popup has no header and reports only
            // its main region.
            change.Header = true;
        }
        if (r.Main) {
            ApplyChangesToSheet(r.Main->Style(), rvsOldMaster, SL_CHANGES_STYLES, rows, false);
            change.Main = true;
        }
        return change;
    });
}

namespace {
// Where a page's row and its restore points live: the project's tables or the current
// translation's.
struct THiddenPageSource {
    const char *Routine;       // the log name of the routine
    DataSet *Topics, *Popups;
    const char16_t *MainField, *HeaderField;
    QString DataPath;          // ends with a separator
};

// Common path for project and translation pages: find the row, keep a restore point, unpack the
// regions, let the operation change them, and write back what it reports as changed. Errors end in
// the log and are not passed on, so a run over many pages continues after one that fails.
void LoadPageHidden(TfrmMain &f, const THiddenPageSource &src, int kind, int id, const TPageOperation &operation)
{
    const QString routine = QLatin1String(src.Routine);
    LogMessage(routine + QStringLiteral(": ") + QString::number(id));
    const bool topic = kind == 1;
    DataSet &ds = topic ? *src.Topics : *src.Popups;
    try {
        if (!ds.Active())
            ds.Open();
        // Leaves the dataset standing on the page's row. Every field read and written below means
        // that row, so nothing in between may move the dataset.
        if (!ds.Locate(QStringLiteral("ID"), id)) {
            LogMessage(routine + QStringLiteral(" - could not find ID"));
            return;
        }
        const QString context = ds.FieldByName(u"ContextString").AsString();
        // Null when no progress window is open, as when a single page is processed outside a
        // longer run.
        if (frmProgress) {
            frmProgress->labStatus->setText(context + QStringLiteral("..."));
            frmProgress->repaint();
        }
        LogMessage(QStringLiteral("ContextString=") + context);
        ProcessMessages();

        const RestorePointKind rk = topic ? RestorePointKind::Topic : RestorePointKind::Popup;
        const QString folder = RestorePointFolder(src.DataPath, rk, id);
        // Made even if no restore point follows. A folder that cannot be created ends the work on
        // this page before its row is touched.
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("The folder could not be created: ") + folder);
        const QByteArray scroll = ds.FieldByName(src.MainField).AsBytes();
        // Popups have no header field, so their header bytes stay empty and no header is unpacked
        // below.
        const QByteArray nonscroll = topic ? ds.FieldByName(src.HeaderField).AsBytes() : QByteArray();
        // Needs both the author's tick and a count above 0; a count of 0 turns restore points off.
        // The point holds the bytes as stored, so it must be written before the operation and the
        // update.
        if (f.CascadeRestorePoints && f.I_RESTORE_POINT_COUNT > 0) {
            LogMessage(QStringLiteral("Saving Restore Point"));
            // The page store's writer: a stamp already taken never overwrites an older point.
            const uint32_t ticks = f.RestorePointTicks ? f.RestorePointTicks() : GetTickCount();
            // The stamp comes from RestorePointTicks when that is set, otherwise from the system's
            // tick count.
            const RestorePointWrite w = WriteRestorePoint(folder, rk, f.I_RESTORE_POINT_COUNT, ticks, scroll, nonscroll);
            LogMessage(QStringLiteral("New file name = ") + w.Stamp + QStringLiteral(".qvr"));
        }
        // Both regions are read and changed before anything is written, so a page is changed
        // whole or not at all.
        std::optional<RVDocument> header = topic ? ReadStoredRegion(nonscroll) : std::nullopt;
        std::optional<RVDocument> body = ReadStoredRegion(scroll);
        if (header)
            LogMessage(QStringLiteral("NonScroll size = ") + QString::number(header->ItemCount()));
        if (body)
            LogMessage(QStringLiteral("Scroll size = ") + QString::number(body->ItemCount()));
        // The regions only lend pointers to the two local documents, null for a region that is not
        // there. An operation has to test each pointer and must not keep it after it returns.
        TPageRegions regions{header ? &*header : nullptr, body ? &*body : nullptr};
        const TPageChange change = operation(regions);
        // Leaves before Edit, so an untouched page keeps its row and its modification time. A
        // restore point may already have been written by then.
        if (!change.Header && !change.Main)
            return;
        ds.Edit();
        // A region is written only if it was reported as changed and really exists, so a flag set
        // for an absent region cannot empty the field.
        if (change.Header && header)
            ds.FieldByName(src.HeaderField).SetAsBytes(PackRegion(*header));
        if (change.Main && body) {
            ds.FieldByName(src.MainField).SetAsBytes(PackRegion(*body));
            // The time moves only with the main region; a change to the header alone leaves it as
            // it was.
            ds.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
        }
        ds.Post();
    } catch (const std::exception &e) {
        SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
        try {
            // An error before Edit or after a completed Post leaves nothing to take back. An edit
            // still open is cancelled, so that half-set fields are not carried into the next
            // page's Locate.
            if (ds.State() == DataSetState::Edit)
                ds.Cancel();
        } catch (const std::exception &cleanup) {
            // The page's own error is logged above; this is only the tidying after it.
            LogErrorLine(routine + QStringLiteral(" cleanup"), What(cleanup));
        }
    }
}
} // namespace

// The general form for project pages: any operation can be run on a page, the style change above
// being one. The header field is used for topics only.
void TfrmMain::LoadTopicHidden(int kind, int id, const TPageOperation &operation)
{
    if (!dm)
        return;
    LoadPageHidden(*this, {"LoadTopicHidden", &dm->dsT, &dm->dsP, u"RV", u"RVNonscroll",
                           kxIni ? IncludeTrailingSlash(kxIni->CurrentProjectDataPath) : QString()},
                   kind, id, operation);
}

// The same for the current translation, with its own tables, fields and data path. Only the source
// differs, so a change to the page handling belongs in LoadPageHidden.
void TfrmMain::LoadranslationTopicHidden(int kind, int id, const TPageOperation &operation)
{
    if (!dm)
        return;
    LoadPageHidden(*this, {"LoadranslationTopicHidden", &dm->dsTrT, &dm->dsTrP, u"RVTranslation",
                           u"RVNonscrollTranslation",
                           kxIni ? IncludeTrailingSlash(kxIni->CurrentTrProjectDataPath) : QString()},
                   kind, id, operation);
}

// Runs after the gallery changed styles (the gallery command's step 3).
void RunStyleCascade(TfrmMain &f)
{
    f.BuildMasterStyles();
    TfrmStylesCascadeChanges dialog(&f);
    TfrmProgress progress(&f);
    TfrmProgress *previous = frmProgress;
    frmProgress = &progress;
    // Declared after the progress window and therefore destroyed before it: frmProgress points to
    // the previous window again before this one is gone, on every way out including an exception.
    // It also drops the cached rows, so the next run reads the styles anew.
    struct Restore {
        TfrmProgress *p;
        ~Restore()
        {
            frmProgress = p;
            g_cascadeRowsValid = false;
            g_cascadeRows.clear();
        }
    } restore{previous};
    const QString ini = kxIni ? kxIni->IniFile : QString();
    const QString prefs = QStringLiteral("Preferences");
    // Both boxes start ticked when nothing has been stored yet; only a stored value other than 1
    // clears them. The choices are written back after OK, so Cancel leaves the old ones.
    dialog.xbxBackup->setChecked(ReadIniInteger(ini, prefs, QStringLiteral("CascadeStyleChangesBackupFirst"), 1) == 1);
    dialog.xbxRestorePoints->setChecked(ReadIniInteger(ini, prefs, QStringLiteral("CascadeStyleChangesRestorePoints"), 1) == 1);
    dialog.OnHelp = [&f](int context) { f.ShowProgramHelp(context); };
    dialog.lblChanges->setText(LoadStrWDef(QStringLiteral("IDS_CHANGES_TO_STYLES"), QStringLiteral("You have made changes to %s Styles."))
                                   .replace(QStringLiteral("%s"), QString::number(f.SL_CHANGES_STYLES.size())));
    if (ShowModal(dialog) == mrOk) {
        WriteIniInteger(ini, prefs, QStringLiteral("CascadeStyleChangesBackupFirst"), dialog.xbxBackup->isChecked() ? 1 : 0);
        WriteIniInteger(ini, prefs, QStringLiteral("CascadeStyleChangesRestorePoints"),
                        dialog.xbxRestorePoints->isChecked() ? 1 : 0);
        // LoadPageHidden reads this flag for each page, so it has to be set before the loops
        // start.
        f.CascadeRestorePoints = dialog.xbxRestorePoints->isChecked();
        // The loops below have no point at which they ask about a cancel, so the button would
        // promise something that does not happen.
        progress.btnCancelCompile->hide();
        progress.SetTitle(LoadStrWDef(QStringLiteral("IDS_CASCADING_STYLE_CHANGES"), QStringLiteral("Cascading Style Changes")));
        progress.labStatus->clear();
        progress.show();
        if (dialog.xbxBackup->isChecked()) {
            progress.labStatus->setText(QStringLiteral("Backing up Project..."));
            progress.repaint();
            try {
                f.BackupProjectNow(QString());
            } catch (const std::exception &e) {
                // No page changes without the backup the author asked for.
                SiMain().LogError(QStringLiteral("RunStyleCascade backup exception: ") + What(e));
                progress.hide();
                MessageBox(QStringLiteral("The backup of your Project could not be made:\n") + What(e) +
                               QStringLiteral("\n\nNo page has been changed. The style changes have not been cascaded."),
                           LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
                f.LoadMasterStylesForCurrentPage();
                f.RvScrollCurTextStyleChanged();
                return;
            }
        }
        progress.repaint();
        ProcessMessages();
        // Both regions are restyled before the stored pages, and the page is then marked as
        // changed so that its new form gets saved.
        f.ApplyStyleChangesForCurrentPage(*f.rvNonscroll);
        f.ApplyStyleChangesForCurrentPage(*f.rvScroll);
        f.BO_RV_MODIFIED = true;

        // The open page is restyled in the editors; its stored form follows when it is saved.
        int openTopic = 0, openPopup = 0;
        // Finds the page to leave out of the stored run. Topics and popups are numbered in
        // separate tables, hence two variables: with topic 12 open, openPopup stays 0 and popup 12
        // is still restyled.
        if (f.pcLeft->currentWidget() == f.tsP) {
            openPopup = f.TableIDOf(f.vtP, f.vtP->FocusedNode());
            if (openPopup == 0)
                openPopup = f.CurrentPopupID;
        } else {
            // The focused node of whichever topic tree is showing decides. If it gives 0, the last
            // loaded topic is used instead.
            openTopic = f.NavigationViewShown() ? f.TableIDOf(f.vtNav, f.vtNav->FocusedNode())
                                                : f.TableIDOf(f.vtC, f.vtC->FocusedNode());
            if (openTopic == 0)
                openTopic = f.CurrentTopicID;
        }
        // Without an open page the cascade still covers every stored page.
        if (openTopic <= 0 && openPopup <= 0)
            LogMessage(QStringLiteral("Style cascade: no open page was found; every stored page is restyled"));
        // The stored pages as they are now: another author may have added or changed some.
        for (DataSet *ds : {&dm->dsT, &dm->dsP})
            ds->Active() ? ds->Requery() : ds->Open();
        g_cascadeRows = ChangedRows(f.SL_CHANGES_STYLES);
        // From here LoadTopicHidden takes the cached rows. For 300 pages the styles dataset is
        // read once instead of 300 times.
        g_cascadeRowsValid = true;
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n)) {
            const int id = f.TableIDOf(f.vtC, n);
            // Nodes without a positive table id have no stored page to change and are passed over,
            // as is the open topic.
            if (id > 0 && id != openTopic)
                f.LoadTopicHidden(1, id);
        }
        LogMessage(QStringLiteral("Checking Popups..."));
        for (PVirtualNode n = f.vtP->GetFirst(); n; n = f.vtP->GetNext(n)) {
            const int id = f.TableIDOf(f.vtP, n);
            LogMessage(QStringLiteral("Popups=") + f.vtP->Text(n, 0));
            // Kind 0 sends the id to the popups table. The open popup is left out for the same
            // reason as the open topic.
            if (id > 0 && id != openPopup)
                f.LoadTopicHidden(0, id);
        }
        progress.hide();
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_STYLE_CHANGES_CASCADED_SUCCESSFULLY"), QString(),
                       MB_OK | MB_ICONINFORMATION);
    }
    // Reached after OK and after Cancel alike, since the gallery changed the master styles in
    // either case. The failed backup above makes the same two calls before it returns.
    f.LoadMasterStylesForCurrentPage();
    f.RvScrollCurTextStyleChanged();
}

} // namespace qv
