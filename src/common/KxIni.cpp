#include "common/KxIni.h"

namespace qv {

TIniSettings *kxIni = nullptr;

TIniSettings::TIniSettings(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("kxIni")); }

} // namespace qv
