#pragma once
// Windows code pages for the 8-bit file formats. Conversions never write a wrong byte:
// a character the code page cannot hold becomes "?" and the caller is told.

#include <QByteArray>
#include <QString>

namespace qv {

// True when the code page number is one this system converts (874, 932, 936, 949, 950,
// 1250-1258, 866, 864, 858, 1361, 20936, 20127 (US-ASCII), 28591 (Latin-1), 65001 (UTF-8)).
bool IsSupportedCodePage(int codePage);

// Wide text to the code page's bytes. Characters that do not survive become '?', and
// *lossy (when given) is set to whether any did. An unsupported code page raises qv::Exception.
QByteArray WideToCodePage(const QString &text, int codePage, bool *lossy = nullptr);

// Bytes in the code page to wide text; invalid sequences become U+FFFD.
QString CodePageToWide(const QByteArray &bytes, int codePage);

// True when every character of the text survives the code page.
bool FitsCodePage(const QString &text, int codePage);

// The characters of the text that the code page cannot hold, each once, in their order.
QString CharactersNotIn(const QString &text, int codePage);

} // namespace qv
