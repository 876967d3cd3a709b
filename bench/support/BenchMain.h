#pragma once
// The main of a benchmark program: offscreen, English texts, the benchmarks, then the
// program's own cleanup.

#include "BenchProject.h"
#include "common/qv_UITexts.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace qv::bench {

// A benchmark program's main; cleanup runs after the benchmarks, while the application lives.
inline int BenchmarkMain(int argc, char **argv, const std::function<void()> &cleanup = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadUILanguage(QStringLiteral("English"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanup)
        cleanup();
    return 0;
}

} // namespace qv::bench
