#include "BenchMain.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace qv::bench {

namespace {

std::vector<std::function<void()>> &Teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}

struct TMeasuredRun {
    std::string name, function;
    TMeasured figures;
};

std::vector<TMeasuredRun> &MeasuredRuns()
{
    static std::vector<TMeasuredRun> list;
    return list;
}

// The reporter the command line chose (--benchmark_format), told every run, remembering
// whether any benchmark reported an error.
class TErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    TErrorCountingReporter() : m_inner(benchmark::CreateDefaultDisplayReporter()) {}
    bool failed = false;
    bool ReportContext(const Context &context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                failed = true;
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Remember(r);
        }
        m_inner->ReportRuns(runs);
    }
    void Finalize() override { m_inner->Finalize(); }

private:
    static void Remember(const Run &r)
    {
        TMeasuredRun m{r.benchmark_name(), r.run_name.function_name, {}};
        m.figures.RealSeconds = r.real_accumulated_time / double(r.iterations);
        m.figures.CpuSeconds = r.cpu_accumulated_time / double(r.iterations);
        for (const auto &[key, counter] : r.counters)
            m.figures.Counters[key] = counter.value;
        MeasuredRuns().push_back(std::move(m));
    }

    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
};

} // namespace

void AtTeardown(std::function<void()> fn) { Teardowns().push_back(std::move(fn)); }

const TMeasured *Measured(const std::string &name)
{
    for (const TMeasuredRun &r : MeasuredRuns())
        if (r.name == name)
            return &r.figures;
    for (const TMeasuredRun &r : MeasuredRuns())
        if (r.function == name || r.name.rfind(name + "/", 0) == 0)
            return &r.figures;
    return nullptr;
}

double RealTimeRatio(const std::string &a, const std::string &b)
{
    const TMeasured *x = Measured(a), *y = Measured(b);
    return x && y && y->RealSeconds > 0 ? x->RealSeconds / y->RealSeconds : 0;
}

void AnswerQuestions(int messageBoxAnswer, int modalAnswer)
{
    SetMessageBoxHook([messageBoxAnswer](const MessageBoxRequest &) { return messageBoxAnswer; });
    SetModalHook([modalAnswer](QDialog &) { return modalAnswer; });
}

QString BenchRunFolder(const QString &name)
{
    static QTemporaryDir base = [] {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv_bench_run-XXXXXX"));
        dir.setAutoRemove(!qEnvironmentVariableIsSet("QV_BENCH_KEEP"));
        return dir;
    }();
    return base.path() + QLatin1Char('/') + name;
}

int BenchmarkMain(int argc, char **argv, const std::function<void()> &cleanup)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        TApplication app(argc, argv);
        LoadUILanguage(QStringLiteral("English"));
        AnswerQuestions(IDOK, mrCancel);
        // A compile's "display after compiling" opens no viewer from a benchmark.
        SetShellOpenHook([](const QString &) { return true; });
        benchmark::Initialize(&argc, argv);
        TErrorCountingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        if (reporter.failed)
            status = 1;
        if (cleanup)
            cleanup();
        while (!Teardowns().empty()) {
            const std::function<void()> fn = std::move(Teardowns().back());
            Teardowns().pop_back();
            fn();
        }
        SetMessageBoxHook({});
        SetModalHook({});
        SetShellOpenHook({});
    }
    std::fflush(nullptr);
    return status;
}

} // namespace qv::bench
