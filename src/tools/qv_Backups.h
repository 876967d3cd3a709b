#pragma once
// Backup/Restore Project: the dialog TfrmBackups with its Backups and Restores tabs, and the
// plain routines behind it that choose a backup's entries, write the archive and restore one.
// The dialog reaches the window only through the host it is given.

#include "tools/qv_BackupZip.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace qv {

// What the dialog needs of the open project and the window.
struct TBackupsHost {
    QString ProjectFolder; // the folder of the project database, without a final "/"
    QString ProjectName;   // the database file name without ".mdb"
    QString Language;      // the translation language loaded, empty when none
    std::function<bool()> CloseProject;                   // closes the project and the translation
    std::function<bool(const QString &database)> Reopen; // opens the project again
    std::function<QString()> LastProject;                 // IDE/LastProject of the settings
    std::function<int(const QString &key, int def)> ReadSetting;       // Backup Preferences
    std::function<void(const QString &key, int value)> WriteSetting;   // Backup Preferences
    std::function<void(const QString &folder)> OpenFolder;
    std::function<void(int context)> Help;
    QString DebugModeFile; // "DebugMode.txt" beside the program; traced into when it exists
    // Whether another instance of the program has the project open; empty: it may have.
    std::function<bool()> AnotherInstanceRunning;
};

// The dialog's choices.
struct TBackupChoice {
    bool Full = false;
    bool Project = true, Images = true;  // Minimum
    bool ProjectFull = true, ImagesFull = true, Documents = true, HtmlHelp = true, Pdf = true, Reports = true,
         RestorePoints = true, Website = true, WinHelp = true, Translations = true;
    bool TranslationsShown = false;
};

// "Backup of [" + project + "] " + moment, cleaned.
QString DefaultBackupName(const QString &project, const QDateTime &when);

// The entries (relative to the project folder) a backup holds; *closeProject tells whether
// the database is among them, so that the project must be closed while it is zipped.
QStringList BackupEntries(const TBackupChoice &c, const QString &projectFolder, const QString &projectName,
                          bool *closeProject);

// The archive's path once written (a taken name gets " 2", " 3" …); raises qv::Exception
// when nothing could be written, leaving no part-written archive. The archive takes the mode
// of modeOf (the project database) when that file exists.
QString WriteBackupArchive(const QString &projectFolder, const QStringList &entries, const QString &name,
                           const QString &modeOf = QString(), std::function<bool()> anotherInstanceRunning = {});

// Unpacks an archive over the project folder only when every entry is sound and stays
// inside it: the archive goes into a fresh folder first. Empty on success, else what was
// refused and why (nothing in the project folder changed then).
// What a backup may unpack to: the project database, its settings and its folders.
ZipBudget BackupRestoreZipBudget();
// Before anything is unpacked, work files of earlier backups and restores go from the Backups
// folder (with another instance running, only old ones).
QString RestoreBackupArchive(const QString &archive, const QString &projectFolder, QStringList *restored = nullptr,
                             bool anotherInstanceRunning = true);

class TfrmBackups : public QDialog {
    Q_OBJECT
public:
    TfrmBackups(TBackupsHost host, QWidget *owner = nullptr);

    QTabWidget *pcMain = nullptr;
    QWidget *tsBackups = nullptr, *tsRestores = nullptr;
    QRadioButton *cbxMin = nullptr, *cbxFull = nullptr;
    QCheckBox *xbxProject = nullptr, *xbxImages = nullptr;
    QCheckBox *xbxProjectFull = nullptr, *xbxImagesFull = nullptr, *xbxDoc = nullptr, *xbxHtml = nullptr, *xbxPdf = nullptr,
              *xbxReports = nullptr, *xbxRestorePoints = nullptr, *xbxWeb = nullptr, *xbxWinHelp = nullptr,
              *xbxTranslations = nullptr;
    QLabel *labFileName = nullptr, *labSelect = nullptr;
    QLineEdit *fldBackupFileName = nullptr;
    QCheckBox *xbxDisplayFolder = nullptr;
    QListWidget *shList = nullptr;
    QPushButton *btnBackup = nullptr, *btnRestore = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    QString LastArchive; // the archive the last backup wrote

    void FormShow();
    void cbxMinClick();
    void pcMainTabClick();
    void btnBackupClick();
    void btnRestoreClick();
    void FormClose();
    // The Restores tab's list: the archives of the Backups folder, newest first.
    void FillRestoreList();
    TBackupChoice Choice() const;
    QString BackupsFolder() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void Trace(const QString &section, const QString &key, const QString &value);
    TBackupsHost m_host;
    bool m_shown = false;
};

} // namespace qv
