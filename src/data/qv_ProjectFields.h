#pragma once
// Loading the project property store from the open project and applying the properties the
// main window keeps elsewhere; and rebuilding a store whose help title got lost.

namespace qv {

class TDataHost;
class Tdm;

// Always true; every failure is logged.
bool LoadProjectFields(TDataHost &host, Tdm &dm);
void RecoverFromCorruptSettings(TDataHost &host, Tdm &dm);

} // namespace qv
