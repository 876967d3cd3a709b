#include "outputs/qv_DocCompile.h"

#include "common/qv_Log.h"

namespace qv {

bool CompileDocumentOutput(TfrmCompile &, TDocOutput output)
{
    LogMessage(output == TDocOutput::Pdf ? QStringLiteral("CompilePDFMay2005: this output cannot be compiled yet")
                                         : QStringLiteral("CompileRtfJuly005: this output cannot be compiled yet"));
    return false;
}

} // namespace qv
