// Backup/Restore Project: the dialog's host, from the window and its data module.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_CommandForms.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"
#include "tools/qv_Backups.h"

namespace qv {

// Registers a factory for the backup dialog under its form name, which the command system uses to
// build it. Each run of the factory fills a host structure: project folder, name and language are
// copied then, while closing, reopening and settings are callbacks into this window and the data
// module. The dialog therefore reaches the open project only through this host.
void TfrmMain::ConnectBackups()
{
    RegisterCommandForm(QStringLiteral("TfrmBackups"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        TBackupsHost h;
        h.ProjectFolder = Settings.CurrentProjectDataPath;
        // The length test keeps a bare root: "/work/a//" becomes "/work/a", while "/" stays as it
        // is.
        while (h.ProjectFolder.size() > 1 && h.ProjectFolder.endsWith(QLatin1Char('/')))
            h.ProjectFolder.chop(1);
        h.ProjectName = fldProject;
        h.Language = fldTrLanguage;
        h.CloseProject = [this] {
            const bool ok = dm && dm->CloseProjectDatabase();
            // The translation database is closed even when the project database could not be; the
            // result tells only of the project database.
            if (dm)
                dm->dbTr.Close();
            return ok;
        };
        h.Reopen = [this](const QString &database) {
            ClearPageEditors();
            if (!dm->OpenProjectDatabase(database, false)) {
                RecoverFromDatabaseOpenProblem();
                return false;
            }
            ReselectPagesAfterOpen();
            return true;
        };
        h.AnotherInstanceRunning = [this] { return dm && dm->AnotherAuthorHasProjectOpen(); };
        h.LastProject = [this] { return ReadIniString(Settings.IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), QString()); };
        h.ReadSetting = [](const QString &key, int def) {
            // Without a data module a read gives the caller's default, and a write is dropped.
            return dm ? dm->ProjectSettings().ReadInteger(QStringLiteral("Backup Preferences"), key, def) : def;
        };
        h.WriteSetting = [](const QString &key, int value) {
            if (dm)
                dm->ProjectSettings().WriteInteger(QStringLiteral("Backup Preferences"), key, value);
        };
        h.OpenFolder = [](const QString &folder) { ShellOpen(folder); };
        h.Help = [](int context) { ShowHelpContext(context); };
        h.DebugModeFile = ProgramFolder() + QStringLiteral("/DebugMode.txt");
        return std::make_unique<TfrmBackups>(std::move(h), parent);
    });
}

} // namespace qv
