#pragma once
// Loading the project property store from the open project and applying the properties the
// main window keeps elsewhere; and rebuilding a store whose help title got lost.

#include <QString>

namespace qv {

// How many restore points a page keeps, from the stored project property: 5 when it holds no
// number (new projects and every project that never changed it), the one default that the
// savers, the menus and the project settings share.
inline constexpr int kDefaultRestorePointsKept = 5;
inline int RestorePointsKeptOf(const QString &stored)
{
    bool ok = false;
    const int kept = stored.trimmed().toInt(&ok);
    return ok && kept >= 0 ? kept : kDefaultRestorePointsKept;
}

class TDataHost;
class Tdm;

// Always true; every failure is logged.
bool LoadProjectFields(TDataHost &host, Tdm &dm);
void RecoverFromCorruptSettings(TDataHost &host, Tdm &dm);

} // namespace qv
