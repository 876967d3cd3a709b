#pragma once
// How the main window's unattended compile drives the compile dialog: the compiler
// registers one runner at start; without one every target fails with a clear reason.
//
//   class TCompileDialogRunner : public ICompileRunner { ... };
//   RegisterCompileRunner(&runner);   // once, before the main window is shown

#include <QString>
#include <QStringList>

namespace qv {

class TfrmMain;
class TCompileIni;

struct TCompileRequest {
    QString Target;            // one of CompileTargetNames()
    QString IniFile;           // CommandLineIniFile; empty for the "-compile=" switch
    const TCompileIni *Ini = nullptr; // the file's typed values, or null
};

struct TCompileResult {
    bool Compiled = false;
    QString OutputFile;  // what was written
    QString Message;     // why it failed
    QStringList Warnings; // what the output lost (TfrmCompile::CompileWarning), one line each
};

class ICompileRunner {
public:
    virtual ~ICompileRunner() = default;
    // Creates the compile dialog for the target, lets it compile by itself without opening
    // the output and returns when it has closed. Runs on the GUI thread.
    virtual TCompileResult Compile(TfrmMain &main, const TCompileRequest &request) = 0;
};

// The registered runner (not owned); null when none is registered.
void RegisterCompileRunner(ICompileRunner *runner);
ICompileRunner *CompileRunner();

} // namespace qv
