/*
 * Chooses what a project backup holds, has it written as a zip archive, and restores such an
 * archive over the project folder. The dialog turns its check boxes into a TBackupChoice, which
 * BackupEntries turns into relative paths for WriteBackupArchive. A restore runs the other way:
 * RestoreBackupArchive unpacks into a work folder under Backups, and only then moves the files
 * into place. The plain routines know nothing of the window. The dialog closes and reopens the
 * project around them through its host's callbacks, since the database must not be open while it
 * is zipped or replaced.
 */
#include "tools/qv_Backups.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"
#include "tools/qv_BackupZip.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace qv {

namespace {
// Both arguments are read as Latin-1, so keys and default texts passed here must stay within that
// character set.
QString BackupsText(const char *key, const char *english) { return LoadStrWDef(QLatin1String(key), QLatin1String(english)); }
} // namespace

// The empty reason leaves the name ending with the moment. A time such as 10:15:30 appears as
// 10-15-30 once the name is cleaned, so the result can serve as a file name.
QString DefaultBackupName(const QString &project, const QDateTime &when)
{
    return BackupArchiveName(project, BackupMomentText(when), QString());
}

// Only the fields of the chosen mode count: with Full off, a checked Documents or Pdf adds
// nothing. Paths stay relative to projectFolder, as TBackupZip::FilesList expects. With Full off,
// Project off and Images on, the result is just "Images" and *closeProject is false, so the
// project can stay open.
QStringList BackupEntries(const TBackupChoice &c, const QString &projectFolder, const QString &projectName, bool *closeProject)
{
    QStringList entries;
    bool close = false;
    const QString database = projectName + QStringLiteral(".mdb");
    if (!c.Full) {
        if (c.Project) {
            close = true;
            entries << database;
            const QString settings = projectName + QStringLiteral(".HelpSettings");
            // The settings file is optional, so it is listed only when the project has one.
            if (QFileInfo::exists(projectFolder + QLatin1Char('/') + settings))
                entries << settings;
        }
        if (c.Images)
            entries << QStringLiteral("Images");
    } else {
        // Translations bring the database along even when its own box is off. With ProjectFull
        // off, Translations on and a language loaded, the list has both the .mdb file and the
        // Translations folder, and the project must be closed.
        if (c.ProjectFull || (c.TranslationsShown && c.Translations)) {
            close = true;
            entries << database;
        }
        if (c.ImagesFull)
            entries << QStringLiteral("Images");
        const struct {
            bool on;
            const char *folder;
        } folders[] = {{c.Documents, "Documents"},         {c.HtmlHelp, "HtmlHelp"}, {c.Pdf, "PDF"},
                       {c.Reports, "Reports"},             {c.RestorePoints, "Restore Points"},
                       {c.Website, "Website"},             {c.WinHelp, "WinHelp"},
                       {c.TranslationsShown && c.Translations, "Translations"}};
        // A folder that is checked but does not exist is left out, so a project without a PDF
        // folder can still be backed up with every box checked. A plain file of the same name does
        // not count as the folder.
        for (const auto &f : folders)
            if (f.on && QFileInfo(projectFolder + QLatin1Char('/') + QLatin1String(f.folder)).isDir())
                entries << QLatin1String(f.folder);
    }
    // A caller that does not need the answer may pass null.
    if (closeProject)
        *closeProject = close;
    return entries;
}

// Everything is set on the writer before Zip runs, because Zip works from these fields. An
// exception from it passes straight to the caller, which must catch it.
QString WriteBackupArchive(const QString &projectFolder, const QStringList &entries, const QString &name, const QString &modeOf,
                           std::function<bool()> anotherInstanceRunning)
{
    TBackupZip zip(TBackupKind::Dialog, projectFolder);
    zip.FilesList = entries;
    zip.ModeOf = modeOf;
    zip.AnotherInstanceRunning = std::move(anotherInstanceRunning);
    return zip.Zip(name);
}

// Limits on what one archive may unpack to, handed to the extraction in RestoreBackupArchive.
// Raise them here if real projects outgrow them, since a backup beyond them could not be restored.
ZipBudget BackupRestoreZipBudget()
{
    ZipBudget b;
    // 4 GiB for one entry, and 32 GiB for all of them below. The cast has to come before the
    // shift: 4 shifted by 30 is 4294967296, which does not fit a 32-bit int.
    b.MaxEntryBytes = qint64(4) << 30;
    b.MaxTotalBytes = qint64(32) << 30;
    b.MaxEntries = 500000;
    return b;
}

// Failures come back as text ready to show, and exceptions from the extraction are turned into
// such text as well. The list in restored is filled only on success; after a failure it keeps what
// the caller had in it.
QString RestoreBackupArchive(const QString &archive, const QString &projectFolder, QStringList *restored, bool anotherInstanceRunning)
{
    // The work folder lies inside the project folder, so the files normally stay on one volume and
    // can be moved into place by renaming.
    const QString fresh = projectFolder + QStringLiteral("/Backups/~restore");
    RemoveStaleBackupWork(projectFolder + QStringLiteral("/Backups"), anotherInstanceRunning);
    DeleteFolder(fresh);
    if (!QDir().mkpath(fresh))
        return QStringLiteral("The folder could not be created: ") + fresh;
    ZipExtractResult r;
    try {
        r = ZipExtractArchive(archive, fresh, BackupRestoreZipBudget());
    } catch (const std::exception &e) {
        // Whatever was unpacked before the failure goes with the work folder; no project file has
        // been touched yet.
        DeleteFolder(fresh);
        return QStringLiteral("The backup file is damaged and was not restored: ") + What(e);
    }
    // One refused entry rejects the whole archive. This has to be tested before the loop below,
    // which starts to change project files.
    if (!r.refused.isEmpty()) {
        DeleteFolder(fresh);
        return QStringLiteral("The backup file was not restored: these entries would leave the project folder: ") +
               r.refused.join(QStringLiteral(", "));
    }
    QStringList moved;
    for (const QString &name : r.extracted) {
        const QString from = fresh + QLatin1Char('/') + name;
        // Only files are moved. Folder entries are passed over, and the folders a file needs are
        // made just below, so an empty folder in the archive is not recreated.
        if (!QFileInfo(from).isFile())
            continue;
        const QString to = projectFolder + QLatin1Char('/') + name;
        // An entry such as Images/icons/a.png needs Images/icons to exist before the move.
        QDir().mkpath(QFileInfo(to).absolutePath());
        // Two cases: an existing file is replaced, a new one is renamed into place, because
        // QFile::rename does not overwrite. After a successful replacement the target exists, so
        // the second test is skipped. Project files that the archive does not hold are left as
        // they are.
        if (QFileInfo::exists(to) && !ReplaceFileAtomically(from, to)) {
            DeleteFolder(fresh);
            return QStringLiteral("The file could not be replaced: ") + to;
        }
        if (!QFileInfo::exists(to) && !QFile::rename(from, to)) {
            DeleteFolder(fresh);
            return QStringLiteral("The file could not be written: ") + to;
        }
        moved << name;
    }
    DeleteFolder(fresh);
    if (restored)
        *restored = moved;
    // The empty string is the success value that btnRestoreClick tests for.
    return QString();
}

// ---- The dialog ----------------------------------------------------------------------------

TfrmBackups::TfrmBackups(TBackupsHost host, QWidget *owner) : QDialog(owner), m_host(std::move(host))
{
    // The constructor builds the controls with English captions and connects them. FormShow fills
    // in the translated texts, the file name and the archive list when the window is first shown.
    setObjectName(QStringLiteral("TfrmBackups"));
    setModal(true);
    pcMain = new QTabWidget(this);
    tsBackups = new QWidget;
    tsRestores = new QWidget;
    pcMain->addTab(tsBackups, QStringLiteral("Backups"));
    pcMain->addTab(tsRestores, QStringLiteral("Restores"));

    auto *type = new QGroupBox(LoadStrWDef(QStringLiteral("IDS_TYPE_OF_BACKUP"), QStringLiteral("Type of Backup")), tsBackups);
    cbxMin = new QRadioButton(QStringLiteral("Minimum"), type);
    cbxFull = new QRadioButton(QStringLiteral("Full (All Files)"), type);
    // Set before the toggled signal is connected, so cbxMinClick does not run here; FormShow calls
    // it to set the first enabled state.
    cbxMin->setChecked(true);
    // Every box made here starts checked, matching the defaults of TBackupChoice.
    auto box = [](QWidget *parent, const char *caption) {
        auto *b = new QCheckBox(QLatin1String(caption), parent);
        b->setChecked(true);
        return b;
    };
    xbxProject = box(type, "Project .mdb file");
    xbxImages = box(type, "Images");
    xbxProjectFull = box(type, "Project .mdb file");
    xbxImagesFull = box(type, "Images");
    xbxDoc = box(type, "Documents");
    xbxHtml = box(type, "HtmlHelp");
    xbxPdf = box(type, "PDF");
    xbxReports = box(type, "Reports");
    xbxRestorePoints = box(type, "Restore Points");
    xbxWeb = box(type, "Website");
    xbxWinHelp = box(type, "WinHelp");
    xbxTranslations = box(type, "Translations");
    auto *grid = new QGridLayout(type);
    grid->addWidget(cbxMin, 0, 0);
    grid->addWidget(xbxProject, 1, 0);
    grid->addWidget(xbxImages, 2, 0);
    grid->addWidget(cbxFull, 0, 1);
    // Row 0 holds the radio button, so the ten boxes of the full backup take rows 1 to 10 beneath
    // it.
    int row = 1;
    for (QCheckBox *b : {xbxProjectFull, xbxImagesFull, xbxDoc, xbxHtml, xbxPdf, xbxReports, xbxRestorePoints, xbxWeb, xbxWinHelp,
                         xbxTranslations})
        grid->addWidget(b, row++, 1);
    labFileName = new QLabel(QStringLiteral("File name:"), tsBackups);
    fldBackupFileName = new QLineEdit(tsBackups);
    xbxDisplayFolder = new QCheckBox(QStringLiteral("Once the zip file has been created, display the folder in Explorer"), tsBackups);
    btnBackup = new QPushButton(QStringLiteral("&Backup"), tsBackups);
    auto *bl = new QVBoxLayout(tsBackups);
    bl->addWidget(type);
    bl->addWidget(labFileName);
    bl->addWidget(fldBackupFileName);
    bl->addWidget(xbxDisplayFolder);
    bl->addWidget(btnBackup, 0, Qt::AlignRight);

    labSelect = new QLabel(QStringLiteral("Select a Backup file to Restore:"), tsRestores);
    shList = new QListWidget(tsRestores);
    btnRestore = new QPushButton(QStringLiteral("&Restore"), tsRestores);
    auto *rl = new QVBoxLayout(tsRestores);
    rl->addWidget(labSelect);
    rl->addWidget(shList, 1);
    rl->addWidget(btnRestore, 0, Qt::AlignRight);

    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pcMain, 1);
    lay->addLayout(buttons);
    resize(425, 520);

    // The two radio buttons share a parent and exclude each other, so choosing Full also toggles
    // cbxMin. One connection covers both directions.
    connect(cbxMin, &QRadioButton::toggled, this, [this] { cbxMinClick(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { pcMainTabClick(); });
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    // Goes through the overridden done, so cancelling also stores the display-folder preference.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (m_host.Help)
            m_host.Help(10314);
    });
}

QString TfrmBackups::BackupsFolder() const { return m_host.ProjectFolder + QStringLiteral("/Backups"); }

void TfrmBackups::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        // Set before FormShow, which processes messages and could let another show event in. A
        // later show must not run it again, as that would discard the name typed and the boxes
        // changed.
        m_shown = true;
        FormShow();
    }
}

void TfrmBackups::FormShow()
{
    ProcessMessages();
    // A hidden box keeps its check mark, so its state alone does not say that translations are
    // wanted; Choice passes TranslationsShown along for that reason.
    xbxTranslations->setVisible(!m_host.Language.isEmpty());
    cbxMinClick();
    pcMain->setCurrentWidget(tsBackups);
    FillRestoreList();
    setWindowTitle(BackupsText("IDS_BACKUPS_AND_RESTORES", "Backups and Restores"));
    pcMain->setTabText(0, BackupsText("IDS_BACKUPS", "Backups"));
    pcMain->setTabText(1, BackupsText("IDS_RESTORES", "Restores"));
    cbxMin->setText(BackupsText("IDS_MINIMUM", "Minimum"));
    cbxFull->setText(BackupsText("IDS_FULL_ALL_FILES", "Full (All Files)"));
    xbxProject->setText(BackupsText("IDS_PROJECT_MDB_FILE", "Project .mdb file"));
    xbxProjectFull->setText(xbxProject->text());
    xbxImages->setText(BackupsText("IDS_IMAGES", "Images"));
    xbxImagesFull->setText(xbxImages->text());
    labFileName->setText(BackupsText("IDS_FILE_NAME", "File name") + QLatin1Char(':'));
    btnBackup->setText(QStringLiteral("&") + BackupsText("IDS_BACKUP", "Backup"));
    btnRestore->setText(QStringLiteral("&") + BackupsText("IDS_RESTORE", "Restore"));
    labSelect->setText(BackupsText("IDS_SELECT_BACKUP", "Select a Backup file to Restore:"));
    xbxReports->setText(BackupsText("IDS_REPORTS", "Reports"));
    xbxRestorePoints->setText(BackupsText("IDS_RESTORE_POINTS", "Restore Points"));
    xbxWeb->setText(BackupsText("IDS_WEBSITE", "Website"));
    xbxTranslations->setText(BackupsText("IDS_TRANSLATIONS", "Translations"));
    {
        // The window is 425 pixels wide: a long caption goes on two lines.
        QString caption = BackupsText("IDS_OPEN_FOLDER_OF_ZIP_FILE_IN_EXPLORER", "Once the zip file has been created, display the folder in Explorer");
        // Breaks at the last space at or before the middle plus 8 characters. The English caption
        // has 66 characters, so the search goes back from index 41 and finds the space at 35,
        // after "created,". A caption with no space gives -1 and stays on one line.
        if (xbxDisplayFolder->fontMetrics().horizontalAdvance(caption) > 340) {
            const qsizetype cut = caption.lastIndexOf(QLatin1Char(' '), caption.size() / 2 + 8);
            if (cut > 0)
                caption[cut] = QLatin1Char('\n');
        }
        xbxDisplayFolder->setText(caption);
    }
    btnCancel->setText(BackupsText("IDS_CANCEL", "&Cancel"));
    btnHelp->setToolTip(BackupsText("IDS_HELP", "Help"));
    // Checked when the host cannot read settings or has none stored, since the default asked for
    // is 1. A stored value other than 1 clears it.
    xbxDisplayFolder->setChecked(!m_host.ReadSetting || m_host.ReadSetting(QStringLiteral("AfterBackupDisplayZipFolder"), 1) == 1);
    fldBackupFileName->setText(DefaultBackupName(m_host.ProjectName, QDateTime::currentDateTime()));
    // The captions are final now: the window takes the width of its tab again.
    if (layout())
        layout()->activate();
    // Called directly because selecting the Backups tab above sends no change signal when that tab
    // is already current.
    pcMainTabClick();
}

// Enables the boxes of the chosen mode and greys out the others. Check marks are kept, so
// switching back and forth loses no choice.
void TfrmBackups::cbxMinClick()
{
    const bool min = cbxMin->isChecked();
    xbxProject->setEnabled(min);
    xbxImages->setEnabled(min);
    for (QCheckBox *b : {xbxProjectFull, xbxImagesFull, xbxDoc, xbxHtml, xbxPdf, xbxReports, xbxRestorePoints, xbxWeb, xbxWinHelp,
                         xbxTranslations})
        b->setEnabled(!min);
}

// The list of archives needs more width than the check boxes; the height the user has set is kept.
void TfrmBackups::pcMainTabClick() { resize(pcMain->currentWidget() == tsRestores ? 700 : 425, height()); }

void TfrmBackups::FillRestoreList()
{
    shList->clear();
    QDir dir(BackupsFolder());
    // The pattern requires the name to end in .zip, so archives still being written as .zip.part
    // are not offered. A missing Backups folder just gives an empty list.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
    for (const QFileInfo &fi : files) {
        // Sizes are rounded up to whole KB: 1 byte shows as 1 KB, 1024 bytes as 1 KB and 1025
        // bytes as 2 KB.
        auto *item = new QListWidgetItem(fi.fileName() + QStringLiteral("    ") + QString::number((fi.size() + 1023) / 1024) +
                                         QStringLiteral(" KB"));
        item->setData(Qt::UserRole, fi.absoluteFilePath()); // the entry chosen is the file restored
        shList->addItem(item);
    }
}

TBackupChoice TfrmBackups::Choice() const
{
    TBackupChoice c;
    c.Full = cbxFull->isChecked();
    c.Project = xbxProject->isChecked();
    c.Images = xbxImages->isChecked();
    c.ProjectFull = xbxProjectFull->isChecked();
    c.ImagesFull = xbxImagesFull->isChecked();
    c.Documents = xbxDoc->isChecked();
    c.HtmlHelp = xbxHtml->isChecked();
    c.Pdf = xbxPdf->isChecked();
    c.Reports = xbxReports->isChecked();
    c.RestorePoints = xbxRestorePoints->isChecked();
    c.Website = xbxWeb->isChecked();
    c.WinHelp = xbxWinHelp->isChecked();
    c.Translations = xbxTranslations->isChecked();
    // Same condition as the box's visibility in FormShow. Without it, a project with no language
    // loaded would count the hidden, still checked box.
    c.TranslationsShown = !m_host.Language.isEmpty();
    return c;
}

// Tracing is switched on by the file being there: it is never created here, and without it each
// call does nothing.
void TfrmBackups::Trace(const QString &section, const QString &key, const QString &value)
{
    if (!m_host.DebugModeFile.isEmpty() && QFileInfo::exists(m_host.DebugModeFile))
        WriteIniString(m_host.DebugModeFile, section, key, value);
}

void TfrmBackups::btnBackupClick()
{
    const QString database = m_host.ProjectFolder + QLatin1Char('/') + m_host.ProjectName + QStringLiteral(".mdb");
    // Taken once, so that all trace lines of this run land in one section.
    const QString section = BackupMomentText(QDateTime::currentDateTime()); // the moment as shown, uncleaned
    Trace(section, QStringLiteral("Starting Backup"), database);
    bool closed = false, made = false;
    QString error;
    {
        // The inner block ends the busy cursor before any message box appears.
        BusyCursor busy;
        try {
            Trace(section, QFileInfo(BackupsFolder()).isDir() ? QStringLiteral("Backup folder exists ok") : QStringLiteral("Backup folder does not exist"),
                  BackupsFolder());
            Trace(section, QStringLiteral("RootDir"), m_host.ProjectFolder);
            bool needsClose = false;
            const QStringList entries = BackupEntries(Choice(), m_host.ProjectFolder, m_host.ProjectName, &needsClose);
            if (needsClose) {
                // A host without CloseProject counts as a refusal. The exception leaves closed
                // false, so the project is not reopened below.
                if (!m_host.CloseProject || !m_host.CloseProject())
                    throw Exception(QStringLiteral("The project could not be closed for the backup."));
                closed = true;
            }
            LogMessage(QStringLiteral("begin Backup zip"));
            Trace(section, QStringLiteral("Attempting to zip"), QStringLiteral("now"));
            // The database path goes in as modeOf, so the archive gets that file's mode.
            // LastArchive changes only when the call succeeds.
            LastArchive = WriteBackupArchive(m_host.ProjectFolder, entries, fldBackupFileName->text(), database,
                                             m_host.AnotherInstanceRunning);
            Trace(section, QStringLiteral("Zip file is"), LastArchive);
            Trace(section, QStringLiteral("Zip completed"), QStringLiteral("ok"));
            LogMessage(QStringLiteral("Backup complete"));
            made = true;
        } catch (const std::exception &e) {
            error = What(e);
            SiMain().LogError(QStringLiteral("btnBackupClick exception: ") + error);
            Trace(section, QStringLiteral("Exception"), error);
        }
        // Placed after the catch so that a project closed for the backup is opened again whether
        // the backup was made or failed.
        if (closed) {
            Trace(section, QStringLiteral("Re-opening project"), QStringLiteral("now"));
            if (m_host.Reopen)
                m_host.Reopen(database);
        }
    }
    if (!made) {
        // Told, not closed as if done: the author can change the choice and try again.
        MessageBox(QStringLiteral("The backup could not be made: ") + error, BackupsText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        return;
    }
    hide();
    WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_BACKUP_COMPLETED"),
                      QStringLiteral("Backup completed successfully. Your backup has been saved to the Backups folder of your Project."),
                      QString(), MB_OK | MB_ICONINFORMATION);
    if (xbxDisplayFolder->isChecked() && m_host.OpenFolder)
        m_host.OpenFolder(QFileInfo(LastArchive).absolutePath());
    done(mrOk);
}

void TfrmBackups::btnRestoreClick()
{
    QListWidgetItem *item = shList->currentItem();
    // A list can have a current item that is not selected, so both are checked before anything is
    // overwritten.
    if (!item || !item->isSelected()) {
        MessageBox(QStringLiteral("Please select a file to restore."), QString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString archive = item->data(Qt::UserRole).toString();
    if (WideMessageBoxDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_RESTORE_ALL"),
                          QStringLiteral("WARNING! All your current files will be overwritten with the files in this backup file. "
                                         "Click OK to continue or Cancel to stop."),
                          QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Asked before the project is closed, so that closing it cannot change the answer.
    const QString project = m_host.LastProject ? m_host.LastProject() : QString();
    QString error;
    {
        BusyCursor busy;
        try {
            if (!m_host.CloseProject || !m_host.CloseProject())
                throw Exception(QStringLiteral("The project could not be closed for the restore."));
            ProcessMessages();
            LogMessage(QStringLiteral("Unzipping ") + archive);
            // Without the host's callback another instance is assumed to be running, so only old
            // work files are cleared away.
            error = RestoreBackupArchive(archive, m_host.ProjectFolder, nullptr,
                                         !m_host.AnotherInstanceRunning || m_host.AnotherInstanceRunning());
            LogMessage(QStringLiteral("Unzipped ") + archive);
            ProcessMessages();
        } catch (const std::exception &e) {
            error = What(e);
        }
        // Errors arrive here in two ways, as returned text and as a caught exception, and are
        // logged in one place.
        if (!error.isEmpty())
            SiMain().LogError(QStringLiteral("btnRestoreClick exception: ") + error);
        // Runs after success and failure alike, before the result is shown; with no last project
        // known there is nothing to open.
        if (m_host.Reopen && !project.isEmpty())
            m_host.Reopen(project);
    }
    if (!error.isEmpty()) {
        MessageBox(error, BackupsText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        // The dialog stays open, so another archive can be picked.
        return;
    }
    WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_RESTORE_COMPLETED"),
                      QStringLiteral("Your files have been successfully restored."), QString(), MB_OK | MB_ICONINFORMATION);
    done(mrOk);
}

void TfrmBackups::FormClose()
{
    if (m_host.WriteSetting)
        m_host.WriteSetting(QStringLiteral("AfterBackupDisplayZipFolder"), xbxDisplayFolder->isChecked() ? 1 : 0);
}

// Qt's own accept and reject end here too, so closing with Escape stores the preference just as
// the buttons do.
void TfrmBackups::done(int r)
{
    FormClose();
    QDialog::done(r);
}

} // namespace qv
