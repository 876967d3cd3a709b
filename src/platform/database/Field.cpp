/*
 * Converts between the loosely typed cells of a dataset row and the typed values a field offers.
 * The typed getters fetch the cell with the dataset's ReadCell and switch on what it really holds,
 * using the declared type where the same content can mean different things. The setters switch on
 * the declared type, bring the value into its stored form and pass it to WriteCell. Variants,
 * streams and files go through these same conversions. The typed getters read null as zero, false
 * or empty, so a caller who must tell them apart has to ask IsNull.
 */
#include "platform/database/Field.h"

#include "platform/database/DataSet.h"
#include "platform/database/DatabaseError.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include "platform/system/CheckedFile.h"
#include <cmath>
#include <limits>
#include <optional>

namespace qv {

using detail::Cell;
using detail::Unloaded;

// Looks for pieces of the declared name, and the first hit wins, so the order of the tests is part
// of the result. A length does no harm: "varchar(50)" is found by CHAR and becomes String. An
// empty or unrecognised name gives Unknown.
FieldType FieldTypeOfDeclared(const QString &declaredType, bool autoIncrement)
{
    if (autoIncrement)
        return FieldType::AutoInc;
    const QString u = declaredType.toUpper();
    auto has = [&](const char *s) { return u.contains(QLatin1String(s)); };
    if (u.isEmpty())
        return FieldType::Unknown;
    if (has("COUNTER") || has("AUTOINCREMENT"))
        return FieldType::AutoInc;
    if (has("BOOL") || has("LOGICAL") || has("YESNO") || u.startsWith(u"BIT"))
        return FieldType::Boolean;
    if (has("DATE") || has("TIME"))
        return FieldType::DateTime;
    if (has("BLOB") || has("BINARY") || has("OLEOBJECT") || has("IMAGE") || has("GENERAL"))
        return FieldType::Blob;
    // This must come before the String test: LONGCHAR contains CHAR, and LONGTEXT and NTEXT
    // contain TEXT, so these would otherwise become String.
    if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR") || has("NOTE") || has("CLOB") || has("NTEXT")
        || has("HYPERLINK"))
        return FieldType::Memo;
    if (has("CHAR") || has("TEXT") || has("STRING") || has("GUID"))
        return FieldType::String;
    if (has("INT"))
        return FieldType::Integer;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC") || has("CURRENCY") || has("MONEY")
        || has("SINGLE"))
        return FieldType::Float;
    return FieldType::Unknown;
}

// Takes the first number after an opening parenthesis: "VARCHAR(50)" gives 50 and "DECIMAL(10,2)"
// gives 10. Without a number a String type counts as 255 and any other as 0.
int DeclaredSize(const QString &declaredType)
{
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = re.match(declaredType);
    if (m.hasMatch())
        return m.captured(1).toInt();
    return FieldTypeOfDeclared(declaredType) == FieldType::String ? 255 : 0;
}

namespace {

// The noreturn matters to the callers: many switch cases end in this call without break or return,
// and would run on into the next case if it came back.
[[noreturn]] void ConvertError(const Field &f, const QString &value, const char *as)
{
    throw DatabaseError(QStringLiteral("\"%1\" is not a valid %2 value for field %3").arg(value, QLatin1String(as), f.FieldName()));
}

// Yes/No words as the original fields and the stored texts write them.
std::optional<bool> BoolWord(QStringView s)
{
    s = s.trimmed();
    // Blank text is among the words for no. Other numbers such as "2" are in neither list and give
    // nullopt; AsBoolean then tries them as a number, while SetAsString rejects them.
    static const char *const yes[] = {"true", "yes", "y", "on", "-1", "1"};
    static const char *const no[] = {"false", "no", "n", "off", "0", ""};
    for (const char *w : yes)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *w : no)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

// Midnight is taken as a date without a time: 5 March 2024 at 00:00 gives "2024-03-05", any other
// time the full storage form. An invalid date gives empty text.
QString DateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(u"yyyy-MM-dd");
    return detail::DateTimeToStorage(dt);
}

// Whole numbers below 1e15 are written without point or exponent, so 3.0 gives "3". Others get 15
// digits, which hides binary rounding: 0.1 + 0.2 gives "0.3". NaN fails the comparison and
// infinity the size test, so neither reaches the integer cast.
QString NumberText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

// A calculated field is never read-only here, whatever m_writable says.
bool Field::ReadOnly() const
{
    return !m_calculated && !m_writable;
}

bool Field::IsNull() const
{
    return detail::IsNull(m_ds->ReadCell(*this));
}

QString Field::AsString() const
{
    const Cell &c = m_ds->ReadCell(*this);
    // The case numbers are positions in the Cell variant: 0 is null, 1 a qint64, 2 a double and 4
    // a byte array, with two further forms for text. The declared type then decides the wording:
    // an integer cell holding 1 gives "True" in a Boolean field, a date in a DateTime field and
    // "1" elsewhere.
    switch (c.index()) {
    case 0:
        return {};
    case 1: {
        const qint64 v = std::get<qint64>(c);
        if (m_type == FieldType::Boolean)
            return v ? QStringLiteral("True") : QStringLiteral("False");
        if (m_type == FieldType::DateTime)
            return DateText(detail::DateTimeFromJetDays(double(v)));
        return QString::number(v);
    }
    case 2: {
        const double d = std::get<double>(c);
        if (m_type == FieldType::Boolean)
            return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (m_type == FieldType::DateTime)
            return DateText(detail::DateTimeFromJetDays(d));
        return NumberText(d);
    }
    case detail::kText:
    case detail::kPoolText: {
        const QStringView s = detail::TextOf(c);
        if (m_type == FieldType::Boolean) {
            if (const auto b = BoolWord(s))
                return *b ? QStringLiteral("True") : QStringLiteral("False");
        } else if (m_type == FieldType::DateTime) {
            // The stored form is already the text form; only midnight loses its time.
            if (s.size() == 19 && s[4] == u'-' && s[10] == u' ' && s[13] == u':' && s.endsWith(u" 00:00:00"))
                return s.left(10).toString();
            // Text in the usual 19-character form is passed on without parsing. Any other form is
            // parsed and rewritten; if that fails, the stored text is returned as it stands,
            // without an error.
            if (!(s.size() == 19 && s[4] == u'-' && s[10] == u' ' && s[13] == u':')) {
                bool ok = false;
                const QDateTime dt = detail::DateTimeFromText(s, &ok);
                if (ok)
                    return DateText(dt);
            }
        }
        return detail::TextString(c);
    }
    case 4:
        return QString::fromUtf8(std::get<QByteArray>(c));
    default:
        return {};
    }
}

// Fractions are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Null and blank text
// give 0; text that is no number, and blobs, throw.
qint64 Field::AsInt64() const
{
    const Cell &c = m_ds->ReadCell(*this);
    switch (c.index()) {
    case 1:
        return std::get<qint64>(c);
    case 2: {
        const double d = std::get<double>(c);
        // qint64 ends near 9.22e18 and llround has no defined result beyond that, so larger
        // values, NaN and infinity are refused before the call.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            ConvertError(*this, NumberText(d), "integer");
        return std::llround(d);
    }
    case detail::kText:
    case detail::kPoolText: {
        const QStringView s = detail::TextOf(c).trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        // Whole numbers are tried before doubles so that long ones keep all their digits; a double
        // is exact only up to 2^53. Text such as "2.5" fails here and is rounded further down.
        const qint64 v = s.toLongLong(&ok);
        if (ok)
            return v;
        if (m_type == FieldType::Boolean)
            if (const auto b = BoolWord(s))
                return *b ? 1 : 0;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return std::llround(d);
        ConvertError(*this, s.toString(), "integer");
    }
    case 4:
        ConvertError(*this, QStringLiteral("(blob)"), "integer");
    default:
        return 0;
    }
}

// Refuses a value that is too large where a plain cast would cut it: 3000000000 is fine for
// AsInt64 but throws here.
int Field::AsInteger() const
{
    const qint64 v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DatabaseError(QStringLiteral("The value %1 of field %2 does not fit a 32-bit integer").arg(v).arg(m_name));
    return int(v);
}

double Field::AsFloat() const
{
    const Cell &c = m_ds->ReadCell(*this);
    switch (c.index()) {
    case 1:
        return double(std::get<qint64>(c));
    case 2:
        return std::get<double>(c);
    case detail::kText:
    case detail::kPoolText: {
        const QStringView s = detail::TextOf(c).trimmed();
        if (s.isEmpty())
            return 0;
        // Date text becomes a day number, so a DateTime field gives the same kind of value whether
        // its cell holds text or a number. Text that is no date is still tried as a plain number.
        if (m_type == FieldType::DateTime) {
            bool ok = false;
            const QDateTime dt = detail::DateTimeFromText(s, &ok);
            if (ok)
                return detail::DateTimeToJetDays(dt);
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ConvertError(*this, s.toString(), "number");
        return d;
    }
    case 4:
        ConvertError(*this, QStringLiteral("(blob)"), "number");
    default:
        return 0;
    }
}

// Any nonzero number is true, -1 as well as 1. Text is tried as a word first and then as a number,
// so "yes" and "2" are both true, and text that is neither throws.
bool Field::AsBoolean() const
{
    const Cell &c = m_ds->ReadCell(*this);
    switch (c.index()) {
    case 1:
        return std::get<qint64>(c) != 0;
    case 2:
        return std::get<double>(c) != 0;
    case detail::kText:
    case detail::kPoolText: {
        const QStringView s = detail::TextOf(c);
        if (const auto b = BoolWord(s))
            return *b;
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        if (ok)
            return d != 0;
        ConvertError(*this, s.toString(), "Yes/No");
    }
    case 4:
        ConvertError(*this, QStringLiteral("(blob)"), "Yes/No");
    default:
        return false;
    }
}

// A numeric cell is taken as a day number, text is parsed. Null and blank text give an invalid
// QDateTime; text that neither parser can read throws.
QDateTime Field::AsDateTime() const
{
    const Cell &c = m_ds->ReadCell(*this);
    switch (c.index()) {
    case 1:
        return detail::DateTimeFromJetDays(double(std::get<qint64>(c)));
    case 2:
        return detail::DateTimeFromJetDays(std::get<double>(c));
    case detail::kText:
    case detail::kPoolText: {
        const QStringView s = detail::TextOf(c);
        if (s.trimmed().isEmpty())
            return {};
        bool ok = false;
        QDateTime dt = detail::DateTimeFromText(s, &ok);
        if (ok)
            return dt;
        // The second try covers ISO text with a T and milliseconds, such as
        // "2024-03-05T14:30:00.250". SetAsString falls back in the same way.
        dt = QDateTime::fromString(s.trimmed().toString(), Qt::ISODateWithMs);
        if (dt.isValid())
            return dt;
        ConvertError(*this, s.toString(), "date");
    }
    case 4:
        ConvertError(*this, QStringLiteral("(blob)"), "date");
    default:
        return {};
    }
}

QByteArray Field::AsBytes() const
{
    const Cell &c = m_ds->ReadCell(*this);
    switch (c.index()) {
    case 4:
        return std::get<QByteArray>(c);
    case detail::kText:
    case detail::kPoolText:
        return detail::TextOf(c).toUtf8();
    case 0:
        return {};
    default:
        // A number gives the bytes of its text form, so 12 becomes the two characters "12" and not
        // a binary integer.
        return AsString().toUtf8();
    }
}

// The declared type decides the type of the variant, so a Boolean field stored as 1 gives a bool.
// Null gives an invalid QVariant, which SetValue turns back into null.
QVariant Field::Value() const
{
    const Cell &c = m_ds->ReadCell(*this);
    if (detail::IsNull(c))
        return QVariant();
    switch (m_type) {
    case FieldType::Boolean:
        return QVariant(AsBoolean());
    case FieldType::DateTime:
        return QVariant(AsDateTime());
    case FieldType::Integer:
    case FieldType::AutoInc:
        // An integer field whose cell holds something else, such as text, is not forced into a
        // number: it leaves the switch and its content is returned as stored, without an error.
        if (c.index() == 1)
            return QVariant(std::get<qint64>(c));
        break;
    case FieldType::Float:
        // A blob is kept out because AsFloat would throw on it; it too is returned as stored.
        if (c.index() != 4)
            return QVariant(AsFloat());
        break;
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(AsString());
    case FieldType::Blob:
        return QVariant(AsBytes());
    case FieldType::Unknown:
        break;
    }
    return detail::CellToVariant(c);
}

// Brings text into the stored form of the declared type. Blank text becomes null in number, Yes/No
// and date fields, but stays an empty text in String, Memo and Unknown fields. Text that does not
// fit throws before anything is written.
void Field::SetAsString(const QString &v)
{
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        return m_ds->WriteCell(*this, v);
    case FieldType::Blob:
        return m_ds->WriteCell(*this, v.toUtf8());
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const QString s = v.trimmed();
        if (s.isEmpty())
            return m_ds->WriteCell(*this, std::monostate{});
        bool ok = false;
        // Nothing is rounded here: "2.5" for an integer field throws, whereas SetAsFloat(2.5)
        // stores 3.
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            ConvertError(*this, v, "integer");
        return m_ds->WriteCell(*this, n);
    }
    case FieldType::Float: {
        const QString s = v.trimmed();
        if (s.isEmpty())
            return m_ds->WriteCell(*this, std::monostate{});
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ConvertError(*this, v, "number");
        return m_ds->WriteCell(*this, d);
    }
    case FieldType::Boolean: {
        // Blank text has to be caught before BoolWord, which would read it as no and store 0 where
        // null is meant.
        if (v.trimmed().isEmpty())
            return m_ds->WriteCell(*this, std::monostate{});
        const auto b = BoolWord(v);
        if (!b)
            ConvertError(*this, v, "Yes/No");
        return m_ds->WriteCell(*this, qint64(*b ? 1 : 0));
    }
    case FieldType::DateTime: {
        if (v.trimmed().isEmpty())
            return m_ds->WriteCell(*this, std::monostate{});
        bool ok = false;
        QDateTime dt = detail::DateTimeFromText(v, &ok);
        if (!ok)
            dt = QDateTime::fromString(v.trimmed(), Qt::ISODateWithMs);
        if (!dt.isValid())
            ConvertError(*this, v, "date");
        // Whatever form was typed, the date is written in the one storage form, which AsString can
        // return without parsing.
        return m_ds->WriteCell(*this, detail::DateTimeToStorage(dt));
    }
    }
}

// The number takes the meaning of the field: a day number for DateTime, 1 for any nonzero value in
// a Boolean, its digits as text in String and Memo. A blob field throws.
void Field::SetAsInt64(qint64 v)
{
    switch (m_type) {
    case FieldType::Float:
        return m_ds->WriteCell(*this, double(v));
    case FieldType::Boolean:
        return m_ds->WriteCell(*this, qint64(v != 0 ? 1 : 0));
    case FieldType::String:
    case FieldType::Memo:
        return m_ds->WriteCell(*this, QString::number(v));
    case FieldType::DateTime:
        return m_ds->WriteCell(*this, detail::DateTimeToStorage(detail::DateTimeFromJetDays(double(v))));
    case FieldType::Blob:
        ConvertError(*this, QString::number(v), "blob");
    default:
        return m_ds->WriteCell(*this, v);
    }
}

void Field::SetAsFloat(double v)
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        // The same limits as in AsInt64, applied before llround. Within them the value is rounded,
        // so 2.5 is stored as 3 without an error.
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
            ConvertError(*this, NumberText(v), "integer");
        return m_ds->WriteCell(*this, qint64(std::llround(v)));
    case FieldType::Boolean:
        return m_ds->WriteCell(*this, qint64(v != 0 ? 1 : 0));
    case FieldType::String:
    case FieldType::Memo:
        return m_ds->WriteCell(*this, NumberText(v));
    // The value is a day number whose fraction is the time of day. One that gives no valid date
    // throws and is not written.
    case FieldType::DateTime: {
        const QDateTime dt = detail::DateTimeFromJetDays(v);
        if (!dt.isValid())
            ConvertError(*this, NumberText(v), "date");
        return m_ds->WriteCell(*this, detail::DateTimeToStorage(dt));
    }
    case FieldType::Blob:
        ConvertError(*this, NumberText(v), "blob");
    default:
        return m_ds->WriteCell(*this, v);
    }
}

// Text fields get the same words that AsString gives for a Boolean field. Date and blob fields
// throw.
void Field::SetAsBoolean(bool v)
{
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        return m_ds->WriteCell(*this, v ? QStringLiteral("True") : QStringLiteral("False"));
    case FieldType::DateTime:
    case FieldType::Blob:
        ConvertError(*this, v ? QStringLiteral("True") : QStringLiteral("False"), m_type == FieldType::Blob ? "blob" : "date");
    case FieldType::Float:
        return m_ds->WriteCell(*this, v ? 1.0 : 0.0);
    default:
        return m_ds->WriteCell(*this, qint64(v ? 1 : 0));
    }
}

void Field::SetAsDateTime(const QDateTime &v)
{
    // An invalid date means null for every field type, so this test comes before the types that
    // refuse dates.
    if (!v.isValid())
        return m_ds->WriteCell(*this, std::monostate{});
    switch (m_type) {
    // Only a Float field takes the day number. Integer, Boolean and Blob fields throw, and the
    // remaining types get the storage text.
    case FieldType::Float:
        return m_ds->WriteCell(*this, detail::DateTimeToJetDays(v));
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Blob:
        ConvertError(*this, detail::DateTimeToStorage(v), "date");
    default:
        return m_ds->WriteCell(*this, detail::DateTimeToStorage(v));
    }
}

void Field::SetAsBytes(const QByteArray &v)
{
    switch (m_type) {
    case FieldType::Blob:
    case FieldType::Unknown:
        return m_ds->WriteCell(*this, v);
    case FieldType::String:
    case FieldType::Memo:
        return m_ds->WriteCell(*this, QString::fromUtf8(v));
    default:
        // For the other types the bytes are read as UTF-8 text and parsed: the bytes "42" set an
        // integer field to 42, and an empty array makes it null.
        return SetAsString(QString::fromUtf8(v));
    }
}

// The type of the value picks the setter, and the setter then looks at the type of the field, so
// the int 1 ends up as "1" in a String field and as 1 in a Boolean. An invalid or null variant
// clears the field.
void Field::SetValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Clear();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return SetAsBoolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return SetAsInt64(v.toLongLong());
    case QMetaType::ULongLong:
        // Checked first because a value above the qint64 maximum would turn negative in the
        // conversion.
        if (v.toULongLong() > qulonglong(std::numeric_limits<qint64>::max()))
            ConvertError(*this, v.toString(), "integer");
        return SetAsInt64(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return SetAsFloat(v.toDouble());
    case QMetaType::QByteArray:
        return SetAsBytes(v.toByteArray());
    case QMetaType::QDateTime:
        return SetAsDateTime(v.toDateTime());
    case QMetaType::QDate:
        return SetAsDateTime(v.toDate().startOfDay());
    default:
        return SetAsString(v.toString());
    }
}

void Field::Clear()
{
    m_ds->WriteCell(*this, std::monostate{});
}

// Reads from the stream's current position to its end, all into memory. The bytes go through
// SetAsBytes, so a number or date field parses them as text.
void Field::LoadFromStream(QIODevice &in)
{
    SetAsBytes(in.readAll());
}

void Field::SaveToStream(QIODevice &out) const
{
    const QByteArray b = AsBytes();
    // A stream may take fewer bytes than offered without returning an error code, so the count is
    // compared and a short write counts as a failure.
    if (out.write(b) != b.size())
        throw DatabaseError(QStringLiteral("Cannot write field %1 to the stream: %2").arg(m_name, out.errorString()));
}

// When the file cannot be opened this throws before the field is touched, so the old value stays.
void Field::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read %1 into field %2: %3").arg(fileName, m_name, f.errorString()));
    LoadFromStream(f);
}

void Field::SaveToFile(const QString &fileName) const
{
    CheckedFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw DatabaseError(QStringLiteral("Cannot write field %1 to %2: %3").arg(m_name, fileName, f.errorString()));
    SaveToStream(f);
    // Success of the write alone is not enough: the value counts as saved only when commit returns
    // true.
    if (!f.commit())
        throw DatabaseError(QStringLiteral("Cannot write field %1 to %2: %3").arg(m_name, fileName, f.errorString()));
}

// Counts bytes, not characters: text is measured as UTF-8, where "é" takes two, and the number
// 12345 gives 5. The whole value is fetched to do so.
qint64 Field::BlobSize() const
{
    return AsBytes().size();
}

} // namespace qv
