#include "FuzzTarget.h"

#include "import/qv_HpjFile.h"
#include "import/qv_WinHelpProject.h"

// A WinHelp project file as the WinHelp import reads it: the options through the profile
// functions, the windows, the topic files of [FILES] and the numbers of [MAP] and [ALIAS].
QV_FUZZ_TARGET(hpj)
{
    const QString file = qv::fuzz::WriteScratch(QStringLiteral("input.hpj"), data, size);
    const qv::THpjFile hpj(file, 1252);
    for (const char *key : {"TITLE", "CONTENTS", "COPYRIGHT", "LCID", "ROOT", "BMROOT", "CNT", "HLP"})
        hpj.Option(QLatin1String(key));
    qv::LinesAfterSection(hpj.Lines(), QStringLiteral("[WINDOWS]"));
    qv::ExtractRtfFileNames(hpj.Lines());
    const qv::THelpIdPairs pairs = qv::ReadHelpIdPairs(hpj.Lines());
    if (pairs.Names.size() != pairs.Values.size())
        __builtin_trap();
}
