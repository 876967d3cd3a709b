#pragma once
// The compile dialog a benchmark program measures, on a generated project: made once, with
// the HTML Help seams it was given put back when it goes.

#include "BenchProject.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"

#include <memory>

namespace qv::bench {

struct TBenchCompile : TBenchProject {
    explicit TBenchCompile(const TBenchPages &pages = {}, const std::function<void(Connection &)> &fill = {});
    ~TBenchCompile() override;

    std::unique_ptr<TCompileHost> compileHost;
    std::unique_ptr<TfrmCompile> dialog;
};

} // namespace qv::bench
