#include "platform/system/ProfileIni.h"
#include "platform/system/CodePages.h"
#include "platform/system/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include "platform/system/CheckedFile.h"
#include <QStringDecoder>
#include <map>
#include <memory>
#include <unordered_map>

namespace qv {
namespace {

// A parsed file: lines kept verbatim so that a write changes only what it must.
struct IniData {
    QStringList lines;
    IniEncoding encoding = IniEncoding::Utf8;
    bool exists = false;
};

struct CacheEntry {
    std::shared_ptr<const IniData> data;
    QDateTime modified;
    qint64 size = -1;
};

QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}
std::map<QString, CacheEntry> &cache()
{
    static std::map<QString, CacheEntry> c;
    return c;
}

IniData parse(const QByteArray &raw, IniEncoding fallback)
{
    IniData d;
    d.exists = true;
    QString text;
    if (raw.startsWith("\xFF\xFE")) {
        d.encoding = IniEncoding::Utf16LE;
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData() + 2), (raw.size() - 2) / 2);
    } else if (raw.startsWith("\xEF\xBB\xBF")) {
        d.encoding = IniEncoding::Utf8;
        text = QString::fromUtf8(raw.mid(3));
    } else {
        d.encoding = (fallback == IniEncoding::Utf16LE && raw.isEmpty()) ? IniEncoding::Utf16LE : IniEncoding::Utf8;
        // A file that is not valid UTF-8 was written in a Windows code page (a settings file
        // brought over from Windows): read it as the ANSI page so accented letters survive;
        // the next write saves the same characters as UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(raw);
        if (utf8.hasError())
            text = CodePageToWide(raw, 1252);
    }
    // Lines end at CR LF, CR or LF. Split in one pass: replacing CR LF first moves the rest of
    // the text once per batch of matches, quadratic in the size of the file.
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        d.lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        d.lines.append(text.mid(start));
    return d;
}

std::shared_ptr<const IniData> load(const QString &path, IniEncoding fallback)
{
    const QFileInfo fi(path);
    QMutexLocker lock(&cacheMutex());
    auto it = cache().find(path);
    if (!fi.exists()) {
        if (it != cache().end())
            cache().erase(it);
        auto d = std::make_shared<IniData>();
        d->encoding = fallback;
        return d;
    }
    if (it != cache().end() && it->second.modified == fi.lastModified() && it->second.size == fi.size())
        return it->second.data;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        auto d = std::make_shared<IniData>();
        d->encoding = fallback;
        return d;
    }
    auto d = std::make_shared<IniData>(parse(f.readAll(), fallback));
    cache()[path] = CacheEntry{d, fi.lastModified(), fi.size()};
    return d;
}

bool store(const QString &path, const IniData &d)
{
    QString text;
    for (const auto &l : d.lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (d.encoding == IniEncoding::Utf16LE) {
        bytes = QByteArray("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        bytes = text.toUtf8();
    }
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    CheckedFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        LogLine(QStringLiteral("ProfileIni: cannot write ") + path);
        return false;
    }
    QMutexLocker lock(&cacheMutex());
    const QFileInfo after(path);
    auto copy = std::make_shared<IniData>(d);
    copy->exists = true;
    cache()[path] = CacheEntry{copy, after.lastModified(), after.size()};
    return true;
}

// "[name]" -> name; otherwise null.
// Views, not copies: these run on every line of files with tens of thousands of lines.
std::optional<QString> sectionName(const QString &line)
{
    const QStringView t = QStringView(line).trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
}

bool isComment(const QString &line)
{
    const QStringView t = QStringView(line).trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index range [begin, end) of the body of the first section with this name; begin = -1 when absent.
std::pair<int, int> findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && sameName(*name, section)) {
            int j = i + 1;
            while (j < lines.size() && !sectionName(lines[j]))
                ++j;
            return {i + 1, j};
        }
    }
    return {-1, -1};
}

// Line index of the key inside a section body, or -1.
int findKey(const QStringList &lines, std::pair<int, int> body, const QString &key, QString *value = nullptr)
{
    for (int i = body.first; i < body.second; ++i) {
        const QString &l = lines[i];
        if (isComment(l))
            continue;
        const int eq = l.indexOf(QLatin1Char('='));
        const QString k = (eq < 0 ? l : l.left(eq)).trimmed();
        if (sameName(k, key)) {
            if (value)
                *value = eq < 0 ? QString() : l.mid(eq + 1);
            return i;
        }
    }
    return -1;
}

QString cleanValue(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    return v;
}

// Windows parses with base 0: optional sign, then 0x / 0o / 0b prefixes.
int parseInt(const QString &s)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    bool neg = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        neg = s[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i + 1 < n && s[i] == QLatin1Char('0')) {
        const QChar p = s[i + 1].toLower();
        if (p == QLatin1Char('x')) { base = 16; i += 2; }
        else if (p == QLatin1Char('o')) { base = 8; i += 2; }
        else if (p == QLatin1Char('b')) { base = 2; i += 2; }
    }
    quint32 v = 0;
    for (; i < n; ++i) {
        const int d = s[i].isDigit() ? s[i].digitValue()
                      : (s[i].toLower() >= QLatin1Char('a') && s[i].toLower() <= QLatin1Char('f'))
                          ? s[i].toLower().unicode() - 'a' + 10
                          : 99;
        if (d >= base)
            break;
        v = v * quint32(base) + quint32(d);
    }
    // Negated in unsigned arithmetic: "-2147483648" is INT_MIN, larger values wrap as on Windows.
    return int(neg ? 0u - v : v);
}

} // namespace

ProfileIni::ProfileIni(QString path, IniEncoding encoding) : m_path(std::move(path)), m_encoding(encoding) {}

QString ProfileIni::ReadString(const QString &section, const QString &key, const QString &def, int bufferSize) const
{
    const auto d = load(m_path, m_encoding);
    QString result;
    QString raw;
    const auto body = findSection(d->lines, section);
    if (body.first >= 0 && findKey(d->lines, body, key, &raw) >= 0) {
        result = cleanValue(raw);
    } else {
        // Windows strips trailing blanks from the default too.
        result = def;
        while (result.endsWith(QLatin1Char(' ')))
            result.chop(1);
    }
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

int ProfileIni::ReadInt(const QString &section, const QString &key, int def) const
{
    const QString v = ReadString(section, key, QString(), 30);
    if (v.isEmpty())
        return def;
    return parseInt(v);
}

QStringList ProfileIni::ReadSection(const QString &section) const
{
    const auto d = load(m_path, m_encoding);
    QStringList out;
    const auto body = findSection(d->lines, section);
    if (body.first < 0)
        return out;
    for (int i = body.first; i < body.second; ++i)
        if (!isComment(d->lines[i]))
            out << d->lines[i].trimmed();
    return out;
}

QList<std::pair<QString, QString>> ProfileIni::ReadSectionValues(const QString &section, int bufferSize) const
{
    const auto d = load(m_path, m_encoding);
    QList<std::pair<QString, QString>> out;
    const auto body = findSection(d->lines, section);
    if (body.first < 0)
        return out;
    // Keys compare without regard to case; the first line of a key gives its value. The keys
    // are looked up as views into the lines, so that a large section costs no copies for it.
    struct FoldedHash {
        size_t operator()(QStringView key) const
        {
            size_t h = 0;
            // Surrogates are left out: the comparison folds them as pairs, this could not.
            for (QChar c : key)
                if (!c.isSurrogate())
                    h = h * 31 + c.toCaseFolded().unicode();
            return h;
        }
    };
    struct FoldedEqual {
        bool operator()(QStringView a, QStringView b) const { return a.compare(b, Qt::CaseInsensitive) == 0; }
    };
    std::unordered_map<QStringView, qsizetype, FoldedHash, FoldedEqual> first; // key -> its first entry in out
    first.reserve(size_t(body.second - body.first));
    out.reserve(body.second - body.first);
    for (int i = body.first; i < body.second; ++i) {
        const QString &l = d->lines[i];
        if (isComment(l))
            continue;
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        const QStringView key = (eq < 0 ? QStringView(l) : QStringView(l).left(eq)).trimmed();
        const auto [it, added] = first.try_emplace(key, out.size());
        if (!added) {
            out.append({key.toString(), out.at(it->second).second});
            continue;
        }
        QString value = cleanValue(eq < 0 ? QString() : l.mid(eq + 1));
        if (bufferSize > 0 && value.size() > bufferSize - 1)
            value.truncate(bufferSize - 1);
        out.append({key.toString(), value});
    }
    return out;
}

QStringList ProfileIni::SectionNames() const
{
    const auto d = load(m_path, m_encoding);
    QStringList out;
    for (const auto &l : d->lines)
        if (const auto n = sectionName(l))
            out << *n;
    return out;
}

bool ProfileIni::SectionExists(const QString &section) const
{
    const auto d = load(m_path, m_encoding);
    return findSection(d->lines, section).first >= 0;
}

bool ProfileIni::KeyExists(const QString &section, const QString &key) const
{
    const auto d = load(m_path, m_encoding);
    const auto body = findSection(d->lines, section);
    return body.first >= 0 && findKey(d->lines, body, key) >= 0;
}

bool ProfileIni::WriteString(const QString &section, const QString &key, const std::optional<QString> &value)
{
    IniData d = *load(m_path, m_encoding);
    auto body = findSection(d.lines, section);
    const int at = body.first >= 0 ? findKey(d.lines, body, key) : -1;
    if (!value) {
        if (at < 0)
            return true;
        d.lines.removeAt(at);
        return store(m_path, d);
    }
    const QString line = key.trimmed() + QLatin1Char('=') + *value;
    if (at >= 0) {
        if (d.lines[at] == line)
            return true;
        d.lines[at] = line;
    } else if (body.first >= 0) {
        // After the section's last non-blank line.
        int pos = body.second;
        while (pos > body.first && d.lines[pos - 1].trimmed().isEmpty())
            --pos;
        d.lines.insert(pos, line);
    } else {
        d.lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    }
    return store(m_path, d);
}

bool ProfileIni::DeleteSection(const QString &section)
{
    IniData d = *load(m_path, m_encoding);
    const auto body = findSection(d.lines, section);
    if (body.first < 0)
        return true;
    d.lines.erase(d.lines.begin() + (body.first - 1), d.lines.begin() + body.second);
    return store(m_path, d);
}

bool ProfileIni::WriteSection(const QString &section, const QStringList &lines)
{
    IniData d = *load(m_path, m_encoding);
    const auto body = findSection(d.lines, section);
    if (body.first < 0) {
        d.lines << QLatin1Char('[') + section + QLatin1Char(']');
        d.lines << lines;
    } else {
        d.lines.erase(d.lines.begin() + body.first, d.lines.begin() + body.second);
        for (int i = 0; i < lines.size(); ++i)
            d.lines.insert(body.first + i, lines[i]);
    }
    return store(m_path, d);
}

QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def, int bufferSize,
                                const QString &file)
{
    return ProfileIni(file, IniEncoding::Utf8).ReadString(section, key, def, bufferSize);
}

int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file)
{
    return ProfileIni(file, IniEncoding::Utf8).ReadInt(section, key, def);
}

QStringList GetPrivateProfileSection(const QString &section, const QString &file)
{
    return ProfileIni(file, IniEncoding::Utf8).ReadSection(section);
}

QStringList GetPrivateProfileSectionNames(const QString &file)
{
    return ProfileIni(file, IniEncoding::Utf8).SectionNames();
}

bool WritePrivateProfileString(const QString &section, const std::optional<QString> &key,
                               const std::optional<QString> &value, const QString &file)
{
    ProfileIni ini(file, IniEncoding::Utf8);
    if (!key)
        return ini.DeleteSection(section);
    return ini.WriteString(section, *key, value);
}

void FlushProfileCache()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

} // namespace qv
