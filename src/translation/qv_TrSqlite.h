#pragma once
// Statements on the SQLite handle of a translation package, for the copies between a package
// and the project that go column by column past the data sets.

#include "platform/system/Exception.h"

#include <QString>
#include <memory>
#include <sqlite3.h>

namespace qv {

struct TrStmtDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using TrStmt = std::unique_ptr<sqlite3_stmt, TrStmtDeleter>;

// Raises with the engine's reason and the statement.
inline TrStmt PrepareTrStmt(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        throw Exception(why + QStringLiteral(" (") + sql + QLatin1Char(')'));
    }
    return TrStmt(st);
}

// A text column of the current row; empty for NULL.
inline QString TrColumnText(sqlite3_stmt *st, int column)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return t ? QString::fromUtf8(t) : QString();
}

// A table or column name as SQL takes it, whatever it holds.
inline QString TrSqlName(const QString &name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace qv
