#pragma once
// Context strings proposed from page titles: Cyrillic transliteration, plain Latin letters
// for accented ones, and the project's context-string rules.

#include <QString>

namespace qv {

// The project's context-string rules, set by the main window from the project properties
// when a project opens and read here. The defaults are those of a project without them.
inline bool CSRemoveSpaces = true;
inline bool CSSpacesToHyphen = false;
inline bool CSSpacesToUnderscore = false;
inline bool CSUpperCase = false;
inline bool CSLowerCase = false;
inline QString CSPrefix;
inline bool CSHyphenAsSpace = false;

// A title made into a context string of "-", digits, ASCII letters, "\", "^", "_" and "`",
// following the rules above. May be empty; the caller then falls back to the help ID.
QString ParseContextString(const QString &title);

// Titles of imported pages shortened to camel case: blanks mark the next letter upper
// case, digits and "A".."z" are kept, everything else is dropped.
QString MakeCamelCaseName(const QString &text);

// The Cyrillic letters of a title in Latin letters (Щ -> "SCH", Ъ -> " "); other
// characters are kept. Exposed for the import of Cyrillic titles.
QString TransliterateCyrillic(const QString &text);

// Accented Latin letters to plain ones ("é" -> "e", "Ø" -> "O"); others are kept.
QString ReplaceLatinDiacritics(const QString &text);

} // namespace qv
