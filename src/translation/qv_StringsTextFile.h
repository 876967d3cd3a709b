#pragma once
// Strings text files and the UI-text resource files of the strings page: the line layout
// taken from a pattern ("[STRING_ID]=[STRING]"), Unicode lines to bytes and back, the UI-text
// table and the resource scripts.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

inline const QString kDefaultStringsPattern = QStringLiteral("[STRING_ID]=[STRING]");

// A stored pattern of 2 characters or fewer counts as unset.
bool StringsPatternUnset(const QString &stored);
// The pattern without its first "[STRING_ID]" and then its first "[STRING]".
QString StringsDelimiter(const QString &pattern);

// What is wrong with a pattern: the key of the warning and its parameter; an empty key
// when the pattern will do.
struct TStringsPatternCheck {
    QString MessageKey;
    QString Parameter;
    QString Delimiter;
};
TStringsPatternCheck CheckStringsPattern(const QString &pattern, bool import);

// UTF-16 little-endian with the mark FF FE, CR LF between lines, none after the last.
QByteArray StringsLinesToBytes(const QStringList &lines);
// The lines of a UTF-16 file: FF FE skipped, FE FF skipped and every character's bytes
// swapped, no mark read as little-endian. CR, LF, CR LF, LF CR, VT, FF, U+2028, U+2029 end a
// line, and a tab cuts one.
QStringList StringsBytesToLines(const QByteArray &bytes);
// The export's lines of one row: a text holding line breaks gives several lines.
QStringList StringsExportLines(const QString &stringID, const QString &delimiter, const QString &text);
// Splits at the first delimiter; false when the line has none.
bool SplitStringsLine(const QString &line, const QString &delimiter, QString &stringID, QString &text);

// The English UI-text table: FF FE, "ID=Text" lines, "$THE_END" and a line break.
QByteArray UiTextTableBytes(const QList<QPair<QString, QString>> &rows);
// The resource script of the program ("Quorvane", 18 lines) or of Verdanel (8 lines).
QStringList ResourceScriptLines(bool verdanel);
// 8-bit text in the system code page, CR LF between lines, none after the last.
QByteArray ResourceScriptBytes(const QStringList &lines);

} // namespace qv
