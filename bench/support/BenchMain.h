#pragma once
// The main of a benchmark program: offscreen, English texts, every question answered at once,
// the benchmarks, then the fixtures made on first use torn down while the application object
// still lives (widgets, the data module and the compile dialog must not outlive it).

#include "BenchProject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qv::bench {

// Runs fn after the benchmarks, before the application object goes; the last one registered
// runs first.
void AtTeardown(std::function<void()> fn);

// A fixture of the program, made on first use and destroyed by the teardown. Key tells apart
// fixtures of one type made with other arguments.
template <class T, int Key = 0, class... Args>
T &Shared(Args &&...args)
{
    static T *made = nullptr;
    if (!made) {
        auto owner = std::make_shared<std::unique_ptr<T>>(std::make_unique<T>(std::forward<Args>(args)...));
        made = owner->get();
        AtTeardown([owner] {
            made = nullptr;
            owner->reset();
        });
    }
    return *made;
}

// Every message box answered with messageBoxAnswer (IDOK ...) and every modal dialog with
// modalAnswer (mrOk ...), so that an unattended run never waits. BenchmarkMain sets IDOK and
// mrCancel; a program that needs other answers sets its own.
void AnswerQuestions(int messageBoxAnswer, int modalAnswer);

// What a benchmark of this run measured, per iteration, for the figures a program prints from
// its cleanup (ratios to a baseline measured in the same run).
struct TMeasured {
    double RealSeconds = 0;
    double CpuSeconds = 0;
    std::map<std::string, double> Counters; // as reported (rates already divided)
};
// The benchmark named by its full name ("BM_Walk/1/min_time:2.000"), its function name
// ("BM_Walk") or the start of its name up to a "/" ("BM_Walk/1"); the first such run.
// Null when none ran to its end without an error.
const TMeasured *Measured(const std::string &name);
// The real time of benchmark a over that of b (named as for Measured); 0 when either is missing.
double RealTimeRatio(const std::string &a, const std::string &b);

// A folder of this process's own below which imports make their new projects, so that neither
// a run at the same time nor what an earlier run left makes a wizard refuse the folder; it goes
// at the end unless QV_BENCH_KEEP is set (to compare the projects between builds).
QString BenchRunFolder(const QString &name);

// A benchmark program's main; cleanup runs after the benchmarks and before the teardown.
// Exits with 1 when a benchmark reported an error.
int BenchmarkMain(int argc, char **argv, const std::function<void()> &cleanup = {});

} // namespace qv::bench
