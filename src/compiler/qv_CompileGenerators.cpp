#include "compiler/qv_CompileGenerators.h"

#include "common/qv_Log.h"
#include "compiler/qv_WinHelp.h"
#include "compiler/qv_HtmlHelpCompile.h"

namespace qv {

TCompileGenerators::~TCompileGenerators() = default;

bool TCompileGenerators::Missing(const QString &generator)
{
    LogMessage(generator + QStringLiteral(": this output cannot be compiled yet"));
    return false;
}

bool TCompileGenerators::CompileWinHelp(TfrmCompile &dialog) { return TWinHelpCompile(dialog).Compile32bit(); }
bool TCompileGenerators::CompileHtmlHelp(TfrmCompile &dialog, int webPages) { return CompileHtmlHelpDriver(dialog, webPages); }
bool TCompileGenerators::CompileWebsite(TfrmCompile &) { return Missing(QStringLiteral("CompileWebsite")); }
bool TCompileGenerators::CompileRtfJuly005(TfrmCompile &) { return Missing(QStringLiteral("CompileRtfJuly005")); }
bool TCompileGenerators::CompilePDFMay2005(TfrmCompile &) { return Missing(QStringLiteral("CompilePDFMay2005")); }
bool TCompileGenerators::CompilePocketPC(TfrmCompile &) { return Missing(QStringLiteral("CompilePocketPC")); }

static std::shared_ptr<TCompileGenerators> &Registered()
{
    static std::shared_ptr<TCompileGenerators> generators = std::make_shared<TCompileGenerators>();
    return generators;
}

void SetCompileGenerators(std::shared_ptr<TCompileGenerators> generators)
{
    Registered() = generators ? std::move(generators) : std::make_shared<TCompileGenerators>();
}

std::shared_ptr<TCompileGenerators> CompileGenerators() { return Registered(); }

} // namespace qv
