#pragma once
// The web colour picker of the project settings, registered by them for PickWebColor;
// until one is registered PickWebColor falls back to the platform colour dialog.

#include <QString>
#include <functional>

namespace qv {

void SetPickWebColorHook(std::function<QString(const QString &current)> hook);

} // namespace qv
