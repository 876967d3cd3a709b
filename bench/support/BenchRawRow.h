#pragma once
// The floor of the option-dialog benchmarks: the first row of a table read through the
// SQLite C API and every column written back as it was, by rowid.

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace qv::bench {

inline void RawRowReadAndWriteBack(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, QByteArray("select rowid, * from ").append(table).constData(), -1, &read, nullptr);
    if (sqlite3_step(read) == SQLITE_ROW) {
        const int n = sqlite3_column_count(read);
        QByteArray sql = QByteArray("update ").append(table).append(" set ");
        for (int i = 1; i < n; ++i)
            sql += QByteArray(i > 1 ? ", " : "") + '"' + sqlite3_column_name(read, i) + "\" = ?";
        sql += " where rowid = " + QByteArray::number(sqlite3_column_int64(read, 0));
        sqlite3_stmt *write = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &write, nullptr);
        for (int i = 1; i < n; ++i)
            sqlite3_bind_value(write, i, sqlite3_column_value(read, i));
        sqlite3_step(write);
        sqlite3_finalize(write);
    }
    sqlite3_finalize(read);
    sqlite3_close(db);
}

} // namespace qv::bench
