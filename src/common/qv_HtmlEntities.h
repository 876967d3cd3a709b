#pragma once
// Latin-1 letters and signs written as HTML named entities, and literal text replacement,
// for the texts the compilers put into contents, index and page files.

#include <QString>

namespace qv {

// Every character U+00A1..U+00FF becomes its HTML 4 entity ("é" -> "&eacute;"), "<" and
// ">" become "&lt;" and "&gt;". The no-break space, "&" and '"' stay as they are.
QString ConvertDiactricsToHtml(const QString &text);

// Flags of ReplaceTextRegExp.
constexpr int rtReplaceAll = 1;
constexpr int rtIgnoreCase = 2;

// Replaces the find text, taken literally, by the replacement, also taken literally
// (no "$1" or "\1" expansion). Without rtReplaceAll only the first occurrence changes.
QString ReplaceTextRegExp(const QString &text, const QString &find, const QString &replacement, int flags);

} // namespace qv
