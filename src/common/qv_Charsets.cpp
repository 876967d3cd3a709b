/*
 * Translates between language identifiers, character-set numbers, their names and code-page
 * descriptions by searching constant tables from top to bottom. A name has two forms: the fixed
 * English one, which is fit for storing, and the one shown in the UI language. A lookup finds a
 * row by identifier, number or either form of the name, then returns one of its columns through
 * Str or as a shown name through Shown. Languages lead to character sets, and these to code pages.
 * Nothing is cached, so shown names follow the UI texts loaded at the time of the call.
 */
#include "common/qv_Charsets.h"

#include "common/qv_UITexts.h"

#include <array>
#include <exception>

namespace qv {
namespace {

// Identifiers must be written in lower case here: LanguageById lowers only the text it is given,
// so a capital digit in a row would keep that row from being found.
struct Language {
    const char16_t *id;
    const char16_t *english;
};

// In the order of every search; the key is "IDS_LANG_" and the identifier's digits.
constexpr std::array<Language, 135> kLanguages{{
    {u"0x0401", u"Arabic (Saudi Arabia)"},
    {u"0x0801", u"Arabic (Iraq)"},
    {u"0x0c01", u"Arabic (Egypt)"},
    {u"0x1001", u"Arabic (Libya)"},
    {u"0x1401", u"Arabic (Algeria)"},
    {u"0x1801", u"Arabic (Morocco)"},
    {u"0x1c01", u"Arabic (Tunisia)"},
    {u"0x2001", u"Arabic (Oman)"},
    {u"0x2401", u"Arabic (Yemen)"},
    {u"0x2801", u"Arabic (Syria)"},
    {u"0x2c01", u"Arabic (Jordan)"},
    {u"0x3001", u"Arabic (Lebanon)"},
    {u"0x3401", u"Arabic (Kuwait)"},
    {u"0x3801", u"Arabic (U.A.E.)"},
    {u"0x3c01", u"Arabic (Bahrain)"},
    {u"0x4001", u"Arabic (Qatar)"},
    {u"0x0402", u"Bulgarian"},
    {u"0x0403", u"Catalan"},
    {u"0x0404", u"Chinese (Taiwan)"},
    {u"0x0804", u"Chinese (PRC)"},
    {u"0x0c04", u"Chinese (Hong Kong)"},
    {u"0x1004", u"Chinese (Singapore)"},
    {u"0x1404", u"Chinese (Macau)"},
    {u"0x0405", u"Czech"},
    {u"0x0406", u"Danish"},
    {u"0x0407", u"German (Germany)"},
    {u"0x0807", u"German (Switzerland)"},
    {u"0x0c07", u"German (Austria)"},
    {u"0x1007", u"German (Luxembourg)"},
    {u"0x1407", u"German (Liechtenstein)"},
    {u"0x0408", u"Greek"},
    {u"0x0409", u"English (United States)"},
    {u"0x0809", u"English (United Kingdom)"},
    {u"0x0c09", u"English (Australia)"},
    {u"0x1009", u"English (Canada)"},
    {u"0x1409", u"English (New Zealand)"},
    {u"0x1809", u"English (Ireland)"},
    {u"0x1c09", u"English (South Africa)"},
    {u"0x2009", u"English (Jamaica)"},
    {u"0x2409", u"English (Caribbean)"},
    {u"0x2809", u"English (Belize)"},
    {u"0x2c09", u"English (Trinidad)"},
    {u"0x3009", u"English (Zimbabwe)"},
    {u"0x3409", u"English (Philippines)"},
    {u"0x040a", u"Spanish (Spain)"},
    {u"0x080a", u"Spanish (Mexico)"},
    {u"0x0c0a", u"Spain (International Sort)"},
    {u"0x100a", u"Spanish (Guatemala)"},
    {u"0x140a", u"Spanish (Costa Rica)"},
    {u"0x180a", u"Spanish (Panama)"},
    {u"0x1c0a", u"Spanish (Dominican Republic)"},
    {u"0x200a", u"Spanish (Venezuela)"},
    {u"0x240a", u"Spanish (Colombia)"},
    {u"0x280a", u"Spanish (Peru)"},
    {u"0x2c0a", u"Spanish (Argentina)"},
    {u"0x300a", u"Spanish (Ecuador)"},
    {u"0x340a", u"Spanish (Chile)"},
    {u"0x380a", u"Spanish (Uruguay)"},
    {u"0x3c0a", u"Spanish (Paraguay)"},
    {u"0x400a", u"Spanish (Bolivia)"},
    {u"0x440a", u"Spanish (El Salvador)"},
    {u"0x480a", u"Spanish (Honduras)"},
    {u"0x4c0a", u"Spanish (Nicaragua)"},
    {u"0x500a", u"Spanish (Puerto Rico)"},
    {u"0x040b", u"Finnish"},
    {u"0x040c", u"French (France)"},
    {u"0x080c", u"French (Belgium)"},
    {u"0x0c0c", u"French (Canada)"},
    {u"0x100c", u"French (Switzerland)"},
    {u"0x140c", u"French (Luxembourg)"},
    {u"0x180c", u"French (Monaco)"},
    {u"0x040d", u"Hebrew"},
    {u"0x040e", u"Hungarian"},
    {u"0x040f", u"Icelandic"},
    {u"0x0410", u"Italian (Italy)"},
    {u"0x0810", u"Italian (Switzerland)"},
    {u"0x0411", u"Japanese"},
    {u"0x0412", u"Korean"},
    {u"0x0413", u"Dutch (Netherlands)"},
    {u"0x0813", u"Dutch (Belgium)"},
    {u"0x0414", u"Norwegian (Norway (Bokmål))"},
    {u"0x0814", u"Norwegian (Norway (Nynorsk))"},
    {u"0x0415", u"Polish"},
    {u"0x0416", u"Portuguese (Brazil)"},
    {u"0x0816", u"Portuguese (Portugal)"},
    {u"0x0418", u"Romanian"},
    {u"0x0419", u"Russian"},
    {u"0x041a", u"Croatian"},
    {u"0x081a", u"Serbian (Latin)"},
    {u"0x0c1a", u"Serbian (Cyrillic)"},
    {u"0x041b", u"Slovak"},
    {u"0x041c", u"Albanian"},
    {u"0x041d", u"Swedish (Sweden)"},
    {u"0x081d", u"Swedish (Finland)"},
    {u"0x041e", u"Thai"},
    {u"0x041f", u"Turkish"},
    {u"0x0420", u"Urdu"},
    {u"0x0421", u"Indonesian"},
    {u"0x0422", u"Ukrainian"},
    {u"0x0423", u"Belarusian"},
    {u"0x0424", u"Slovene"},
    {u"0x0425", u"Estonian"},
    {u"0x0426", u"Latvian"},
    {u"0x0427", u"Lithuanian (Lithuania)"},
    {u"0x0827", u"Classic Lithuanian (Lithuania)"},
    {u"0x0429", u"Farsi"},
    {u"0x042a", u"Vietnamese"},
    {u"0x042b", u"Armenian"},
    {u"0x042c", u"Azeri (Latin)"},
    {u"0x082c", u"Azeri (Cyrillic)"},
    {u"0x042d", u"Basque"},
    {u"0x042f", u"F.Y.R.O.M."},
    {u"0x0436", u"Afrikaans"},
    {u"0x0437", u"Georgian"},
    {u"0x0438", u"Faeroese"},
    {u"0x0439", u"Hindi"},
    {u"0x043e", u"Malay (Malaysia)"},
    {u"0x083e", u"Malay (Brunei Darussalam)"},
    {u"0x043f", u"Kazak"},
    {u"0x0441", u"Swahili"},
    {u"0x0443", u"Uzbek (Latin)"},
    {u"0x0843", u"Uzbek (Cyrillic)"},
    {u"0x0444", u"Tatar"},
    {u"0x0445", u"Bengali"},
    {u"0x0446", u"Punjabi"},
    {u"0x0447", u"Gujarati"},
    {u"0x0448", u"Oriya"},
    {u"0x0449", u"Tamil"},
    {u"0x044a", u"Telugu"},
    {u"0x044b", u"Kannada"},
    {u"0x044c", u"Malayalam"},
    {u"0x044d", u"Assamese"},
    {u"0x044e", u"Marathi"},
    {u"0x044f", u"Sanskrit"},
    {u"0x0457", u"Konkani"},
}};

// Numbers are compared as text, so "01" does not find the row "1". The code page column has to
// begin with its number and a space, since GetCodePageNumberForCharsetName reads the number from
// there.
struct Charset {
    const char16_t *number;
    const char16_t *english;
    const char16_t *codePage;
};

// In the order of every search; the key is "IDS_CHARSET_" and the number. Every description
// is an entry of kCodePageTable: the HTML outputs convert by those code pages only, so the
// Arabic sets take the Arabic ANSI page (the OEM page 864 loses Arabic text), SYMBOL the
// Latin page and Johab the unified Korean one.
constexpr std::array<Charset, 21> kCharsets{{
    {u"0", u"ANSI", u"0 Default ANSI code page"},
    {u"178", u"ARABIC Simplified", u"1256 ANSI - Arabic"},
    {u"179", u"ARABIC Traditional", u"1256 ANSI - Arabic"},
    {u"186", u"BALTIC", u"1257 ANSI - Baltic"},
    {u"136", u"CHINESEBIG5", u"950 ANSI/OEM - Traditional Chinese (Taiwan; Hong Kong SAR, PRC)"},
    {u"1", u"DEFAULT", u"1 Default OEM code page"},
    {u"238", u"EASTEUROPE", u"1250 ANSI - Central European"},
    {u"134", u"GB2312", u"936 ANSI/OEM - Simplified Chinese (PRC, Singapore)"},
    {u"161", u"GREEK", u"1253 ANSI - Greek"},
    {u"129", u"HANGEUL", u"949 ANSI/OEM - Korean (Unified Hangeul Code)"},
    {u"177", u"HEBREW", u"1255 ANSI - Hebrew"},
    {u"77", u"MAC", u"0 Default ANSI code page"},
    {u"255", u"OEM", u"0 Default ANSI code page"},
    {u"254", u"PC437", u"0 Default ANSI code page"},
    {u"204", u"RUSSIAN", u"1251 ANSI - Cyrillic"},
    {u"128", u"SHIFTJIS", u"932 ANSI/OEM - Japanese, Shift-JIS"},
    {u"2", u"SYMBOL", u"1252 ANSI - Latin I"},
    {u"222", u"THAI", u"874 ANSI/OEM - Thai (same as 28605, ISO 8859-15)"},
    {u"162", u"TURKISH", u"1254 ANSI - Turkish"},
    {u"130", u"JOHAB", u"949 ANSI/OEM - Korean (Unified Hangeul Code)"},
    {u"163", u"VIETNAMESE", u"1258 ANSI/OEM - Vietnamese"},
}};

// In ascending order of the leading number, which is also the order CodePageTable hands out.
constexpr std::array<const char16_t *, 16> kCodePageTable{{
    u"0 Default ANSI code page",
    u"1 Default OEM code page",
    u"874 ANSI/OEM - Thai (same as 28605, ISO 8859-15)",
    u"932 ANSI/OEM - Japanese, Shift-JIS",
    u"936 ANSI/OEM - Simplified Chinese (PRC, Singapore)",
    u"949 ANSI/OEM - Korean (Unified Hangeul Code)",
    u"950 ANSI/OEM - Traditional Chinese (Taiwan; Hong Kong SAR, PRC)",
    u"1250 ANSI - Central European",
    u"1251 ANSI - Cyrillic",
    u"1252 ANSI - Latin I",
    u"1253 ANSI - Greek",
    u"1254 ANSI - Turkish",
    u"1255 ANSI - Hebrew",
    u"1256 ANSI - Arabic",
    u"1257 ANSI - Baltic",
    u"1258 ANSI/OEM - Vietnamese",
}};

// Descriptions that earlier builds stored and the table does not hold.
struct OldDescription {
    // Compared as a whole with the stored text, so its spelling must stay exactly as it is, or the
    // entry stops matching.
    const char16_t *old;
    const char16_t *now;
};
constexpr std::array<OldDescription, 3> kOldDescriptions{{
    {u"864 OEM - Arabic", u"1256 ANSI - Arabic"},
    {u"858 OEM - Multlingual Latin I + Euro symbol", u"1252 ANSI - Latin I"},
    {u"1361 Korean (Johab)", u"949 ANSI/OEM - Korean (Unified Hangeul Code)"},
}};

// Both columns are keys into the tables above. The charset must exist in kCharsets, because
// CharsetForLanguage dereferences the found row without a null check.
struct LanguageCharset {
    const char16_t *id;
    const char16_t *charset;
};

// Languages with a character set of their own; every other one gets DEFAULT (1). The
// Cyrillic languages take RUSSIAN, whose code page is the Cyrillic one.
constexpr std::array<LanguageCharset, 46> kLanguageCharsets{{
    {u"0x0401", u"179"}, {u"0x0801", u"179"}, {u"0x0c01", u"179"}, {u"0x1001", u"179"}, {u"0x1401", u"179"},
    {u"0x1801", u"179"}, {u"0x1c01", u"179"}, {u"0x2001", u"179"}, {u"0x2401", u"179"}, {u"0x2801", u"179"},
    {u"0x2c01", u"179"}, {u"0x3001", u"179"}, {u"0x3401", u"179"}, {u"0x3801", u"179"}, {u"0x3c01", u"179"},
    {u"0x4001", u"179"},
    {u"0x0402", u"204"}, {u"0x0405", u"238"}, {u"0x040e", u"238"}, {u"0x0418", u"238"}, {u"0x041a", u"238"},
    {u"0x081a", u"238"}, {u"0x0c1a", u"204"}, {u"0x041b", u"238"}, {u"0x041c", u"238"},
    {u"0x0404", u"136"}, {u"0x0804", u"136"}, {u"0x0c04", u"136"}, {u"0x1004", u"136"}, {u"0x1404", u"136"},
    {u"0x040d", u"177"}, {u"0x0411", u"128"}, {u"0x0412", u"129"},
    {u"0x0419", u"204"}, {u"0x0422", u"204"}, {u"0x0423", u"204"},
    {u"0x041e", u"222"}, {u"0x0421", u"222"}, {u"0x041f", u"162"},
    {u"0x0424", u"186"}, {u"0x0425", u"186"}, {u"0x0426", u"186"}, {u"0x0427", u"186"}, {u"0x0827", u"186"},
    {u"0x042b", u"186"}, {u"0x042a", u"163"},
}};

// An array declared longer than its list of rows is filled up with null pointers, so a null in the
// last row reveals a wrong count. Too many rows fail to compile by themselves.
static_assert(kLanguages.back().id && kCharsets.back().number && kLanguageCharsets.back().id,
              "every table row is filled in");

// Takes no length, so the text must end with a zero character, as the literals in the tables do.
QString Str(const char16_t *s) { return QString::fromUtf16(s); }

// The key's text in the UI language; the English name where the tables have none (as
// before the tables are loaded).
QString Shown(const QString &key, const char16_t *english)
{
    const QString s = LoadStrW(key);
    // The text "Unknown" counts as missing, just like an empty one.
    return (s.isEmpty() || s == QLatin1String("Unknown")) ? Str(english) : s;
}

// Drops the "0x": 0x0c01 gives the key IDS_LANG_0c01. The digits keep the case they have in the
// table.
QString LanguageKey(const Language &l) { return QStringLiteral("IDS_LANG_") + Str(l.id).mid(2); }
QString CharsetKey(const Charset &c) { return QStringLiteral("IDS_CHARSET_") + Str(c.number); }
QString Shown(const Language &l) { return Shown(LanguageKey(l), l.english); }
QString Shown(const Charset &c) { return Shown(CharsetKey(c), c.english); }

// Changes A to Z only, by adding 32 to the code ('C' 67 becomes 'c' 99), so the result does not
// depend on the locale. The parameter is a copy, and the caller's string stays as it was.
QString AsciiLower(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return s;
}

// Accepts either case, so "0x0C01" finds Arabic (Egypt), but the form must be complete: "0c01"
// finds nothing. The result points into the constant table, so it stays valid and must not be
// freed; it is null for an unknown identifier.
const Language *LanguageById(const QString &id)
{
    const QString lower = AsciiLower(id);
    for (const auto &l : kLanguages)
        if (lower == QStringView(l.id))
            return &l;
    return nullptr;
}

// Stored names first, then the names of the current UI language.
const Language *LanguageByName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // This pass covers the whole table before any shown name is tried. An English name further
    // down therefore wins over an earlier row whose translation happens to be the same text.
    for (const auto &l : kLanguages)
        if (name == QStringView(l.english))
            return &l;
    // Loads a UI text for each row it visits, which makes it the costlier pass; stored names
    // normally end the search before it.
    for (const auto &l : kLanguages)
        if (name == Shown(l))
            return &l;
    return nullptr;
}

const Charset *CharsetByNumber(const QString &number)
{
    for (const auto &c : kCharsets)
        if (number == QStringView(c.number))
            return &c;
    return nullptr;
}

// Works in the same two passes as LanguageByName. The comparison is exact, including case, and an
// empty name finds nothing.
const Charset *CharsetByName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto &c : kCharsets)
        if (name == QStringView(c.english))
            return &c;
    for (const auto &c : kCharsets)
        if (name == Shown(c))
            return &c;
    return nullptr;
}

// Always yields a row. "0x0419" maps to "204" and so to RUSSIAN; "0x0409" has no entry and gets
// "1", DEFAULT, as does an empty or unknown identifier. The row numbered "1" must therefore remain
// in kCharsets.
const Charset &CharsetForLanguage(const QString &id)
{
    const QString lower = AsciiLower(id);
    for (const auto &lc : kLanguageCharsets)
        if (lower == QStringView(lc.id))
            return *CharsetByNumber(Str(lc.charset));
    return *CharsetByNumber(QStringLiteral("1"));
}

// Lookups never fail their callers; an error gives the operation's default.
template <typename F>
QString Guard(F f, const QString &fallback)
{
    // Catches exceptions derived from std::exception; others pass through. The function runs
    // before Guard returns, so the lambdas may capture their arguments by reference.
    try {
        return f();
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

// An unknown identifier and an error both give an empty string.
QString GetLanguageName(const QString &languageId)
{
    return Guard([&] { const Language *l = LanguageById(languageId); return l ? Shown(*l) : QString(); }, {});
}

// Takes the English or the shown name, so a choice made from LanguageNames can be turned back into
// its identifier.
QString GetLanguageID(const QString &languageName)
{
    return Guard([&] { const Language *l = LanguageByName(languageName); return l ? Str(l->id) : QString(); }, {});
}

// Keeps the table's order, which is not alphabetical in general, so position i of the result
// belongs to row i of kLanguages.
QStringList LanguageNames()
{
    QStringList out;
    for (const auto &l : kLanguages)
        out << Shown(l);
    return out;
}

QStringList CharsetNames()
{
    QStringList out;
    for (const auto &c : kCharsets)
        out << Shown(c);
    return out;
}

// Gives the shown name, which changes with the UI language; GetStoredCharsetNameForLanguage gives
// the fixed one for the same row.
QString GetCharsetNameForLanguage(const QString &languageId)
{
    return Guard([&] { return Shown(CharsetForLanguage(languageId)); }, QStringLiteral("DEFAULT"));
}

// An unknown number gives an empty string, unlike the opposite lookup, which falls back to a
// number.
QString GetCharsetName(const QString &charsetNumber)
{
    return Guard([&] { const Charset *c = CharsetByNumber(charsetNumber); return c ? Shown(*c) : QString(); }, {});
}

// An unknown name gives "0", the number of ANSI, so the result alone does not tell the two apart.
QString GetCharsetNumber(const QString &charsetName)
{
    return Guard([&] { const Charset *c = CharsetByName(charsetName); return c ? Str(c->number) : QStringLiteral("0"); },
                 QStringLiteral("0"));
}

QString GetCodePageForCharsetName(const QString &charsetName)
{
    // The same text as in the ANSI row, so an unknown name is treated like ANSI. It serves both a
    // failed search and an error.
    const QString fallback = QStringLiteral("0 Default ANSI code page");
    return Guard([&] { const Charset *c = CharsetByName(charsetName); return c ? Str(c->codePage) : fallback; }, fallback);
}

int GetCodePageNumberForCharsetName(const QString &charsetName)
{
    // Takes the part before the first space: RUSSIAN gives "1251 ANSI - Cyrillic" and so 1251. An
    // unknown name ends up as 0 through the fallback description.
    return GetCodePageForCharsetName(charsetName).section(QLatin1Char(' '), 0, 0).toInt();
}

// Reads the English column without loading UI texts, so the result is the same in every UI
// language. An unknown identifier gives an empty string.
QString GetStoredLanguageName(const QString &languageId)
{
    const Language *l = LanguageById(languageId);
    return l ? Str(l->english) : QString();
}

QString GetStoredCharsetName(const QString &charsetNumber)
{
    const Charset *c = CharsetByNumber(charsetNumber);
    return c ? Str(c->english) : QString();
}

// A language without an entry of its own gives "DEFAULT", never an empty string.
QString GetStoredCharsetNameForLanguage(const QString &languageId)
{
    return Str(CharsetForLanguage(languageId).english);
}

// Brings a name in either form to the English one. A name that no row knows comes back unchanged,
// so free text survives. That includes a name shown in another UI language, because only the
// current one is searched.
QString StoredLanguageName(const QString &languageName)
{
    return Guard([&] { const Language *l = LanguageByName(languageName); return l ? Str(l->english) : languageName; },
                 languageName);
}

// The opposite direction of StoredLanguageName: with Russian stored, it gives that row's name in
// the current UI language. Unknown names are again returned unchanged.
QString DisplayLanguageName(const QString &languageName)
{
    return Guard([&] { const Language *l = LanguageByName(languageName); return l ? Shown(*l) : languageName; },
                 languageName);
}

// Treats character-set names as StoredLanguageName treats languages, so applying it to a name that
// is already stored changes nothing.
QString StoredCharsetName(const QString &charsetName)
{
    return Guard([&] { const Charset *c = CharsetByName(charsetName); return c ? Str(c->english) : charsetName; },
                 charsetName);
}

// Turns a stored character-set name into the shown one, and passes through what it does not know.
QString DisplayCharsetName(const QString &charsetName)
{
    return Guard([&] { const Charset *c = CharsetByName(charsetName); return c ? Shown(*c) : charsetName; },
                 charsetName);
}

QStringList CodePageTable()
{
    QStringList out;
    for (const char16_t *d : kCodePageTable)
        out << Str(d);
    return out;
}

// Replaces the listed old descriptions, as "864 OEM - Arabic" becomes "1256 ANSI - Arabic". Other
// text is returned as given, without a check that kCodePageTable holds it.
QString CodePageTableEntry(const QString &description)
{
    for (const auto &o : kOldDescriptions)
        if (description == QStringView(o.old))
            return Str(o.now);
    return description;
}

} // namespace qv
