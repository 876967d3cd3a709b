#include "FuzzTarget.h"

#include "platform/system/ProfileIni.h"

// The program settings flavour (code-page text).
QV_FUZZ_TARGET(ini_codepage)
{
    const QString path = qv::fuzz::WriteScratch(QStringLiteral("input.ini"), data, size);
    for (const QString &section : qv::GetPrivateProfileSectionNames(path)) {
        for (const QString &line : qv::GetPrivateProfileSection(section, path)) {
            const QString key = line.section(u'=', 0, 0);
            qv::GetPrivateProfileString(section, key, QString(), 64, path);
            qv::GetPrivateProfileInt(section, key, 0, path);
        }
    }
    qv::WritePrivateProfileString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"), path);
}
