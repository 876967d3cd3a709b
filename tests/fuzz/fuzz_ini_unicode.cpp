#include "FuzzTarget.h"

#include "common/IniFilesW.h"
#include "common/StringsW.h"
#include "platform/system/ProfileIni.h"

// The Unicode flavour (the project settings file).
QV_FUZZ_TARGET(ini_unicode)
{
    qv::TIniFileW ini(qv::fuzz::WriteScratch(QStringLiteral("input.ini"), data, size));
    qv::TStringListW sections, values;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        ini.ReadSectionValues(sections[i], values);
        for (int k = 0; k < values.Count(); ++k)
            ini.ReadInteger(sections[i], values.Names(k), 0);
    }
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"));
}
