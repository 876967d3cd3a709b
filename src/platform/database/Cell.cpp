/*
 * Converts values between SQLite columns and parameters, the Cell variant and QVariant, and dates
 * between QDateTime and their stored forms. Reading goes from a statement's column to a Cell and
 * from there to a QVariant; writing binds a Cell or a QVariant to a parameter, with dates turned
 * into text on the way. The functions keep no state of their own. Bind functions hand SQLite's
 * result code back to the caller, while BindVariant also throws for values it has no storage form
 * for.
 */
#include "platform/database/Cell.h"

#include "platform/database/DatabaseError.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace qv::detail {

Cell CellFromColumn(sqlite3_stmt *st, int col)
{
    // The storage class of this one value decides, not the column's declared type. It is read
    // before any column call that might convert the value, since SQLite leaves the type undefined
    // after a conversion.
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, col);
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        // The text is fetched before its length, because fetching may convert it to UTF-8 and
        // change the byte count. Passing the length keeps embedded NUL characters.
        return QString::fromUtf8(p, sqlite3_column_bytes(st, col));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(st, col));
        const int n = sqlite3_column_bytes(st, col);
        // SQLite returns a null pointer for a zero-length blob. QByteArray("") is empty but not
        // null, and so stays distinct from the monostate of a NULL column.
        return n > 0 ? QByteArray(p, n) : QByteArray("");
    }
    default:
        return std::monostate{};
    }
}

// The PoolText returned only points into the pool, so the pool's memory must outlive the cell and
// its copies.
Cell CellFromColumn(sqlite3_stmt *st, int col, std::pmr::memory_resource &pool)
{
    if (sqlite3_column_type(st, col) != SQLITE_TEXT)
        return CellFromColumn(st, col);
    const auto *p = reinterpret_cast<const unsigned char *>(sqlite3_column_text(st, col));
    const int n = sqlite3_column_bytes(st, col);
    // A UTF-8 text never has more UTF-16 units than bytes.
    auto *out = static_cast<char16_t *>(pool.allocate(size_t(std::max(n, 1)) * sizeof(char16_t), alignof(char16_t)));
    int i = 0;
    // ASCII bytes widen one to one, so a purely ASCII text needs no temporary QString.
    while (i < n && p[i] < 0x80) {
        out[i] = p[i];
        ++i;
    }
    if (i == n)
        return PoolText{out, n};
    // Everything before i was ASCII, so i is on a character boundary. The bytes 61 C3 A9 ("aé")
    // give n = 3, i = 1, one decoded unit and a final size of 2.
    const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(p) + i, n - i);
    std::copy(rest.utf16(), rest.utf16() + rest.size(), out + i);
    return PoolText{out, i + rest.size()};
}

namespace {

int BindText(sqlite3_stmt *st, int idx, QStringView s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning; u is destroyed at the end of
    // this function.
    return sqlite3_bind_text64(st, idx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindBlob(sqlite3_stmt *st, int idx, const QByteArray &b)
{
    // An empty array is an empty blob, not NULL.
    if (b.isEmpty())
        return sqlite3_bind_zeroblob(st, idx, 0);
    return sqlite3_bind_blob64(st, idx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
}

} // namespace

int BindCell(sqlite3_stmt *st, int idx, const Cell &c)
{
    // The bare numbers are positions in the Cell variant and must stay in step with CellKind.
    switch (c.index()) {
    case 1:
        return sqlite3_bind_int64(st, idx, std::get<qint64>(c));
    case 2:
        return sqlite3_bind_double(st, idx, std::get<double>(c));
    case kText:
    case kPoolText:
        return BindText(st, idx, TextOf(c));
    case 4:
        return BindBlob(st, idx, std::get<QByteArray>(c));
    default:
        return sqlite3_bind_null(st, idx);
    }
}

int BindVariant(sqlite3_stmt *st, int idx, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, idx);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, idx, v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // SQLite integers are signed 64-bit: 9223372036854775807 still fits, but one more would
        // turn negative in the cast below.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            throw DatabaseError(QStringLiteral("Number too large to store: %1").arg(u));
        return sqlite3_bind_int64(st, idx, qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, idx, v.toDouble());
    case QMetaType::QString:
        return BindText(st, idx, v.toString());
    case QMetaType::QChar:
        return BindText(st, idx, QString(v.toChar()));
    case QMetaType::QByteArray:
        return BindBlob(st, idx, v.toByteArray());
    case QMetaType::QDateTime:
        return BindText(st, idx, DateTimeToStorage(v.toDateTime()));
    case QMetaType::QDate:
        return BindText(st, idx, DateTimeToStorage(v.toDate().startOfDay()));
    case QMetaType::QTime:
        // A bare time is put on day zero of the day counts: 14:30 becomes "1899-12-30 14:30:00".
        return BindText(st, idx, DateTimeToStorage(QDateTime(QDate(1899, 12, 30), v.toTime())));
    case QMetaType::Nullptr:
        return sqlite3_bind_null(st, idx);
    default:
        if (v.canConvert<QString>())
            return BindText(st, idx, v.toString());
        throw DatabaseError(QStringLiteral("A value of type %1 cannot be stored").arg(QString::fromLatin1(v.typeName())));
    }
}

QVariant CellToVariant(const Cell &c)
{
    switch (c.index()) {
    case 1:
        return QVariant(std::get<qint64>(c));
    case 2:
        return QVariant(std::get<double>(c));
    case kText:
    case kPoolText:
        // TextString copies pool text into a QString, so the variant does not depend on the pool.
        return QVariant(TextString(c));
    case 4:
        return QVariant(std::get<QByteArray>(c));
    default:
        return QVariant();
    }
}

QString DateTimeToStorage(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QTime t = dt.time();
    return dt.date().toString(u"yyyy-MM-dd")
        + (t.msec() ? t.toString(u" HH:mm:ss.zzz") : t.toString(u" HH:mm:ss"));
}

namespace {

// Reads exactly count digits from position at. After a failure, value may hold a partial number or
// be untouched.
bool Digits(QStringView s, qsizetype at, int count, int &value)
{
    if (at + count > s.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[at + i];
        if (!c.isDigit())
            return false;
        value = value * 10 + c.digitValue();
    }
    return true;
}

} // namespace

QDateTime DateTimeFromText(QStringView s, bool *ok)
{
    *ok = false;
    s = s.trimmed();
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    // The order matters: the length test comes before the separators are indexed.
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != u'-' || !Digits(s, 5, 2, mo) || s[7] != u'-'
        || !Digits(s, 8, 2, d))
        return {};
    qsizetype i = 10;
    if (i < s.size()) {
        if (s[i] != u' ' && s[i] != u'T')
            return {};
        ++i;
        // Hours and minutes are required once a separator follows the date; seconds, fraction and
        // Z are optional.
        if (!Digits(s, i, 2, h) || i + 5 > s.size() || s[i + 2] != u':' || !Digits(s, i + 3, 2, mi))
            return {};
        i += 5;
        if (i < s.size() && s[i] == u':') {
            if (!Digits(s, i + 1, 2, se))
                return {};
            i += 3;
            if (i < s.size() && s[i] == u'.') {
                ++i;
                int scale = 100;
                while (i < s.size() && s[i].isDigit()) {
                    // ".5" gives 500 ms. ".1234" gives 100 + 20 + 3 = 123, as scale has reached 0
                    // by the fourth digit and further digits add nothing.
                    ms += s[i].digitValue() * scale;
                    scale /= 10;
                    ++i;
                }
            }
        }
        if (i < s.size() && s[i] == u'Z')
            ++i;
        if (i != s.size())
            return {};
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    // Digits alone do not make a date: 30 February or hour 24 is rejected here, with ok still
    // false.
    if (!date.isValid() || !time.isValid())
        return {};
    *ok = true;
    return QDateTime(date, time);
}

QDateTime DateTimeFromJetDays(double v)
{
    // Keeps NaN, infinities and huge counts away from the integer conversions below.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return {};
    double whole = std::trunc(v);
    // The fraction counts forward from midnight even when the day is negative: -1.25 is 29
    // December 1899, 06:00.
    qint64 ms = std::llround(std::fabs(v - whole) * 86400000.0);
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 becomes day 2 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += v < 0 ? -1 : 1;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double DateTimeToJetDays(const QDateTime &dt)
{
    const double days = double(QDate(1899, 12, 30).daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the fraction is subtracted, to match DateTimeFromJetDays: 29 December 1899,
    // 06:00 is -1 - 0.25 = -1.25. Adding it would give -0.75, which reads back as 30 December,
    // 18:00.
    return days < 0 ? days - frac : days + frac;
}

} // namespace qv::detail
