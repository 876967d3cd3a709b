#include "common/IniFilesW.h"

#include "common/mz_IniFuncs.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QLocale>

namespace qv {

namespace {
// The user's short formats with the year written in full: a two-digit year would read back
// in the wrong century.
QString fullYear(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
QString dateFormat() { return fullYear(QLocale().dateFormat(QLocale::ShortFormat)); }
QString timeFormat() { return QLocale().timeFormat(QLocale::ShortFormat); }
QString dateTimeFormat() { return fullYear(QLocale().dateTimeFormat(QLocale::ShortFormat)); }
} // namespace

int TCustomIniFileW::ReadInteger(const QString &section, const QString &key, int def)
{
    int v = 0;
    return ParseIniInteger(ReadString(section, key, QString()), &v) ? v : def;
}

void TCustomIniFileW::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TCustomIniFileW::ReadBool(const QString &section, const QString &key, bool def)
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFileW::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TCustomIniFileW::ReadBinaryStream(const QString &section, const QString &key, QIODevice &stream)
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    const qint64 start = stream.pos();
    stream.write(bytes);
    stream.seek(start);
    return int(bytes.size());
}

QDate TCustomIniFileW::ReadDate(const QString &section, const QString &key, const QDate &def)
{
    const QString s = ReadString(section, key, QString());
    const QDate d = QLocale().toDate(s, dateFormat());
    return (s.isEmpty() || !d.isValid()) ? def : d;
}

QDateTime TCustomIniFileW::ReadDateTime(const QString &section, const QString &key, const QDateTime &def)
{
    const QString s = ReadString(section, key, QString());
    const QDateTime d = QLocale().toDateTime(s, dateTimeFormat());
    return (s.isEmpty() || !d.isValid()) ? def : d;
}

double TCustomIniFileW::ReadFloat(const QString &section, const QString &key, double def)
{
    const QString s = ReadString(section, key, QString());
    bool ok = false;
    const double v = QLocale().toDouble(s, &ok);
    return ok ? v : def;
}

QTime TCustomIniFileW::ReadTime(const QString &section, const QString &key, const QTime &def)
{
    const QString s = ReadString(section, key, QString());
    const QTime t = QLocale().toTime(s, timeFormat());
    return (s.isEmpty() || !t.isValid()) ? def : t;
}

void TCustomIniFileW::WriteBinaryStream(const QString &section, const QString &key, QIODevice &stream)
{
    WriteString(section, key, QString::fromLatin1(stream.readAll().toHex().toUpper()));
}

void TCustomIniFileW::WriteDate(const QString &section, const QString &key, const QDate &value)
{
    WriteString(section, key, QLocale().toString(value, dateFormat()));
}

void TCustomIniFileW::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    WriteString(section, key, QLocale().toString(value, dateTimeFormat()));
}

void TCustomIniFileW::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QLocale().toString(value, 'g', 15));
}

void TCustomIniFileW::WriteTime(const QString &section, const QString &key, const QTime &value)
{
    WriteString(section, key, QLocale().toString(value, timeFormat()));
}

QString TCustomIniFileW::FirstSectionName()
{
    TStringListW sections;
    ReadSections(sections);
    return sections.Get(0);
}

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
    for (int i = 0; i < values.Count(); ++i)
        WriteString(section, values.Names(i), values.ValueFromIndex(i));
}

namespace {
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
    }
}

void TIniFileW::DeleteFile()
{
    QFile::remove(FileName());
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
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        list.Add((eq < 0 ? line : line.left(eq)).trimmed());
    }
    list.EndUpdate();
}

void TIniFileW::ReadSections(TStringsW &list)
{
    list.BeginUpdate();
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
    f.DeleteKey(section, key);
}

} // namespace qv
