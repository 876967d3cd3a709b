#pragma once
// Languages and font character sets in their three forms: the language identifier ("0x"
// and four lower-case hex digits, a Windows locale identifier), the RTF font character-set
// number as decimal text, and the names the author sees.
//
// Names are stored in their language-independent (English) form and shown in the current
// UI language through the IDS_LANG_<digits> and IDS_CHARSET_<number> texts. Every lookup
// from a name accepts both forms, so values stored in either way keep working.

#include <QString>
#include <QStringList>

namespace qv {

// Name shown for a language identifier ("0x0C0A" and "0x0c0a" alike); empty when unknown.
QString GetLanguageName(const QString &languageId);
// The identifier of a stored or shown language name; empty when unknown.
QString GetLanguageID(const QString &languageName);
// Shown character-set name for a language; the name of IDS_CHARSET_1 ("DEFAULT") when the
// language has no character set of its own.
QString GetCharsetNameForLanguage(const QString &languageId);
// Shown name of a character-set number text ("204"); empty when unknown.
QString GetCharsetName(const QString &charsetNumber);
// Number text of a stored or shown character-set name; "0" when unknown.
QString GetCharsetNumber(const QString &charsetName);
// Code-page description ("1251 ANSI - Cyrillic") of a stored or shown character-set name;
// "0 Default ANSI code page" when unknown.
QString GetCodePageForCharsetName(const QString &charsetName);
// The number the description begins with: a Windows code page, or 0 for the default ANSI
// code page and 1 for the default OEM code page.
int GetCodePageNumberForCharsetName(const QString &charsetName);

// The sixteen code-page descriptions the HTML outputs convert by, in their order; every
// description above is one of them.
QStringList CodePageTable();
// A stored description in its table form: those that earlier builds wrote for the Arabic,
// SYMBOL and Johab sets become their table entries; any other text comes back unchanged.
QString CodePageTableEntry(const QString &description);

// The shown names of every known language and of every character set, in table order.
QStringList LanguageNames();
QStringList CharsetNames();

// The language-independent forms, for storing in project and translation data.
QString GetStoredLanguageName(const QString &languageId);
QString GetStoredCharsetName(const QString &charsetNumber);
QString GetStoredCharsetNameForLanguage(const QString &languageId);

// A stored or shown name in the form to store, and in the form to show. A name that is
// not known comes back unchanged.
QString StoredLanguageName(const QString &languageName);
QString DisplayLanguageName(const QString &languageName);
QString StoredCharsetName(const QString &charsetName);
QString DisplayCharsetName(const QString &charsetName);

} // namespace qv
