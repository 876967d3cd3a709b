#pragma once
// Values as the layer holds them: one cell per column and row, keeping SQLite's storage
// class so that a value written back compares equal to what was read. Internal to the layer.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory_resource>
#include <variant>

struct sqlite3_stmt;

namespace qv::detail {

// A value of a blob or memo column that has not been read yet (and is known not to be NULL).
struct Unloaded {
    bool operator==(const Unloaded &) const { return true; }
};

// Text kept in the memory of the dataset's rows (UTF-16): loading thousands of rows then
// costs no allocation per text. It never leaves the layer as it is; readers get a QString.
struct PoolText {
    const char16_t *data;
    qsizetype size;
    QStringView View() const { return QStringView(data, size); }
    bool operator==(const PoolText &o) const { return View() == o.View(); }
};

using Cell = std::variant<std::monostate, qint64, double, QString, QByteArray, Unloaded, PoolText>;
enum CellKind { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4, kUnloaded = 5, kPoolText = 6 };

inline bool IsNull(const Cell &c) { return std::holds_alternative<std::monostate>(c); }
inline bool IsText(const Cell &c) { return c.index() == kText || c.index() == kPoolText; }
// The text of a text cell (either form).
inline QStringView TextOf(const Cell &c)
{
    return c.index() == kText ? QStringView(std::get<QString>(c)) : std::get<PoolText>(c).View();
}
// Equal values whatever their storage: a text read in bulk (PoolText) and the same text
// read back after a write (QString) are the same value.
inline bool SameCell(const Cell &a, const Cell &b)
{
    if (IsText(a) && IsText(b))
        return TextOf(a) == TextOf(b);
    return a == b;
}
inline QString TextString(const Cell &c)
{
    return c.index() == kText ? std::get<QString>(c) : std::get<PoolText>(c).View().toString();
}

Cell CellFromColumn(sqlite3_stmt *st, int col);
// The same, with text placed in the pool.
Cell CellFromColumn(sqlite3_stmt *st, int col, std::pmr::memory_resource &pool);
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
