#pragma once
// Values as the layer holds them: one cell per column and row, keeping SQLite's storage
// class so that a value written back compares equal to what was read. Internal to the layer.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

struct sqlite3_stmt;

namespace qv::detail {

// A value of a blob or memo column that has not been read yet (and is known not to be NULL).
struct Unloaded {
    bool operator==(const Unloaded &) const { return true; }
};

using Cell = std::variant<std::monostate, qint64, double, QString, QByteArray, Unloaded>;

inline bool IsNull(const Cell &c) { return std::holds_alternative<std::monostate>(c); }

Cell CellFromColumn(sqlite3_stmt *st, int col);
// Binding returns an SQLite result code.
int BindCell(sqlite3_stmt *st, int idx, const Cell &c);
// Throws DatabaseError for a value type that cannot be stored.
int BindVariant(sqlite3_stmt *st, int idx, const QVariant &v);
QVariant CellToVariant(const Cell &c);

// Dates are stored as text "yyyy-MM-dd HH:mm:ss" (with ".zzz" when there are milliseconds),
// which the standard sqlite3 tool shows and compares as it is; numbers are read as the
// day counts of the original databases (days since 30 December 1899).
QString DateTimeToStorage(const QDateTime &dt);
QDateTime DateTimeFromText(QStringView s, bool *ok);
QDateTime DateTimeFromJetDays(double days);
double DateTimeToJetDays(const QDateTime &dt);

} // namespace qv::detail
