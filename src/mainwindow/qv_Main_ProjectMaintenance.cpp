// Compact and Repair, and Delete Project.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_CompactDatabase.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_DeleteProject.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace qv {

namespace {

// The page-property documents keep items 0 to 32.
constexpr int kMaxPagePropertyCount = 33;

QString Bytes(qint64 n) { return AddThousandsSeparators(QString::number(n)) + QStringLiteral(" bytes"); }

// F without ".mdb" (the last four characters, as the backup and temporary names are made).
QString Stem(const QString &file)
{
    // The test ignores case, so "Guide.MDB" and "Guide.mdb" both give "Guide". A name without the
    // extension comes back unchanged and loses none of its characters.
    return file.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive) ? file.chopped(4) : file;
}

} // namespace

// ---- Compact and Repair -------------------------------------------------------------------------

void TfrmMain::mnuCompactClick()
{
    // The work runs in stages: refuse a backup, ask, save, check for other authors, trim the data
    // inside the open database, close it, compact the file and open it again. The early returns up
    // to the lock check leave the database as it was.
    LogMessage(QStringLiteral("mnuCompactClick"));
    QString file;
    // True from the moment the project is closed until an opening succeeds. The handler at the end
    // reads it to tell whether the project must be brought back, which is why it and the file name
    // are declared outside the try block.
    bool closed = false;
    try {
        if (!dm || !dm->db.Connected())
            return;
        file = CurrentProjectFileName();
        // A backup is the one copy of the project before the last compaction: compacting it
        // would put a backup of the backup in its place.
        if (Stem(file).endsWith(QStringLiteral(".Backup"), Qt::CaseInsensitive) ||
            file.endsWith(QStringLiteral(".Backup"), Qt::CaseInsensitive)) {
            // "Guide.Backup.mdb" is caught by the first test, on its stem "Guide.Backup", and
            // "Guide.Backup" itself by the second. The second form is the name this command gives
            // its own backups.
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_COMPACT_BACKUP_PROJECT"), QString(), MB_OK);
            return;
        }
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_COMPACT_REPAIR"), QStringLiteral("IDS_PROJECT"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        BusyCursor busy;
        if (!SavedBeforeClosing())
            return;
        // Both values are taken while the project is open, because the second lock check below
        // runs after the database has been closed.
        const QString settingsFile = dm->ProjectSettingsFileName();
        const QString author = dm->InstanceIdentity();
        // Another author's copy of the rows would be overwritten by the old file's; so would
        // those of this author's other running instances (an unattended compile, a second
        // window).
        if (Tdm::AnotherAuthorHasProjectOpen(settingsFile, author)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_LOCKED"), QString(), MB_OK);
            return;
        }
        // "Guide.mdb" gets the backup "Guide.Backup", without ".mdb" at the end.
        const QString backup = Stem(file) + QStringLiteral(".Backup");
        LogMessage(QStringLiteral("Current Project = ") + file);

        LogMessage(QStringLiteral("dm.dsPre.DeleteRecords(arAll)"));
        // The data set is closed while one statement empties its table, and opened again
        // afterwards, so it does not go on holding rows that are gone.
        dm->dsPre.Close();
        dm->db.Execute(QStringLiteral("DELETE * FROM PreCompile"));
        dm->dsPre.Open();
        LogMessage(QStringLiteral("dsPre emptied"));

        // One transaction for all the cut documents: a commit per page would make a large
        // project take minutes.
        DataSet t(&dm->db);
        // This data set is only read. The shortened documents are written by separate UPDATE
        // statements that find their row by ID.
        t.SetCommandText(QStringLiteral("select ID, Title, Properties from Topics"));
        t.Open();
        dm->db.BeginTrans();
        try {
            for (t.First(); !t.IsEmpty() && !t.Eof(); t.Next()) {
                const QByteArray blob = t.FieldByName(u"Properties").AsBytes();
                LogMessage(QStringLiteral("Clearing Excess Page Properties: Title=") + t.FieldByName(u"Title").AsString() +
                           QStringLiteral(", ID=") + t.FieldByName(u"ID").AsString() + QStringLiteral(", size=") +
                           QString::number(blob.size()));
                // The shared property store serves as a work area here: each row's document
                // replaces the one before it. Whatever it held before the loop is lost.
                TPropertyStore &doc = Props.rvPageProperties2;
                doc.LoadFromUtf16(blob);
                // Only text documents are cut; an old binary one would lose its bytes.
                if (doc.Count() <= kMaxPagePropertyCount || !doc.IsTextPageStore())
                    continue;
                // A document of 40 items keeps items 0 to 32 and loses items 33 to 39. One of
                // exactly 33 items was passed over above and is not written again.
                doc.Truncate(kMaxPagePropertyCount);
                const QByteArray cut = doc.PageStoreBlob();
                dm->db.Execute(QStringLiteral("UPDATE Topics SET Properties = :P WHERE ID = :ID"),
                               {{QStringLiteral("P"), cut}, {QStringLiteral("ID"), t.FieldByName(u"ID").AsInteger()}});
                LogMessage(QStringLiteral("New size=") + QString::number(cut.size()));
                // The cut is already in the table, so the store must not go on looking like a page
                // with unsaved changes.
                doc.SetModified(false);
            }
            dm->db.CommitTrans();
        } catch (...) {
            // A failure on one page takes back the cuts of the earlier pages too, so the table is
            // not left half trimmed. The exception goes on to the outer handler, which reports it;
            // the project is still open at that point.
            dm->db.RollbackTrans();
            throw;
        }
        t.Close();
        // Without this the store would keep the last document read, which need not belong to the
        // page on show.
        Props.rvPageProperties2.Clear();

        closed = dm->CloseProjectDatabase();
        if (!closed)
            throw Exception(QStringLiteral("Could not close the current project. Please save it first"));
        for (RichViewEdit *e : {rvTrScroll, rvTrNonscroll, rvTrOriginal, rvTrOriginalNonscroll})
            if (e)
                e->Clear();
        fldTrTitle.clear();
        fldRevisionT.clear();

        // The flag is cleared only when the opening succeeds. After a failed one, an exception
        // thrown later still makes the outer handler try once more.
        auto reopen = [&] {
            if (dm->OpenProjectDatabase(file, false))
                closed = false;
        };
        // Asked a second time because another author may have opened the project between the first
        // check and the closing.
        if (Tdm::AnotherAuthorHasProjectOpen(settingsFile, author)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_LOCKED"), QString(), MB_OK);
            reopen();
            return;
        }

        // The copy is checked before anything is renamed, and the project keeps its name at
        // every step (data/qv_CompactDatabase.h).
        TCompactHooks hooks;
        hooks.replace = CompactReplace;
        hooks.log = [](const QString &line) { LogMessage(line); };
        // There are three results: the check of the copy failed, the compaction failed for another
        // reason, or the file was compacted. The first two open the project again before anything
        // is reported.
        const TCompactOutcome outcome = CompactDatabaseFile(file, backup, hooks);
        ProcessMessages();
        if (outcome.checkFailed) {
            reopen();
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_COMPACT_CHECK_FAILED"), outcome.why, MB_OK);
            return;
        }
        // The exception carries the reason to the handler below, so the log entry and the message
        // box are made in one place.
        if (!outcome.compacted) {
            reopen();
            throw Exception(outcome.why);
        }
        const qint64 oldSize = outcome.oldSize;
        const qint64 newSize = outcome.newSize;
        if (dm->OpenProjectDatabase(file, false)) {
            closed = false;
            // The last line gives the difference: 5000000 bytes before and 3000000 after report
            // 2000000.
            const QStringList lines = {LoadStrWV(QStringLiteral("IDS_COMPACTED1"), QStringLiteral("IDS_PROJECT")),
                                       LoadStrWV(QStringLiteral("IDS_COMPACTED2"), Bytes(oldSize)),
                                       LoadStrWV(QStringLiteral("IDS_COMPACTED3"), Bytes(newSize)),
                                       LoadStrWV(QStringLiteral("IDS_COMPACTED4"), AddThousandsSeparators(QString::number(oldSize - newSize)))};
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), lines.join(QChar(13)), QString(), MB_OK | MB_ICONINFORMATION);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuCompactClick exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), What(e), QString(), MB_OK);
        // The author is not left without a project when its file is still there.
        if (closed && dm && !dm->db.Connected() && QFileInfo::exists(file))
            dm->OpenProjectDatabase(file, false);
    }
}

// ---- Delete Project ---------------------------------------------------------------------------

void TfrmMain::mnuDeleteProjectClick()
{
    if (BO_SAVING)
        return;
    try {
        TfrmDeleteProject dialog(this);
        dialog.DataPath = Settings.CurrentProjectDataPath;
        dialog.ProjectFile = CurrentProjectFileName();
        QRadioButton *const radios[] = {dialog.cbx1, dialog.cbx2, dialog.cbx3, dialog.cbx4};
        for (int k = 1; k <= 4; ++k) {
            // Slot 0 of the recent projects is the current one, so the choices for what to open
            // next are slots 1 to 4. Slot k belongs to radios[k - 1], and an empty slot hides its
            // button.
            radios[k - 1]->setText(RecentProjectNames[k]);
            radios[k - 1]->setVisible(!RecentProjectNames[k].isEmpty());
        }
        (RecentProjectNames[1].isEmpty() ? dialog.cbxNew : dialog.cbx1)->setChecked(true);
        if (ShowModal(dialog) != mrOk)
            return;
        // Another author's window would go on saving into a file that is gone (the system lets
        // an open file be deleted here): the database of a project in use stays.
        if (dialog.xbxDeleteDatabase->isChecked() && dm && dm->db.Connected() &&
            Tdm::AnotherAuthorHasProjectOpen(dm->ProjectSettingsFileName(), dm->InstanceIdentity())) {
            LogMessage(QStringLiteral("Delete Project refused: another author has the project open"));
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_LOCKED"), QString(), MB_OK);
            return;
        }
        BusyCursor busy;
        LogMessage(QStringLiteral("Deleting Project"));
        // A copy, so that the folders are all taken from the same path even if the setting changes
        // when the database is closed. Folder names are appended without a separator.
        const QString dataPath = Settings.CurrentProjectDataPath;
        QStringList kept, failed;
        auto remove = [&](const QString &folder) {
            switch (DeleteProjectFolder(dataPath, folder)) {
            case TProjectFolderDelete::KeptUnmarked: kept << dataPath + folder; break;
            case TProjectFolderDelete::Failed: failed << dataPath + folder; break;
            default: break;
            }
        };
        // Each row ties a check box, found by its name, to a log line and a folder. The name must
        // be one the dialog knows, because the box is used without a test for null.
        static const struct {
            const char *box, *line, *folder;
        } steps[] = {{"xbxDeleteTranslations", "Deleting Translations", "Translations"},
                     {"xbxDeletePDF", "Deleting PDF Folder", "PDF"},
                     {"xbxWeb", "Deleting Website Folder", "Website"},
                     {"xbxDoc", "Deleting Documents Folder", "Documents"},
                     {"xbxHtmlHelp", "Deleting HtmlHelp Folder", "HtmlHelp"},
                     {"xbxWinHelp", "Deleting WinHelp Folder", "WinHelp"},
                     {"xbxImages", "Deleting Images Folder", "Images"}};
        for (const auto &s : steps) {
            if (!dialog.Box(QLatin1String(s.box))->isChecked())
                continue;
            LogMessage(QLatin1String(s.line));
            // The open translation database lives in Translations: it is let go first.
            if (QLatin1String(s.folder) == u"Translations" && dm) {
                if (!fldTrLanguage.isEmpty()) {
                    fldTrLanguage.clear();
                    if (fldTrLanguageEdit)
                        fldTrLanguageEdit->clear();
                    dm->LoadTranslationLanguage(QString());
                }
                // Closed even when no language was chosen, because an open database file could
                // keep its folder from being deleted.
                dm->dbTr.Close();
            }
            remove(QLatin1String(s.folder));
        }
        if (dialog.xbxDeleteDatabase->isChecked()) {
            LogMessage(QStringLiteral("Deleting Database"));
            // The name is taken before the project is closed, because the removal comes after the
            // closing.
            const QString file = CurrentProjectFileName();
            if (dm)
                dm->CloseProjectDatabase();
            // A file that is already gone counts as deleted; only one that is there and cannot be
            // removed is reported.
            if (QFileInfo::exists(file) && !QFile::remove(file))
                failed << file;
            // These folders have no check box of their own in the table above and go together with
            // the database.
            for (const char *f : {"Misc", "Reports", "Restore Points", "wxWidgets"})
                remove(QLatin1String(f));
            RecentProjectNames[0].clear();
            RecentProjectPaths[0].clear();
        }
        // The results are gathered during the work and told at the end, so a folder that cannot be
        // deleted does not stop the ones after it.
        if (!kept.isEmpty())
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DELETE_PROJECT_KEPT"),
                           kept.join(QStringLiteral("\n")), MB_OK | MB_ICONINFORMATION);
        if (!failed.isEmpty())
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_DELETE_PROJECT_FAILED"),
                           failed.join(QStringLiteral("\n")), MB_OK);
        // The choice of the next project counts only when the database was deleted; otherwise the
        // current project simply stays.
        if (dialog.xbxDeleteDatabase->isChecked()) {
            if (dialog.cbxNew->isChecked()) {
                mnuFileNewProjectClick();
            } else {
                // Button cbx3 gives k = 3 and passes the action mnuFileRecent3. The numbers still
                // fit the buttons because only slot 0 was emptied above.
                for (int k = 1; k <= 4; ++k)
                    if (radios[k - 1]->isChecked())
                        mnuFileRecent1Click(Action(QStringLiteral("mnuFileRecent%1").arg(k)));
            }
        }
        InitializeMainFileMenu();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDeleteProjectClick: ") + What(e));
    }
}

} // namespace qv
