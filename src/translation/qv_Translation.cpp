#include "translation/qv_Translation.h"

namespace qv {

QString TranslationLogName() { return QStringLiteral("Translation"); }

} // namespace qv
