#include "pages/qv_RestorePoints.h"

#include "common/qv_Log.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include "platform/system/CheckedFile.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv {

namespace {

QString Prefix(RestorePointKind kind) { return kind == RestorePointKind::Topic ? QStringLiteral("TS") : QStringLiteral("PS"); }

void WriteWhole(const QString &path, const QByteArray &bytes, FileSync sync)
{
    CheckedFile file(path, sync);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Could not write the restore point ") + path + QStringLiteral(": ") +
                        file.errorString());
}

TRestorePointBatch *g_restorePointBatch = nullptr;

} // namespace

namespace {

QString FailureOf(const QString &file, int errnum) { return file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errnum)); }

// Each file synced: the writeback of all started first, then each waited for, which flushes
// the disk's cache once per file.
QStringList SyncEachFile(const QStringList &files)
{
    QStringList failed;
    constexpr int kOpenAtOnce = 256;
    for (qsizetype from = 0; from < files.size(); from += kOpenAtOnce) {
        std::vector<std::pair<int, QString>> open;
        for (qsizetype i = from; i < std::min<qsizetype>(files.size(), from + kOpenAtOnce); ++i) {
            const int fd = ::open(QFile::encodeName(files[i]).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                failed << FailureOf(files[i], errno);
                continue;
            }
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            open.emplace_back(fd, files[i]);
        }
        for (const auto &[fd, name] : open) {
            if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
                failed << FailureOf(name, errno);
            ::close(fd);
        }
    }
    return failed;
}

// The file systems that hold the files synced whole, once each: their data, their inodes and
// their folders' entries reach the disk with one flush of its cache.
QStringList SyncFileSystemsOf(const QStringList &files)
{
    QStringList failed;
    std::vector<std::pair<dev_t, qsizetype>> present; // the device of each file found
    std::vector<std::pair<dev_t, qsizetype>> systems; // a file of each device
    for (qsizetype i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (::stat(QFile::encodeName(files[i]).constData(), &st) != 0) {
            failed << FailureOf(files[i], errno);
            continue;
        }
        present.emplace_back(st.st_dev, i);
        if (std::none_of(systems.begin(), systems.end(), [&](const auto &s) { return s.first == st.st_dev; }))
            systems.emplace_back(st.st_dev, i);
    }
    for (const auto &[dev, first] : systems) {
        const int fd = ::open(QFile::encodeName(files[first]).constData(), O_RDONLY | O_CLOEXEC);
        int errnum = fd < 0 ? errno : 0;
        if (fd >= 0 && ::syncfs(fd) != 0 && errno != EROFS)
            errnum = errno;
        if (fd >= 0)
            ::close(fd);
        if (errnum != 0)
            for (const auto &[d, i] : present)
                if (d == dev)
                    failed << FailureOf(files[i], errnum);
    }
    return failed;
}

} // namespace

QStringList SyncRestorePointFiles(const QStringList &files)
{
    // From this many files on, one sync of their file system, a flush of the disk's cache
    // for them all, is far cheaper than a flush for each (thousands in a project-wide run).
    constexpr qsizetype kWholeFileSystemFrom = 64;
    return files.size() >= kWholeFileSystemFrom ? SyncFileSystemsOf(files) : SyncEachFile(files);
}

TRestorePointBatch::TRestorePointBatch() : m_outer(std::exchange(g_restorePointBatch, this)) {}

TRestorePointBatch::~TRestorePointBatch()
{
    g_restorePointBatch = m_outer;
    try {
        for (const QString &failure : SyncRestorePointFiles(m_files))
            SiMain().LogError(QStringLiteral("EXCEPTION Saving Restore Point: ") + failure);
    } catch (...) {
        // Each failure is logged above; a destructor must not throw.
    }
}

TRestorePointBatch *TRestorePointBatch::Current() { return g_restorePointBatch; }

QString RestorePointFolder(const QString &dataPath, RestorePointKind kind, int id)
{
    QString base = dataPath;
    if (!base.isEmpty() && !base.endsWith(u'/') && !base.endsWith(u'\\'))
        base += u'/';
    return base + QStringLiteral("Restore Points/") + (kind == RestorePointKind::Topic ? u'T' : u'P') +
           QString::number(id);
}

QFileInfoList ListRestorePoints(const QString &folder, RestorePointKind kind)
{
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList({Prefix(kind) + QStringLiteral("*.qvr")}, QDir::Files);
    // Newest first; equal times keep the later stamp first so that the order is stable.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return a.fileName() > b.fileName();
    });
    return files;
}

QString RestorePointStamp(uint32_t ticks) { return QStringLiteral("%1").arg(ticks, 8, 16, QLatin1Char('0')).toUpper(); }

QString RestorePointTwin(const QFileInfo &scrollingFile)
{
    const QString name = scrollingFile.fileName();
    if (!name.startsWith(QLatin1String("TS"), Qt::CaseInsensitive))
        return {};
    return scrollingFile.dir().filePath(QStringLiteral("TN") + name.mid(2));
}

RestorePointWrite WriteRestorePoint(const QString &folder, RestorePointKind kind, int count, uint32_t ticks,
                                    const QByteArray &scrolling, const QByteArray &nonscrolling, FileSync sync)
{
    RestorePointWrite result;
    if (count <= 0)
        return result;
    // A folder made here holds nothing yet: no point to rotate out, every stamp free. A page's
    // first restore point (every page of a project-wide run) so needs neither a listing nor a
    // look for its names.
    const QByteArray folderPath = QFile::encodeName(folder);
    const bool made = ::mkdir(folderPath.constData(), 0777) == 0;
    if (!made && !QDir().mkpath(folder))
        throw Exception(QStringLiteral("Could not create the folder ") + folder);
    const QFileInfoList files = made ? QFileInfoList() : ListRestorePoints(folder, kind);
    if (files.size() >= count) {
        const QFileInfo &victim = files.at(count - 1);
        if (QFile::remove(victim.filePath()))
            result.Deleted << victim.filePath();
        const QString twin = RestorePointTwin(victim);
        if (!twin.isEmpty() && QFile::exists(twin) && QFile::remove(twin))
            result.Deleted << twin;
    }
    // Tick counts repeat within a millisecond and after a restart: never overwrite a point.
    QDir dir(folder);
    uint32_t stamp = ticks;
    const auto taken = [&](uint32_t s) {
        const QString text = RestorePointStamp(s) + QStringLiteral(".qvr");
        if (kind == RestorePointKind::Popup)
            return dir.exists(QStringLiteral("PS") + text);
        return dir.exists(QStringLiteral("TS") + text) || dir.exists(QStringLiteral("TN") + text);
    };
    for (int guard = 0; !made && taken(stamp); ++guard) {
        if (guard > 1000000)
            throw Exception(QStringLiteral("No free restore point name in ") + folder);
        ++stamp;
    }
    result.Stamp = RestorePointStamp(stamp);
    const QString suffix = result.Stamp + QStringLiteral(".qvr");
    if (kind == RestorePointKind::Topic) {
        WriteWhole(dir.filePath(QStringLiteral("TN") + suffix), nonscrolling, sync);
        result.Written << dir.filePath(QStringLiteral("TN") + suffix);
        WriteWhole(dir.filePath(QStringLiteral("TS") + suffix), scrolling, sync);
        result.Written << dir.filePath(QStringLiteral("TS") + suffix);
    } else {
        WriteWhole(dir.filePath(QStringLiteral("PS") + suffix), scrolling, sync);
        result.Written << dir.filePath(QStringLiteral("PS") + suffix);
    }
    return result;
}

} // namespace qv
