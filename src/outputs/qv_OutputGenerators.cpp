#include "outputs/qv_OutputGenerators.h"

#include "compiler/qv_HtmlHelpCompile.h"
#include "outputs/qv_DocCompile.h"
#include "outputs/qv_PocketPC.h"
#include "outputs/qv_WebsiteCompile.h"

namespace qv {

bool TOutputGenerators::CompileWebsite(TfrmCompile &dialog) { return CompileWebsiteOutput(dialog); }
bool TOutputGenerators::CompileRtfJuly005(TfrmCompile &dialog) { return CompileDocumentOutput(dialog, TDocOutput::Rtf); }
bool TOutputGenerators::CompilePDFMay2005(TfrmCompile &dialog) { return CompileDocumentOutput(dialog, TDocOutput::Pdf); }
bool TOutputGenerators::CompilePocketPC(TfrmCompile &dialog) { return CompilePocketPCOutput(dialog); }

void RegisterOutputGenerators()
{
    SetCompileGenerators(std::make_shared<TOutputGenerators>());
    // The page writer fills the flyover templates it copies, for the web site and HTML Help.
    HtmlCompileSeams().ApplyFlyoverTheme = ApplyFlyoverPopupThemeToJavaScript;
}

} // namespace qv
