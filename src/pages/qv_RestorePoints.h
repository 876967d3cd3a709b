#pragma once
// Restore points: byte copies of a page's stored blobs taken before each save, in
// "<data folder>Restore Points/T<ID>" (topics: a pair "TN<stamp>.qvr" non-scrolling and
// "TS<stamp>.qvr" scrolling region) or ".../P<ID>" (popups: "PS<stamp>.qvr"). The stamp is
// the millisecond tick count as eight upper-case hex digits; files are ordered by their
// last-modified time, newest first. Errors raise qv::Exception.

#include "platform/system/CheckedFile.h"

#include <QByteArray>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

namespace qv {

enum class RestorePointKind { Topic, Popup };

// The folder of a page's restore points; dataPath ends with a separator.
QString RestorePointFolder(const QString &dataPath, RestorePointKind kind, int id);

// The restore-point files of the folder ("TS*.qvr" for topics, "PS*.qvr" for popups),
// newest first.
QFileInfoList ListRestorePoints(const QString &folder, RestorePointKind kind);

// The eight hex digits of a stamp.
QString RestorePointStamp(uint32_t ticks);

struct RestorePointWrite {
    QString Stamp;          // the stamp the new files carry
    QStringList Deleted;    // files the rotation removed (full paths)
    QStringList Written;    // files written, in order
};

// Writes one restore point when count > 0 (nothing, not even the folder, otherwise). With
// at least count files present, the count-th newest goes (for a topic with its "TN" twin).
// A stamp already used in the folder is increased until every name of the new point is
// free. Each file is written whole before it takes its name; with FileSync::Intermediate it
// is not synced, and a caller writing many syncs the Written files itself before it stores
// the pages they stand before.
RestorePointWrite WriteRestorePoint(const QString &folder, RestorePointKind kind, int count, uint32_t ticks,
                                    const QByteArray &scrolling, const QByteArray &nonscrolling = {},
                                    FileSync sync = FileSync::Kept);

// Restore-point files written without a sync (FileSync::Intermediate) made durable together.
// A few are synced each (the writeback of all started first, then each waited for); many, as
// a project-wide run writes, by one sync of the file system that holds them, which flushes
// the disk's cache once instead of once per file (it also writes what else is pending on that
// file system). The files that could not be synced or are gone, each with the reason
// ("<file>: <reason>").
QStringList SyncRestorePointFiles(const QStringList &files);

// While one lives (on the GUI thread), the page saves write their restore points without a
// sync each and tell it the files; its end syncs them all at once. A run that saves many pages
// in one journal keeps it alive around the saves and commits the pages only after it ended, so
// that each restore point is on the disk before the page it stands before. One save alone (no
// batch) syncs its own restore point, as the author expects of a save.
class TRestorePointBatch {
public:
    TRestorePointBatch();
    ~TRestorePointBatch();
    TRestorePointBatch(const TRestorePointBatch &) = delete;
    TRestorePointBatch &operator=(const TRestorePointBatch &) = delete;

    // The innermost batch alive, or nullptr.
    static TRestorePointBatch *Current();
    void Written(const QStringList &files) { m_files += files; }
    const QStringList &Files() const { return m_files; }

private:
    QStringList m_files;
    TRestorePointBatch *m_outer;
};

// The two file names of a listed restore point (scrolling, non-scrolling; the second is
// empty for a popup).
QString RestorePointTwin(const QFileInfo &scrollingFile);

} // namespace qv
