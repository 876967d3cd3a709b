#pragma once
// Compact and Repair of a closed database file, shared by the project's and a translation's
// command: the compacted copy is written under a free temporary name and checked (it opens,
// passes SQLite's integrity check, holds as many rows in every table) before anything is
// renamed; the original is kept as the backup, and the previous backup goes only once the
// new one is in place. On any failure the original stays (or is put back) under its name.

#include <QString>
#include <functional>

namespace qv {

// Empty when the compacted copy opens, passes the integrity check and holds as many rows
// in every table as the original; otherwise why not.
QString CheckCompactedCopy(const QString &original, const QString &copy);

struct TCompactOutcome {
    bool compacted = false;
    // Why not, when not; `checkFailed` when it was the copy's check that refused.
    QString why;
    bool checkFailed = false;
    qint64 oldSize = 0, newSize = 0;
};

struct TCompactHooks {
    // Replaces the check of the copy (a test makes it fail).
    std::function<QString(const QString &original, const QString &copy)> check;
    // Replaces the final rename of a file over another (a test makes it fail).
    std::function<bool(const QString &from, const QString &to)> replace;
    // Called with each line worth logging.
    std::function<void(const QString &)> log;
};

// `file` without ".mdb" (its last four characters), as the companion names are made.
QString CompactStem(const QString &file);
// "<stem>1.mdb", or "<stem>1_2.mdb" and on when that is taken.
QString FreeCompactTarget(const QString &file);

// Compacts the closed `file`, keeping the original as `backup`.
TCompactOutcome CompactDatabaseFile(const QString &file, const QString &backup, const TCompactHooks &hooks = {});

} // namespace qv
