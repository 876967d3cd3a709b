#pragma once
// Names shared by the translation classes.

#include <QString>

namespace qv {

// The log name of the translation library, for the lines its classes write.
QString TranslationLogName();

} // namespace qv
