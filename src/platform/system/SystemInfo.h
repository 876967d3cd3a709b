#pragma once
// Special folders, user and OS information, the clock.

#include <QString>
#include <cstdint>

namespace qv {

QString DocumentsFolder();   // the user's documents folder (XDG), "My Documents" of the design
QString HomeFolder();
QString SystemTempFolder();  // the system's temporary folder, without a trailing separator
QString ProgramFolder();     // the folder of the running executable
QString CurrentFolder();
bool SetCurrentFolder(const QString &folder);

QString UserName();          // the login name, never cut
QString OsName();            // e.g. "Linux"
QString OsVersionText();     // e.g. "Debian GNU/Linux 12 (bookworm), kernel 6.1.0"

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
uint32_t GetTickCount();

} // namespace qv
