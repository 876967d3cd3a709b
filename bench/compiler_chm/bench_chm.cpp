// A 1,000-page project (50 headings of 20 pages, 1,000 keywords) compiled to HTML Help with
// full-text search: our generation (driver, page files, project, contents and index files)
// against chmcmd's own stage on the same output in the same run. The page files come from
// a small stand-in of the page loop that writes each page's text.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpChm.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "../support/BenchMain.h"

#include <QApplication>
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

constexpr int kHeadings = 50, kPerHeading = 20, kPages = kHeadings * kPerHeading;

struct Fixture {
    QTemporaryDir tmp;
    QString file;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    qint64 pagesNs = 0, listsNs = 0, compileNs = 0;
    double compileOwnCpu = 0, compileChildCpu = 0;

    Fixture()
    {
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        QDir().mkpath(folder + QStringLiteral("/HTMLHelp"));
        QDir().mkpath(folder + QStringLiteral("/Images"));
        file = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        {
            qv::Connection c;
            c.Open(file);
            c.BeginTrans();
            int id = 0;
            for (int h = 1; h <= kHeadings; ++h) {
                const int heading = ++id;
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                         "VALUES (:I, 0, :S, 'H', :T, :C, :H)"),
                          {{"I", heading}, {"S", h}, {"T", QStringLiteral("Chapter %1").arg(h)}, {"C", QStringLiteral("chapter_%1").arg(h)},
                           {"H", 10 * heading}});
                for (int p = 1; p <= kPerHeading; ++p) {
                    const int page = ++id;
                    const QString cs = QStringLiteral("topic_%1").arg(page);
                    c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                             "VALUES (:I, :P, :S, 'T', :T, :C, :H)"),
                              {{"I", page}, {"P", heading}, {"S", p}, {"T", QStringLiteral("Topic %1").arg(page)}, {"C", cs}, {"H", 10 * page}});
                    c.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (:I, 0, :S, :K)"),
                              {{"I", page}, {"S", page}, {"K", QStringLiteral("keyword %1").arg(page)}});
                    c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, :C)"),
                              {{"K", QStringLiteral("keyword %1").arg(page)}, {"C", cs}});
                }
            }
            c.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, Width, Height, HShowButtonBarAndContents, HBBack) "
                                     "VALUES ('Main', 'Bench', 600, 400, 1, 1)"));
            c.CommitTrans();
        }
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.CurrentProjectDataPath = folder + QStringLiteral("/");
        ini.DirHtmlHelp = folder + QStringLiteral("/HTMLHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.DirTemplates = qv::ProgramFolder() + QStringLiteral("/Templates");
        ini.DefaultHtmlExtension = QStringLiteral(".htm");
        ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
        host.fldProject = host.fldFilename = QStringLiteral("Bench");
        host.fldHelpTitle = QStringLiteral("Bench Help");
        for (auto [n, v] : std::initializer_list<std::pair<int, const char *>>{
                 {7, "Bench"}, {8, "Bench Help"}, {53, "Html"}, {65, "English (United States)"}, {70, "Y"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
        host.SetProjectProperty(32, QFileInfo(QStandardPaths::findExecutable(QStringLiteral("chmcmd"))).absolutePath());
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText(QStringLiteral("Bench.chm"));
        dialog->xbxDisplayCHMAfterCompile->setChecked(false);

        qv::THtmlCompileSeams seams;
        seams.Wait = [](int) {};
        seams.PageLoop = [this](qv::THtmlHelpRun &run) {
            QElapsedTimer t;
            t.start();
            const QByteArray body = QByteArray("<p>The quick brown fox jumps over the lazy dog while the help author writes. </p>").repeated(20);
            for (int id = 1; id <= kHeadings * (kPerHeading + 1); ++id) {
                if ((id - 1) % (kPerHeading + 1) == 0)
                    continue;
                const QString cs = QStringLiteral("topic_%1").arg(id);
                QFile f(run.OutputFolder + QLatin1Char('/') + cs + run.Ext);
                f.open(QIODevice::WriteOnly);
                f.write("<html><head><title>Topic " + QByteArray::number(id) + "</title></head><body><h1>Topic " + QByteArray::number(id) +
                        "</h1>" + body + "</body></html>");
                run.AddPageListLines(cs, 10 * id);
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

std::unique_ptr<Fixture> g_fixture;

void BM_HtmlHelpThousandPages(benchmark::State &state)
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    Fixture &f = *g_fixture;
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
BENCHMARK(BM_HtmlHelpThousandPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two list files alone, on the same project.
void BM_ContentsFile(benchmark::State &state)
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    const QString file = g_fixture->ini.DirHtmlHelp + QStringLiteral("/Bench.hhc");
    for (auto _ : state)
        benchmark::DoNotOptimize(g_fixture->dialog->SaveHtmlHelpContents(file));
}
BENCHMARK(BM_ContentsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexFile(benchmark::State &state)
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    const QString file = g_fixture->ini.DirHtmlHelp + QStringLiteral("/Bench.hhk");
    for (auto _ : state)
        benchmark::DoNotOptimize(g_fixture->dialog->SaveHtmlHelpIndex(file));
}
BENCHMARK(BM_IndexFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        qv::SetHtmlCompileSeams({});
        g_fixture.reset();
    });
}
