/*
 * Swaps a closed SQLite file for a compacted copy of itself so that its name always points to a
 * complete database. CompactDatabaseFile makes the copy under a free name, has CheckCompactedCopy
 * compare it with the original, renews the backup and then renames the copy over the original.
 * Failures come back as text in the outcome, and each exit after a failure removes the temporary
 * copy first.
 */
#include "data/qv_CompactDatabase.h"

#include "common/qv_generic.h"
#include "platform/database/Connection.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sqlite3.h>

namespace qv {

namespace {

// Rows of every table, through a connection of the program (its NOCASE is the one the
// indexes were built with).
QMap<QString, qint64> RowCounts(Connection &c)
{
    // Quotes inside a table name are doubled for the SQL identifier: a"b is queried as "a""b".
    QMap<QString, qint64> out;
    for (const QString &table : c.GetTableNames()) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "SELECT count(*) FROM \"" + QString(table).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
        // When preparing fails, SQLite leaves the statement null, so throwing here leaks nothing.
        if (sqlite3_prepare_v2(c.Handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception(QStringLiteral("Cannot count the rows of ") + table);
        if (sqlite3_step(st) == SQLITE_ROW)
            out.insert(table, sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    return out;
}

} // namespace

QString CheckCompactedCopy(const QString &original, const QString &copy)
{
    try {
        Connection a, b;
        a.Open(original, OpenMode::ReadOnly);
        b.Open(copy, OpenMode::ReadOnly);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(b.Handle(), "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("the integrity check could not run");
        QString result;
        // A healthy database gives the single row "ok"; otherwise the first row describes a
        // problem and becomes the reason. With no row at all the result stays empty, which also
        // counts as failed.
        if (sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (result != u"ok")
            return QStringLiteral("the integrity check reports: ") + result;
        // The maps compare names as well as counts, so a table missing from the copy is caught
        // even if it was empty.
        if (RowCounts(a) != RowCounts(b))
            return QStringLiteral("the row counts differ");
        return {};
    } catch (const std::exception &e) {
        return What(e);
    }
}

QString CompactStem(const QString &file)
{
    return file.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive) ? file.chopped(4) : file;
}

QString FreeCompactTarget(const QString &file)
{
    // Never over a file of another project or language: "Guide1.mdb" may be one.
    QString temp = CompactStem(file) + QStringLiteral("1.mdb");
    // Counting starts at 2 because the name without a number is the first: after "Guide1.mdb"
    // comes "Guide1_2.mdb".
    for (int n = 2; QFileInfo::exists(temp); ++n)
        temp = CompactStem(file) + QStringLiteral("1_%1.mdb").arg(n);
    return temp;
}

TCompactOutcome CompactDatabaseFile(const QString &file, const QString &backup, const TCompactHooks &hooks)
{
    TCompactOutcome out;
    const auto log = [&](const QString &line) {
        if (hooks.log)
            hooks.log(line);
    };
    // The hook stands in for the last rename alone; the backup's rename below calls
    // ReplaceFileAtomically directly.
    const auto replace = [&](const QString &from, const QString &to) {
        return hooks.replace ? hooks.replace(from, to) : ReplaceFileAtomically(from, to);
    };
    const QString temp = FreeCompactTarget(file);
    log(QStringLiteral("Temp Project = ") + temp);
    try {
        out.oldSize = QFileInfo(file).size();
        Connection::CompactFile(file, temp);
        const QString why = hooks.check ? hooks.check(file, temp) : CheckCompactedCopy(file, temp);
        if (!why.isEmpty()) {
            QFile::remove(temp);
            out.why = why;
            out.checkFailed = true;
            return out;
        }
        // The file keeps its name at every step: the backup is a copy of the original written
        // beside the old backup and renamed over it, and the compacted copy then replaces the
        // original in one rename.
        const QString freshBackup = FreeCompactTarget(backup + QStringLiteral(".mdb"));
        if (!FileCopy(file, freshBackup)) {
            QFile::remove(temp);
            out.why = QStringLiteral("The file ") + file + QStringLiteral(" could not be copied to ") + backup;
            return out;
        }
        if (!ReplaceFileAtomically(freshBackup, backup)) {
            QFile::remove(freshBackup);
            QFile::remove(temp);
            out.why = QStringLiteral("The backup ") + backup + QStringLiteral(" could not be replaced");
            return out;
        }
        // By now the backup already holds the current original, so a failure here costs the older
        // backup but no project data.
        if (!replace(temp, file)) {
            QFile::remove(temp);
            out.why = QStringLiteral("The compacted copy ") + temp + QStringLiteral(" could not take the name ") + file +
                      QStringLiteral("; the file is unchanged");
            return out;
        }
        out.newSize = QFileInfo(file).size();
        out.compacted = true;
    } catch (const std::exception &e) {
        QFile::remove(temp);
        out.why = What(e);
    }
    return out;
}

} // namespace qv
