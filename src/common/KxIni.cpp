/*
 * Starts kxIni at null, names each settings object, and keeps the web images folder in step with
 * the templates folder.
 */
#include "common/KxIni.h"

namespace qv {

TIniSettings *kxIni = nullptr;

TIniSettings::TIniSettings(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("kxIni")); }

void TIniSettings::SetDirTemplates(const QString &folder)
{
    DirTemplates = folder;
    // "C:/T" gives "C:/T/Website/Images"; an empty folder gives an empty path, not
    // "/Website/Images".
    DirWebImages = folder.isEmpty() ? QString() : folder + QStringLiteral("/Website/Images");
}

} // namespace qv
