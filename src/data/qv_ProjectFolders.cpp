/*
 * Makes and deletes folders inside a project's data folder, both through one path check that
 * refuses a relative path leading out of it. Creation walks the path part by part and marks each
 * folder it had to make; deletion asks for that mark on its target. The marker file on disk is the
 * only state the two share.
 */
#include "data/qv_ProjectFolders.h"

#include "common/qv_Log.h"
#include "platform/system/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

const QString kProjectFolderMarker = QStringLiteral(".quorvane-folder");

namespace {

// The absolute, cleaned folder `relative` inside `dataPath`; empty when it leaves it.
QString Inside(const QString &dataPath, const QString &relative)
{
    // An empty relative path would name the data folder itself, and DeleteProjectFolder removes
    // what it gets from here with all its content.
    if (dataPath.isEmpty() || relative.isEmpty())
        return {};
    const QString base = QDir::cleanPath(QFileInfo(dataPath).absoluteFilePath());
    const QString rel = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(rel))
        return {};
    for (const QString &part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == u".." || part == u".")
            return {};
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + rel);
    // The slash belongs to the comparison: with base "/p/data", the path "/p/data2" would pass a
    // bare prefix test.
    if (full == base || !full.startsWith(base + QLatin1Char('/')))
        return {};
    return full;
}

bool WriteMarker(const QString &folder)
{
    // Whole or not at all: an empty marker on a full disk would stand for a folder of ours.
    return WriteFileBytes(folder + QLatin1Char('/') + kProjectFolderMarker,
                          "This folder was made by Quorvane for the project beside it.\n", nullptr, FileSync::Intermediate);
}

} // namespace

QString MakeProjectFolder(const QString &dataPath, const QString &relative)
{
    const QString full = Inside(dataPath, relative);
    if (full.isEmpty()) {
        LogMessage(QStringLiteral("MakeProjectFolder: refused ") + relative + QStringLiteral(" inside ") + dataPath);
        return {};
    }
    const QString base = QDir::cleanPath(QFileInfo(dataPath).absoluteFilePath());
    if (!QDir().mkpath(base))
        return {};
    QString at = base;
    // With "Translations/French" and Translations already there, only French is created and
    // marked.
    for (const QString &part : full.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        const QFileInfo fi(at);
        if (fi.isDir())
            continue;
        if (fi.exists() || !QDir().mkdir(at)) {
            LogMessage(QStringLiteral("MakeProjectFolder: could not create ") + at);
            return {};
        }
        // A missing marker does not fail the call: the folder is usable, but DeleteProjectFolder
        // will answer KeptUnmarked for it.
        if (!WriteMarker(at))
            LogMessage(QStringLiteral("MakeProjectFolder: could not mark ") + at);
    }
    return full;
}

bool IsProjectFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && !fi.isSymLink() && QFileInfo(folder + QLatin1Char('/') + kProjectFolderMarker).isFile();
}

TProjectFolderDelete DeleteProjectFolder(const QString &dataPath, const QString &relative)
{
    const QString full = Inside(dataPath, relative);
    if (full.isEmpty())
        return TProjectFolderDelete::KeptUnmarked;
    const QFileInfo fi(full);
    // exists() follows links, so a dangling link needs isSymLink to count as something kept, not
    // as Missing.
    if (!fi.exists() && !fi.isSymLink())
        return TProjectFolderDelete::Missing;
    // A link is never followed: what it points at is not the project's.
    if (!IsProjectFolder(full))
        return TProjectFolderDelete::KeptUnmarked;
    return QDir(full).removeRecursively() ? TProjectFolderDelete::Deleted : TProjectFolderDelete::Failed;
}

} // namespace qv
