#include "mainwindow/qv_CompileRunner.h"

namespace qv {
namespace {
ICompileRunner *g_runner = nullptr;
}

void RegisterCompileRunner(ICompileRunner *runner) { g_runner = runner; }
ICompileRunner *CompileRunner() { return g_runner; }

} // namespace qv
