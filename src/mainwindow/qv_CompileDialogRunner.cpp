#include "mainwindow/qv_CompileDialogRunner.h"

#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"

namespace qv {

TCompileResult TCompileDialogRunner::Compile(TfrmMain &main, const TCompileRequest &request)
{
    TCompileResult result;
    if (!main.DataModule || !main.DataModule->db.Connected()) {
        result.Message = QStringLiteral("no project is open");
        return result;
    }
    TCompileHost host(*main.DataModule);
    TfrmCompile dialog(*main.DataModule, host, &main);
    // The unattended run answers every other dialog Cancel; this one compiles.
    dialog.setObjectName(QStringLiteral("TfrmCompile"));
    dialog.CommandLineIniFile = request.IniFile;
    if (!dialog.SelectCommandLineTarget(request.Target)) {
        result.Message = QStringLiteral("this format cannot be compiled from the command line");
        return result;
    }
    result.Compiled = dialog.RunCommandLineCompile();
    if (!result.Compiled)
        result.Message = QStringLiteral("the compile did not succeed (the diagnostic log says why)");
    return result;
}

} // namespace qv
