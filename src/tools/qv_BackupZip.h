#pragma once
// The backup archives: their names and the one writer every backup goes through, the
// Backups dialog and the quick backups made before risky operations alike. An archive is
// written whole or not at all, and a backup never replaces an archive that is there already.

#include "platform/zip/Zip.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// Short date and long time (with seconds) in the locale's forms.
QString BackupMomentText(const QDateTime &when, const QLocale &locale = QLocale::system());
// ":", "/" and "\" become "-" and dots go, so that no date or time format makes a path of it.
QString CleanBackupName(const QString &name);
// "Backup of [" + project + "] " + when (+ " " + reason), cleaned.
QString BackupArchiveName(const QString &project, const QString &when, const QString &reason);
// "Backup of Translation [" + language + "] Prior to Cascade Changes " + when, cleaned.
QString TranslationBackupName(const QString &language, const QString &when);
// folder + "/" + name + ".zip", or with " 2", " 3" … before ".zip" when that file exists.
QString FreeBackupArchivePath(const QString &folder, const QString &name);

// How long a work file of a backup or restore lies untouched before it counts as left by a
// run that ended, while another instance of the program has the project open.
constexpr qint64 kStaleBackupWorkSeconds = 60 * 60;

// Removes what killed backups and restores left in a Backups folder: archives being written
// ("<name>.zip.part", "<name>.zip.part.XXXXXX") and the work folders "~restore" and "~kx".
// While another instance of the program has the project open only those untouched for
// kStaleBackupWorkSeconds go, since one of its runs may still be writing; otherwise all.
// Returns the names removed.
QStringList RemoveStaleBackupWork(const QString &backupsFolder, bool anotherInstanceRunning,
                                  const QDateTime &now = QDateTime::currentDateTime());

// What an archive holds and how its entries are named.
enum class TBackupKind {
    Dialog,           // the files and folders listed, named relative to the root
    QuickProject,     // a copy of the project database alone, under its bare file name
    QuickTranslation, // a copy of the translation database as "Backups/~kx/<file>" and the images folder's files
    TranslationImport // a copy of the translation database alone, under its bare file name
};

// Writes one backup archive into the root's "Backups" folder.
class TBackupZip {
public:
    TBackupZip(TBackupKind kind, QString rootDir);

    // The listed files and folders (a folder adds every file beneath it), relative to the
    // root. The quick kinds add their database copy themselves.
    QStringList FilesList;
    // Called with "copy" and "zip" before those steps; a failure it raises ends the backup
    // as a real one would.
    std::function<void(const QString &step)> Step;
    // Copies the database (from, to); FileCopy when empty. The open project is copied
    // through its connection, so that the copy holds committed data only.
    std::function<void(const QString &from, const QString &to)> CopyDatabase;
    // The archive takes this file's mode (the project database: a backup of it is no less
    // private); empty: a quick backup takes its database's, the dialog's the umask's.
    QString ModeOf;
    // Whether another instance of the program has the project open (the logon slots say);
    // empty: it may have, so only old work files of earlier runs are removed.
    std::function<bool()> AnotherInstanceRunning;

    // Writes "Backups/" + name + ".zip" (a free name) from FilesList and returns its path.
    // Raises qv::Exception when nothing could be written; no part-written archive stays.
    QString Zip(const QString &name);
    // The quick backups: copies the database into "Backups/~kx", zips the copy (for a
    // translation with imagesFolder's files) and deletes "Backups/~kx" on every path.
    QString QuickBackup(const QString &database, const QString &name, const QString &imagesFolder = QString());

    TBackupKind Kind() const { return m_kind; }
    QString RootDir() const { return m_root; }
    QString BackupsFolder() const { return m_root + QStringLiteral("/Backups"); }
    QString StagingFolder() const { return BackupsFolder() + QStringLiteral("/~kx"); }
    const ZipPackResult &Packed() const { return m_packed; }

private:
    TBackupKind m_kind;
    QString m_root;
    ZipPackResult m_packed;
};

} // namespace qv
