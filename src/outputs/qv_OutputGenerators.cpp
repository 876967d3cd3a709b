#include "outputs/qv_OutputGenerators.h"

#include "outputs/qv_DocCompile.h"
#include "outputs/qv_PocketPC.h"
#include "outputs/qv_WebsiteCompile.h"

namespace qv {

bool TOutputGenerators::CompileWebsite(TfrmCompile &dialog) { return CompileWebsiteOutput(dialog); }
bool TOutputGenerators::CompileRtfJuly005(TfrmCompile &dialog) { return CompileDocumentOutput(dialog, TDocOutput::Rtf); }
bool TOutputGenerators::CompilePDFMay2005(TfrmCompile &dialog) { return CompileDocumentOutput(dialog, TDocOutput::Pdf); }
bool TOutputGenerators::CompilePocketPC(TfrmCompile &dialog) { return CompilePocketPCOutput(dialog); }

void RegisterOutputGenerators() { SetCompileGenerators(std::make_shared<TOutputGenerators>()); }

} // namespace qv
