/*
 * Names backup archives, writes them into the Backups folder and clears away what interrupted runs
 * left there. Zip packs the listed files straight from the project root, while QuickBackup first
 * copies the database into a staging folder and packs that copy. Both need a root, sweep old
 * leftovers first and end in WriteArchive, which chooses an unused name and deletes an archive
 * that turned out empty or incomplete. Failures are thrown as exceptions. The callbacks for
 * progress, database copying and detecting another instance may be left unset.
 */
#include "tools/qv_BackupZip.h"

#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qv {

// The result may hold slashes, dots and colons, so it has to pass through CleanBackupName before
// it can be part of a file name.
QString BackupMomentText(const QDateTime &when, const QLocale &locale)
{
    // The long time form may carry a time zone; the name keeps hours, minutes and seconds.
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

// Turns "3/4 21:05:03" into "3-4 21-05-03" and "v1.2" into "v12". As every dot goes, it must run
// before the .zip ending is added.
QString CleanBackupName(const QString &name)
{
    QString s = name;
    for (QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\')})
        s.replace(c, QLatin1Char('-'));
    s.remove(QLatin1Char('.'));
    return s;
}

// The whole text is cleaned at the end, so characters in the project name and the reason are
// covered as well as those in the time.
QString BackupArchiveName(const QString &project, const QString &when, const QString &reason)
{
    QString name = QStringLiteral("Backup of [") + project + QStringLiteral("] ") + when;
    if (!reason.isEmpty())
        name += QLatin1Char(' ') + reason;
    return CleanBackupName(name);
}

QString TranslationBackupName(const QString &language, const QString &when)
{
    return CleanBackupName(QStringLiteral("Backup of Translation [") + language + QStringLiteral("] Prior to Cascade Changes ") +
                           when);
}

// Expects a name without its ending. With "A.zip" taken it tries "A 2.zip", then "A 3.zip", until
// one is free, so an earlier backup is not overwritten.
QString FreeBackupArchivePath(const QString &folder, const QString &name)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    QString path = base + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".zip");
    return path;
}

namespace {

// The newest change of a file, or of anything in a folder.
QDateTime LastTouched(const QFileInfo &fi)
{
    QDateTime newest = fi.lastModified();
    if (fi.isDir()) {
        // A folder's own time does not change when a file deep inside it is written, so everything
        // below it is looked at, hidden entries included.
        QDirIterator it(fi.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            newest = std::max(newest, it.fileInfo().lastModified());
        }
    }
    return newest;
}

} // namespace

// Deletes unfinished archives and the two work folders directly inside the Backups folder and
// returns the names that went. What cannot be deleted is left out of the list without an error.
QStringList RemoveStaleBackupWork(const QString &backupsFolder, bool anotherInstanceRunning, const QDateTime &now)
{
    // Matches "A.zip.part" and "A.zip.part.x7Kq2b", but neither the finished "A.zip" nor an ending
    // that is not exactly six letters or digits.
    static const QRegularExpression part(QStringLiteral("^.+\\.zip\\.part(\\.[A-Za-z0-9]{6})?$"), QRegularExpression::CaseInsensitiveOption);
    QStringList removed;
    const QDir dir(backupsFolder);
    // The test for an empty path matters: QDir takes an empty path as the current folder, which
    // would then be swept.
    if (backupsFolder.isEmpty() || !dir.exists())
        return removed;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = fi.fileName();
        const bool work = fi.isDir() ? name == QLatin1String("~restore") || name == QLatin1String("~kx")
                                     : !fi.isSymLink() && part.match(name).hasMatch();
        // isDir follows links, so a link named like a work folder would get this far; skipping it
        // keeps the removal out of the link's target.
        if (!work || fi.isSymLink())
            continue;
        // The leftovers may be the other instance's work in progress, so only those untouched for
        // at least the limit are removed. With no other instance, age does not matter.
        if (anotherInstanceRunning && LastTouched(fi).secsTo(now) < kStaleBackupWorkSeconds)
            continue;
        const bool gone = fi.isDir() ? QDir(fi.absoluteFilePath()).removeRecursively() : QFile::remove(fi.absoluteFilePath());
        if (gone)
            removed << name;
    }
    if (!removed.isEmpty())
        LogMessage(QStringLiteral("Removed what earlier backups or restores left in %1: %2").arg(backupsFolder, removed.join(QStringLiteral(", "))));
    return removed;
}

namespace {
// Stops at one character, so a root of "/" stays whole.
QString WithoutSlash(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Packs names relative to base into a free name in folder; nothing stays when nothing was packed.
QString WriteArchive(const QString &folder, const QString &base, const QStringList &names, const QString &name,
                     ZipPackResult &packed, const QString &modeOf)
{
    // The name is a file name in the Backups folder: one typed with a folder in it would
    // write elsewhere.
    const QString trimmed = name.trimmed();
    // Blanks around the name do not hide an empty one or a "..", because these tests use the
    // trimmed text.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw Exception(QStringLiteral("The file name \"") + name + QStringLiteral("\" cannot be used: a backup's name may not be empty or name a folder."));
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("The folder could not be created: ") + folder);
    // As the path was free, the removals below can only hit the archive made here.
    const QString archive = FreeBackupArchivePath(folder, name);
    // The archive is written beside its name and renamed into place once whole.
    const QFileDevice::Permissions mode = !modeOf.isEmpty() && QFileInfo(modeOf).isFile() ? QFile::permissions(modeOf)
                                                                                          : QFileDevice::Permissions();
    packed = ZipFiles(base, names, archive, 6, mode);
    if (packed.added.isEmpty()) {
        QFile::remove(archive);
        throw Exception(QStringLiteral("There was nothing to back up."));
    }
    // A single refused file discards the whole archive, so the author does not keep a backup that
    // lacks files.
    if (!packed.refused.isEmpty()) {
        QFile::remove(archive);
        throw Exception(QStringLiteral("These files lie outside the project folder: ") + packed.refused.join(QStringLiteral(", ")));
    }
    return archive;
}
} // namespace

// An empty root stays empty through the clean-up, and Zip and QuickBackup take that as no open
// project.
TBackupZip::TBackupZip(TBackupKind kind, QString rootDir) : m_kind(kind), m_root(WithoutSlash(QDir::cleanPath(rootDir))) {}

QString TBackupZip::Zip(const QString &name)
{
    if (m_root.isEmpty())
        throw Exception(QStringLiteral("No project is open"));
    // Without the callback another instance is assumed to be running, so recent leftovers are
    // spared.
    RemoveStaleBackupWork(BackupsFolder(), !AnotherInstanceRunning || AnotherInstanceRunning());
    if (Step)
        Step(QStringLiteral("zip"));
    return WriteArchive(BackupsFolder(), m_root, FilesList, name, m_packed, ModeOf);
}

QString TBackupZip::QuickBackup(const QString &database, const QString &name, const QString &imagesFolder)
{
    if (m_root.isEmpty())
        throw Exception(QStringLiteral("No project is open"));
    if (database.isEmpty() || !QFileInfo(database).isFile())
        throw Exception(QStringLiteral("The database was not found: ") + database);
    const QString staging = StagingFolder();
    // Declared before the staging folder is made, so its destructor removes the folder on each way
    // out, exceptions included.
    struct Cleanup {
        QString folder;
        ~Cleanup() { DeleteFolder(folder); }
    } cleanup{staging};
    RemoveStaleBackupWork(BackupsFolder(), !AnotherInstanceRunning || AnotherInstanceRunning());
    // The sweep may have spared a recent staging folder, so it is emptied here; an old copy must
    // not end up in the new archive.
    DeleteFolder(staging);
    if (!QDir().mkpath(staging))
        throw Exception(QStringLiteral("The folder could not be created: ") + staging);
    const QString fileName = QFileInfo(database).fileName();
    const QString copy = staging + QLatin1Char('/') + fileName;
    if (Step)
        Step(QStringLiteral("copy"));
    QString why;
    if (CopyDatabase)
        CopyDatabase(database, copy);
    else if (!CopyFileChecked(database, copy, &why, FileSync::Intermediate))
        throw Exception(QStringLiteral("The database %1 could not be copied for the backup: %2").arg(database, why));
    // The callback reports no result, so the presence of the copy is what shows that it worked.
    if (!QFileInfo(copy).isFile())
        throw Exception(QStringLiteral("The database could not be copied: ") + database);
    if (Step)
        Step(QStringLiteral("zip"));
    // By default the mode comes from the original database, not from the staged copy.
    const QString modeOf = ModeOf.isEmpty() ? database : ModeOf;
    QString archive;
    if (m_kind == TBackupKind::QuickTranslation) {
        // Paths relative to the root: the copy under "Backups/~kx", the images in their folder.
        const QDir root(m_root);
        QStringList names = FilesList;
        names << root.relativeFilePath(copy);
        if (!imagesFolder.isEmpty() && QFileInfo(imagesFolder).isDir())
            names << root.relativeFilePath(QDir::cleanPath(imagesFolder));
        archive = WriteArchive(BackupsFolder(), m_root, names, name, m_packed, modeOf);
    } else {
        // The copy alone, without a folder.
        archive = WriteArchive(BackupsFolder(), staging, {fileName}, name, m_packed, modeOf);
    }
    return archive;
}

} // namespace qv
