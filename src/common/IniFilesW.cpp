/*
 * Stores settings as text in an ini file, with typed values layered over strings. The
 * TCustomIniFileW methods turn numbers, dates and bytes into text and reach the file through
 * ReadString, WriteString and the section readers, which TIniFileW provides by making a ProfileIni
 * for each call. Dates, times and floats are written in a form that does not depend on the locale
 * and read in that form first, then in the user's. One that cannot be read gives the caller's
 * default, while a failed write throws.
 */
#include "common/IniFilesW.h"

#include "common/mz_IniFuncs.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QLocale>

namespace qv {

namespace {
// Written in one form that reads back under any locale (authors with different locales share a
// project's settings file); files written before hold the writer's short formats, which are read
// as a fallback under the reader's locale.
constexpr auto kDateForm = "yyyy-MM-dd";
constexpr auto kTimeForm = "HH:mm:ss";
constexpr auto kDateTimeForm = "yyyy-MM-dd'T'HH:mm:ss";

// The user's short formats with the year written in full: a two-digit year would read back
// in the wrong century.
QString fullYear(QString format)
{
    // "dd.MM.yy" becomes "dd.MM.yyyy". A format that already has four must be left alone, since
    // replacing both pairs in it would give eight.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The fixed form first, then the locale's short form with the year in full, which earlier
// versions wrote.
template <typename T, typename Parse>
T readAnyForm(const QString &s, const char *fixed, const QString &localForm, Parse parse)
{
    // The second parse runs if the first gives no valid value. "2024-03-05" is settled by the
    // fixed form, whatever the user's locale.
    const T v = parse(QLocale::c(), s, QString::fromLatin1(fixed));
    return v.isValid() ? v : parse(QLocale(), s, localForm);
}
} // namespace

int TCustomIniFileW::ReadInteger(const QString &section, const QString &key, int def)
{
    int v = 0;
    // The text is read with an empty default, and def is returned when the parser refuses what it
    // gets; v is used after a success.
    return ParseIniInteger(ReadString(section, key, QString()), &v) ? v : def;
}

void TCustomIniFileW::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TCustomIniFileW::ReadBool(const QString &section, const QString &key, bool def)
{
    // Any number but 0 counts as true, so 2 and -1 do too, while WriteBool writes 1 or 0.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFileW::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TCustomIniFileW::ReadBinaryStream(const QString &section, const QString &key, QIODevice &stream)
{
    const QString text = ReadString(section, key, QString());
    // A missing or empty value leaves the stream untouched.
    if (text.isEmpty())
        return 0;
    // fromHex skips characters that are not hex digits, so "4F 4B" gives the same two bytes as
    // "4F4B".
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    const qint64 start = stream.pos();
    stream.write(bytes);
    // Goes back to where the data begins, so the caller can read it at once; this needs a stream
    // that can seek. The result is the number of bytes decoded.
    stream.seek(start);
    return int(bytes.size());
}

QDate TCustomIniFileW::ReadDate(const QString &section, const QString &key, const QDate &def)
{
    const QString s = ReadString(section, key, QString()).trimmed();
    const QDate d = readAnyForm<QDate>(s, kDateForm, fullYear(QLocale().dateFormat(QLocale::ShortFormat)),
                                       [](const QLocale &l, const QString &t, const QString &f) { return l.toDate(t, f); });
    return (s.isEmpty() || !d.isValid()) ? def : d;
}

QDateTime TCustomIniFileW::ReadDateTime(const QString &section, const QString &key, const QDateTime &def)
{
    const QString s = ReadString(section, key, QString()).trimmed();
    const QDateTime d =
        readAnyForm<QDateTime>(s, kDateTimeForm, fullYear(QLocale().dateTimeFormat(QLocale::ShortFormat)),
                               [](const QLocale &l, const QString &t, const QString &f) { return l.toDateTime(t, f); });
    return (s.isEmpty() || !d.isValid()) ? def : d;
}

double TCustomIniFileW::ReadFloat(const QString &section, const QString &key, double def)
{
    const QString s = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    double v = QLocale::c().toDouble(s, &ok);
    // A number the C locale refuses gets a second try under the user's locale, which may have a
    // decimal comma.
    if (!ok)
        v = QLocale().toDouble(s, &ok);
    return ok ? v : def;
}

QTime TCustomIniFileW::ReadTime(const QString &section, const QString &key, const QTime &def)
{
    const QString s = ReadString(section, key, QString()).trimmed();
    // The local time format has no year, so it is used as it is.
    const QTime t = readAnyForm<QTime>(s, kTimeForm, QLocale().timeFormat(QLocale::ShortFormat),
                                       [](const QLocale &l, const QString &x, const QString &f) { return l.toTime(x, f); });
    return (s.isEmpty() || !t.isValid()) ? def : t;
}

void TCustomIniFileW::WriteBinaryStream(const QString &section, const QString &key, QIODevice &stream)
{
    // Takes the stream from its current position to the end; the bytes 4F and 4B are stored as
    // "4F4B".
    WriteString(section, key, QString::fromLatin1(stream.readAll().toHex().toUpper()));
}

void TCustomIniFileW::WriteDate(const QString &section, const QString &key, const QDate &value)
{
    // An invalid date is written as empty text, which ReadDate answers with the default.
    WriteString(section, key, value.toString(QLatin1String(kDateForm)));
}

void TCustomIniFileW::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    // The form ends at seconds, so milliseconds are not kept.
    WriteString(section, key, value.toString(QLatin1String(kDateTimeForm)));
}

void TCustomIniFileW::WriteFloat(const QString &section, const QString &key, double value)
{
    // Seventeen significant digits bring any finite double back exactly: 0.1 is written as
    // 0.10000000000000001 and reads back as the same value.
    WriteString(section, key, QString::number(value, 'g', 17));
}

void TCustomIniFileW::WriteTime(const QString &section, const QString &key, const QTime &value)
{
    WriteString(section, key, value.toString(QLatin1String(kTimeForm)));
}

QString TCustomIniFileW::FirstSectionName()
{
    TStringListW sections;
    ReadSections(sections);
    return sections.Get(0);
}

// Merges rather than replaces: keys present in both take the other file's value, and keys found
// just here stay, since nothing is erased first.
void TCustomIniFileW::CopyAllSections(TCustomIniFileW &other)
{
    TStringListW sections;
    other.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i)
        CopySection(other, sections[i]);
}

void TCustomIniFileW::CopySection(TCustomIniFileW &other, const QString &section)
{
    TStringListW values;
    other.ReadSectionValues(section, values);
    // Values are written one by one, so a failure part way throws and leaves the earlier ones
    // written. A section without values writes nothing.
    for (int i = 0; i < values.Count(); ++i)
        WriteString(section, values.Names(i), values.ValueFromIndex(i));
}

namespace {
// The one place that picks the encoding, so the reads and writes below agree on it.
ProfileIni ini(const QString &path) { return ProfileIni(path, IniEncoding::Utf16LE); }

[[noreturn]] void unableToWrite(const QString &path)
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
}
} // namespace

TIniFileW::~TIniFileW()
{
    try {
        UpdateFile();
    } catch (...) {
        // UpdateFile writes nothing here (every Write call wrote and checked its value at once); a destructor must not throw.
    }
}

void TIniFileW::DeleteFile()
{
    // A file that does not exist counts as deleted. If removal fails, the throw comes before
    // FileDeleted is called.
    if (QFile::exists(FileName()) && !QFile::remove(FileName()))
        throw EIniFileException(QStringLiteral("Unable to delete %1").arg(FileName()));
    FileDeleted();
}

QString TIniFileW::ReadString(const QString &section, const QString &key, const QString &def)
{
    return ini(FileName()).ReadString(section, key, def, 2048);
}

void TIniFileW::WriteString(const QString &section, const QString &key, const QString &value)
{
    ProfileIni f = ini(FileName());
    if (!f.WriteString(section, key, value))
        unableToWrite(FileName());
}

void TIniFileW::ReadSection(const QString &section, TStringsW &list, bool clearFirst)
{
    list.BeginUpdate();
    if (clearFirst)
        list.Clear();
    for (const QString &line : ini(FileName()).ReadSection(section)) {
        // Keeps the part before the first equals sign: "Name=a=b" gives "Name". A line without one
        // is taken whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        list.Add((eq < 0 ? line : line.left(eq)).trimmed());
    }
    list.EndUpdate();
}

void TIniFileW::ReadSections(TStringsW &list)
{
    list.BeginUpdate();
    // Clears without asking, unlike ReadSection and ReadSectionValues, which can add to a list
    // already filled.
    list.Clear();
    for (const QString &s : ini(FileName()).SectionNames())
        list.Add(s);
    list.EndUpdate();
}

void TIniFileW::ReadSectionValues(const QString &section, TStringsW &list, bool clearFirst)
{
    // One pass over the section: a read per key made this quadratic in the section's size.
    const auto values = ini(FileName()).ReadSectionValues(section, 2048);
    list.BeginUpdate();
    if (clearFirst)
        list.Clear();
    // Rebuilds the "key=value" lines that CopySection splits again by name and value.
    for (const auto &[key, value] : values)
        list.Add(key + QLatin1Char('=') + value);
    list.EndUpdate();
}

void TIniFileW::EraseSection(const QString &section)
{
    ProfileIni f = ini(FileName());
    if (!f.DeleteSection(section))
        unableToWrite(FileName());
}

void TIniFileW::DeleteKey(const QString &section, const QString &key)
{
    ProfileIni f = ini(FileName());
    if (!f.DeleteKey(section, key))
        unableToWrite(FileName());
}

} // namespace qv
