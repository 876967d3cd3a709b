#pragma once
// Wide text to the Windows-1250/1251 bytes of one language, whatever the ANSI code page
// of the machine; used for translated titles and keywords in HTML Help contents and index
// files. Also the process-wide ANSI code page that 8-bit output texts use.

#include <QByteArray>
#include <QString>

namespace qv {

// The ANSI code page of 8-bit output and context strings: the program setting
// AnsiCodePage, 1252 until start-up sets it.
int AnsiCodePage();
// Ignores code pages this system cannot convert, so the value is always usable.
void SetAnsiCodePage(int codePage);

// The letters of each alphabet map to their fixed code-page byte; every other character
// goes through the ANSI code page ('?' when it has no such character).
QByteArray UnicodeToBulgarianAnsi(const QString &text);
QByteArray UnicodeToRussianAnsi(const QString &text);
QByteArray UnicodeToPolishAnsi(const QString &text);

} // namespace qv
