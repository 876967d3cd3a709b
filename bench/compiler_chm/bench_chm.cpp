// A 1,000-page project (50 headings of 20 pages, 1,000 keywords) compiled to HTML Help with
// full-text search: our generation (driver, page files, project, contents and index files)
// against chmcmd's own stage on the same output in the same run. The page files come from
// a small stand-in of the page loop that writes each page's text.
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpChm.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "BenchCompile.h"
#include "BenchMain.h"
#include "BenchOnce.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <ctime>

namespace {

// CPU time of this process, and of its finished children (chmcmd).
double OwnCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double ChildCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

using qv::bench::Sized;
const int kHeadings = Sized(50, 5), kPerHeading = Sized(20, 4), kPages = kHeadings * kPerHeading;

struct Fixture : qv::bench::TBenchCompile {
    qint64 pagesNs = 0, listsNs = 0, compileNs = 0;
    double compileOwnCpu = 0, compileChildCpu = 0;

    Fixture() : TBenchCompile({.Pages = kPages, .Headings = kHeadings, .Keywords = true, .MainWindow = true})
    {
        for (auto [n, v] : std::initializer_list<std::pair<int, const char *>>{{53, "Html"}, {65, "English (United States)"}, {70, "Y"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
        host.SetProjectProperty(32, QFileInfo(QStandardPaths::findExecutable(QStringLiteral("chmcmd"))).absolutePath());
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText(QStringLiteral("Bench.chm"));
        dialog->xbxDisplayCHMAfterCompile->setChecked(false);

        qv::THtmlCompileSeams seams;
        seams.Wait = [](int) {};
        seams.PageLoop = [this](qv::THtmlHelpRun &run) {
            QElapsedTimer t;
            t.start();
            const QByteArray body = QByteArray("<p>The quick brown fox jumps over the lazy dog while the help author writes. </p>").repeated(20);
            for (int page = 1; page <= kPages; ++page) {
                const QString cs = QStringLiteral("topic_%1").arg(page);
                QFile f(run.OutputFolder + QLatin1Char('/') + cs + run.Ext);
                f.open(QIODevice::WriteOnly);
                f.write("<html><head><title>Topic " + QByteArray::number(page) + "</title></head><body><h1>Topic " +
                        QByteArray::number(page) + "</h1>" + body + "</body></html>");
                run.AddPageListLines(cs, 1000 + page);
            }
            pagesNs += t.nsecsElapsed();
            return qv::THtmlPhaseResult::Ok;
        };
        seams.ContentsAndIndex = [this](qv::THtmlHelpRun &run) {
            QElapsedTimer t;
            t.start();
            const auto r = qv::HtmlHelpContentsAndIndex(run);
            listsNs += t.nsecsElapsed();
            return r;
        };
        seams.CompileAndShow = [this](qv::THtmlHelpRun &run) {
            QElapsedTimer t;
            t.start();
            const double own = OwnCpuMs(), child = ChildCpuMs();
            const auto r = qv::HtmlHelpCompileAndShow(run);
            compileNs += t.nsecsElapsed();
            compileOwnCpu += OwnCpuMs() - own;
            compileChildCpu += ChildCpuMs() - child;
            return r;
        };
        qv::SetHtmlCompileSeams(seams);
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_HtmlHelpThousandPages(benchmark::State &state)
{
    Fixture &f = F();
    f.pagesNs = f.listsNs = f.compileNs = 0;
    f.compileOwnCpu = f.compileChildCpu = 0;
    qint64 totalNs = 0;
    const double cpuStart = OwnCpuMs();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!qv::CompileHtmlHelpDriver(*f.dialog, 0))
            state.SkipWithError("the compile failed");
        totalNs += t.nsecsElapsed();
    }
    const double n = double(state.iterations());
    const double generation = double(totalNs - f.compileNs) / n / 1e6, chmcmd = double(f.compileNs) / n / 1e6;
    state.counters["generation_ms"] = generation;
    state.counters["pages_ms"] = double(f.pagesNs) / n / 1e6;
    state.counters["lists_ms"] = double(f.listsNs) / n / 1e6;
    state.counters["chmcmd_ms"] = chmcmd;
    state.counters["generation_per_chmcmd"] = generation / chmcmd;
    state.counters["pages_per_s"] = kPages / (generation / 1e3);
    // Wall times swing with the machine's load; the CPU times do not.
    const double generationCpu = (OwnCpuMs() - cpuStart - f.compileOwnCpu) / n, chmcmdCpu = f.compileChildCpu / n;
    state.counters["generation_cpu_ms"] = generationCpu;
    state.counters["chmcmd_cpu_ms"] = chmcmdCpu;
    state.counters["cpu_generation_per_chmcmd"] = generationCpu / chmcmdCpu;
}
BENCHMARK(BM_HtmlHelpThousandPages)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));

// The two list files alone, on the same project.
void BM_ContentsFile(benchmark::State &state)
{
    Fixture &f = F();
    const QString file = f.ini.DirHtmlHelp + QStringLiteral("/Bench.hhc");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.dialog->SaveHtmlHelpContents(file));
}
BENCHMARK(BM_ContentsFile)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));

void BM_IndexFile(benchmark::State &state)
{
    Fixture &f = F();
    const QString file = f.ini.DirHtmlHelp + QStringLiteral("/Bench.hhk");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.dialog->SaveHtmlHelpIndex(file));
}
BENCHMARK(BM_IndexFile)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
