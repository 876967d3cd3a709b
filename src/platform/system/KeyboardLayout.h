#pragma once
// The active keyboard layout under its Windows name ("0000040C": the locale identifier in
// eight hexadecimal digits) and the table between locales and locale identifiers (LCIDs),
// which stored settings and output formats use.

#include <QLocale>
#include <QString>
#include <functional>

namespace qv {

// The LCID of a locale: its language and country, else its language's primary entry;
// 0 when the language is not in the table.
unsigned LocaleToLCID(const QLocale &locale);
// The locale of an LCID; the C locale when the identifier is not in the table.
QLocale LCIDToLocale(unsigned lcid);

// Where the input locale comes from; the GUI sets the input method's locale. Without a
// source the system locale is used.
void SetInputLocaleSource(std::function<QLocale()> source);
QLocale InputLocale();

// "0000040C" for a French input locale; an unknown language gives US English's "00000409".
QString KeyboardLayoutName();
QString KeyboardLayoutNameFor(const QLocale &locale);
// The English name of the language of a layout name read as a hexadecimal LCID ("French"
// for "0000040C"); empty when it is not a number or not in the table.
QString KeyboardLayoutEnglishLanguageName(const QString &layoutName);

} // namespace qv
