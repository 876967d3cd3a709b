#pragma once
// The unattended compile's way into the compile dialog: one dialog per target, pressed
// by itself, so that an unattended run compiles exactly as the author's OK would.

#include "mainwindow/qv_CompileRunner.h"

namespace qv {

class TCompileDialogRunner : public ICompileRunner {
public:
    TCompileResult Compile(TfrmMain &main, const TCompileRequest &request) override;
};

} // namespace qv
