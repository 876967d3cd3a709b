#pragma once
// The generators the compile dialog's OK starts, behind one interface: the WinHelp compile,
// the HTML page compiler (HTML Help, wxWidgets and, in web mode, the web site's pages) and
// the web-site, printed-document, PDF and Pocket PC generators. Each returns True when it
// made its output. Until a generator exists its default logs that and returns False; the
// WinHelp compile is built in.

#include <QString>
#include <memory>

namespace qv {

class TfrmCompile;

class TCompileGenerators {
public:
    virtual ~TCompileGenerators();
    virtual bool CompileWinHelp(TfrmCompile &dialog);
    // webPages 0: HTML Help, or wxWidgets while that tab is active; 1: the web site's pages.
    virtual bool CompileHtmlHelp(TfrmCompile &dialog, int webPages);
    virtual bool CompileWebsite(TfrmCompile &dialog);
    virtual bool CompileRtfJuly005(TfrmCompile &dialog);
    virtual bool CompilePDFMay2005(TfrmCompile &dialog);
    virtual bool CompilePocketPC(TfrmCompile &dialog);

protected:
    static bool Missing(const QString &generator);
};

// The generators every new compile dialog takes; the program registers its own once at
// start-up. Null restores the defaults.
void SetCompileGenerators(std::shared_ptr<TCompileGenerators> generators);
std::shared_ptr<TCompileGenerators> CompileGenerators();

} // namespace qv
