#include "outputs/qv_PocketPC.h"

#include "common/qv_Log.h"

namespace qv {

bool CompilePocketPCOutput(TfrmCompile &)
{
    LogMessage(QStringLiteral("CompilePocketPC: this output cannot be compiled yet"));
    return false;
}

} // namespace qv
