#include "common/qv_ContextStrings.h"

#include "common/qv_CodePages.h"
#include "platform/system/CodePages.h"
#include "platform/system/Log.h"

#include <array>
#include <exception>

namespace qv {
namespace {

struct Translit {
    char16_t letter;
    const char *latin;
};

// Letters that become two or three Latin letters.
constexpr std::array<Translit, 28> kCyrillicLong{{
    {0x0401, "JO"}, {0x0451, "jo"}, {0x0403, "Gj"}, {0x0453, "gj"}, {0x0409, "Lj"}, {0x0459, "lj"},
    {0x040A, "Nj"}, {0x045A, "nj"}, {0x040C, "Kj"}, {0x045C, "kj"}, {0x040F, "Dz"}, {0x045F, "dz"},
    {0x0416, "ZH"}, {0x0436, "zh"}, {0x0425, "KH"}, {0x0445, "kh"}, {0x0426, "TS"}, {0x0446, "ts"},
    {0x0427, "CH"}, {0x0447, "ch"}, {0x0428, "SH"}, {0x0448, "sh"}, {0x0429, "SCH"}, {0x0449, "sch"},
    {0x042E, "JU"}, {0x044E, "ju"}, {0x042F, "JA"}, {0x044F, "ja"},
}};

// А..Ф without Ж (U+0410..U+0424); the small letters are 0x20 above.
constexpr char kCyrillicAtoF[] = "ABVGDE?ZIJKLMNOPRSTUF";

// The one-letter replacement of a Cyrillic letter, or 0 when it has none here.
char16_t CyrillicShort(char16_t c)
{
    if (c >= 0x0410 && c <= 0x0424 && c != 0x0416)
        return char16_t(kCyrillicAtoF[c - 0x0410]);
    if (c >= 0x0430 && c <= 0x0444 && c != 0x0436)
        return char16_t(kCyrillicAtoF[c - 0x0430] + ('a' - 'A'));
    switch (c) {
    case 0x042B: return u'Y';
    case 0x044B: return u'y';
    case 0x042D: return u'E';
    case 0x044D: return u'e';
    case 0x042A: case 0x042C: case 0x044A: case 0x044C: return u' ';
    default: return 0;
    }
}

struct Plain {
    char16_t letter;
    char16_t plain;
};

constexpr std::array<Plain, 68> kDiacritics{{
    {u'À', 'A'}, {u'Á', 'A'}, {u'Â', 'A'}, {u'Ã', 'A'}, {u'Ä', 'A'}, {u'Å', 'A'}, {u'Æ', 'A'},
    {u'à', 'a'}, {u'á', 'a'}, {u'â', 'a'}, {u'ã', 'a'}, {u'ä', 'a'}, {u'å', 'a'}, {u'æ', 'a'}, {u'œ', 'a'},
    {u'ß', 'B'}, {u'Ç', 'C'}, {u'Č', 'C'}, {u'ç', 'c'}, {u'č', 'c'}, {u'Ð', 'D'}, {u'Ď', 'D'}, {u'ď', 'd'},
    {u'È', 'E'}, {u'É', 'E'}, {u'Ê', 'E'}, {u'Ë', 'E'}, {u'è', 'e'}, {u'é', 'e'}, {u'ê', 'e'}, {u'ë', 'e'},
    {u'Ì', 'I'}, {u'Í', 'I'}, {u'Î', 'I'}, {u'Ï', 'I'}, {u'ì', 'i'}, {u'í', 'i'}, {u'î', 'i'}, {u'ï', 'i'},
    {u'Ĺ', 'L'}, {u'Ľ', 'L'}, {u'ĺ', 'l'}, {u'ľ', 'l'}, {u'Ñ', 'N'}, {u'Ň', 'N'}, {u'ñ', 'n'}, {u'ň', 'n'},
    {u'Ò', 'O'}, {u'Ó', 'O'}, {u'Ô', 'O'}, {u'Õ', 'O'}, {u'Ö', 'O'}, {u'Ø', 'O'},
    {u'ò', 'o'}, {u'ó', 'o'}, {u'ô', 'o'}, {u'õ', 'o'}, {u'ö', 'o'}, {u'ø', 'o'}, {u'þ', 'p'},
    {u'Ŕ', 'R'}, {u'ŕ', 'r'}, {u'Š', 'S'}, {u'š', 's'}, {u'Ť', 'T'}, {u'ť', 't'},
    {u'Ž', 'Z'}, {u'ž', 'z'},
}};

constexpr std::array<Plain, 10> kDiacriticsUY{{
    {u'Ù', 'U'}, {u'Ú', 'U'}, {u'Û', 'U'}, {u'Ü', 'U'}, {u'ù', 'u'}, {u'ú', 'u'}, {u'û', 'u'}, {u'ü', 'u'},
    {u'Ý', 'Y'}, {u'ý', 'y'},
}};

char16_t PlainLetter(char16_t c)
{
    if (c == u'Ÿ')
        return u'Y';
    if (c == u'ÿ')
        return u'y';
    for (const auto &p : kDiacritics)
        if (p.letter == c)
            return p.plain;
    for (const auto &p : kDiacriticsUY)
        if (p.letter == c)
            return p.plain;
    return 0;
}

// What the 8-bit conversion makes of a character the code page lacks: the plain letter
// it is built on where there is one (ą -> a, ł -> l), otherwise nothing usable.
char16_t BestFit(QChar ch)
{
    switch (ch.unicode()) {
    case u'ł': return u'l';
    case u'Ł': return u'L';
    case u'đ': return u'd';
    case u'Đ': return u'D';
    case u'ħ': return u'h';
    case u'Ħ': return u'H';
    case u'ı': return u'i';
    default: break;
    }
    const QString d = QString(ch).normalized(QString::NormalizationForm_D);
    if (!d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter())
        return d.at(0).unicode();
    return 0;
}

// The title as the ANSI code page holds it, restricted to the ASCII characters that can
// reach a context string: characters of the code page beyond ASCII are dropped by the
// filter anyway, and a character it lacks becomes its best-fit letter or nothing.
QString ToAnsiAscii(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int cp = AnsiCodePage();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            out += ch;
            continue;
        }
        if (ch.isSurrogate() || FitsCodePage(QString(ch), cp))
            continue;
        if (const char16_t b = BestFit(ch))
            out += QChar(b);
    }
    return out;
}

bool IsContextChar(char16_t c)
{
    return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'\\' || c == u'^' ||
           c == u'_' || c == u'`' || (c >= u'a' && c <= u'z');
}

// Blanks and control characters at both ends, as the prefix rule is typed into a box.
QString TrimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace

// Only the first 1000 characters of the growing text are transliterated, and the text behind
// a letter that becomes two or three is cut to 1000 characters: a very long Cyrillic title
// (an imported heading, a pasted paragraph) gives a bounded context string.
QString TransliterateCyrillic(const QString &text)
{
    constexpr qsizetype kLimit = 1000;
    QString s = text;
    qsizetype i = 0;
    while (i < s.size() && i < kLimit) {
        const char16_t c = s.at(i).unicode();
        const Translit *longLetter = nullptr;
        for (const auto &t : kCyrillicLong) {
            if (t.letter == c) {
                longLetter = &t;
                break;
            }
        }
        if (longLetter) {
            const QString latin = QLatin1String(longLetter->latin);
            s = s.left(i) + latin + s.mid(i + 1, kLimit);
            i += latin.size();
            continue;
        }
        if (const char16_t r = CyrillicShort(c))
            s[i] = QChar(r);
        ++i;
    }
    return s;
}

QString ReplaceLatinDiacritics(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (const char16_t p = PlainLetter(out.at(i).unicode()))
            out[i] = QChar(p);
    return out;
}

QString ParseContextString(const QString &title)
{
    try {
        QString s = title;
        if (!FitsCodePage(s, AnsiCodePage()))
            s = TransliterateCyrillic(s);
        s = ReplaceLatinDiacritics(s);

        const QString prefix = TrimControls(CSPrefix);
        if (!prefix.isEmpty() && !s.startsWith(prefix, Qt::CaseSensitive))
            s = prefix + s;

        s = ToAnsiAscii(s);
        if (CSHyphenAsSpace)
            s.replace(QLatin1Char('-'), QLatin1Char(' '));

        QString out;
        out.reserve(s.size());
        bool upper = false;
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c == u' ') {
                if (!CSRemoveSpaces) {
                    if (CSSpacesToHyphen)
                        out += QLatin1Char('-');
                    else if (CSSpacesToUnderscore)
                        out += QLatin1Char('_');
                }
                upper = true;
            } else if (IsContextChar(c)) {
                out += upper ? ch.toUpper() : ch;
                upper = false;
            }
        }
        if (CSUpperCase)
            out = out.toUpper();
        if (CSLowerCase)
            out = out.toLower();
        return out;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        LogLine(QStringLiteral("Error ParseContextString exception: ") + msg);
        LogException(QStringLiteral("ParseContextString"), msg);
        return {};
    }
}

QString MakeCamelCaseName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool upper = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ') {
            upper = true;
        } else if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'z')) {
            out += upper ? ch.toUpper() : ch;
            upper = false;
        }
    }
    return out;
}

} // namespace qv
