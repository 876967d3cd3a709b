#pragma once
// UI texts by key in the current language with English fallback, the keyed message box
// routines, and the question with a don't-ask-again box.
//
// A table is UTF-16LE with a byte-order mark, one "IDS_KEY=text" entry per CR LF line,
// optionally ended by "$THE_END". The eleven tables are compiled into the program.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

// The current language's table and the English fallback (empty while the UI is English).
// Null until CreateUIStringLists(); lookups before then give "Unknown" or empty texts.
extern QStringList *UIStrings;
extern QStringList *EnglishUIStrings;
void CreateUIStringLists();
void FreeUIStringLists();

// The eleven UI languages, as stored in the settings.
const QStringList &UILanguageNames();

// The table of a language (matched without regard to case); empty when there is none.
QByteArray UITextTableData(const QString &language);
// The reading rules of a table: lines end at CR or NUL, the third empty line or
// "$THE_END" ends it, a first character the ANSI code page lacks (the BOM) is dropped.
void ReadUITextTable(const QByteArray &data, QStringList &list);
// Clears the list and fills it from the language's table; false when there is none.
bool LoadUITextTable(const QString &language, QStringList &list);
// Fills UIStrings with the language and EnglishUIStrings with English (empty for
// English), creating the lists when needed. False when the language has no table.
bool LoadUILanguage(const QString &language);

// True when the text's first four characters are exactly "IDS_".
bool IsTextKey(const QString &text);

// Value of the first line whose part before "=" equals key (case ignored); empty when none.
QString LookupUIText(const QStringList &list, const QString &key);

QString LoadStrW(const QString &key);
QString LoadStrWDef(const QString &key, const QString &def);
QString LoadStrWExV(const QString &key, const QString &value, const QString &def);
QString LoadStrWV(const QString &key, const QString &value);
int CountOccurrences(const QString &text, const QString &part);
// The text of a failed compile or print: IDS_2_COMPILE_WAS_UNSUCCESSFUL_WITH_ERROR with the
// error in it and "[SUPPORT]" replaced by the support address. Every box that tells of a
// failed compile takes its text from here.
QString CompileFailedText(const QString &error);

// Replaces each "%s" of the template by value, once; text inserted is not searched again.
QString FillPlaceholders(const QString &templ, const QString &value);

// Keys among title, text and parameter become their texts; a non-empty parameter fills
// "%s" in title and text. Returns the button pressed (IDOK ...), 0 on a failure.
// The owner is accepted for the callers' sake; boxes belong to the main window.
int WideMessageBox(const QString &title, const QString &text, const QString &parameter, unsigned flags,
                   QWidget *owner = nullptr);
int WideMessageBoxDef(const QString &title, const QString &text, const QString &defaultText, const QString &parameter,
                      unsigned flags, QWidget *owner = nullptr);

// 0 when the caller may go ahead (OK, or answered before with "don't ask again"), 7 when not.
int CheckBoxQuestions(const QString &title, const QString &question, const QString &iniKey);

// True for the current language's text of IDS_BEGIN and for "BEGIN", "DEBUT", "ZACZNIJ", "KEZDET".
bool IsBeginCaption(const QString &text);

} // namespace qv
