#include "outputs/qv_WebsiteCompile.h"

#include "common/qv_Log.h"

namespace qv {

bool CompileWebsiteOutput(TfrmCompile &)
{
    LogMessage(QStringLiteral("CompileWebsite: this output cannot be compiled yet"));
    return false;
}

} // namespace qv
