// Start to the main window shown on a project, against a bare Qt program that shows an
// empty main window and opens the same project through the data module, in one run:
// on the Welcome sample and on a 10,000-topic project. Prints medians of seven runs.
#include "BenchMain.h"
#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/database/Connection.h"
#include "platform/system/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace qv;

namespace {

QString BigProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Big"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    c.BeginTrans();
    const QByteArray page(2000, 'x');
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, ReferencedProject) "
                                 "VALUES (:P, :S, 'T', :T, :C, :H, :R, 0)"),
                  {{"P", i <= 100 ? 0 : (i % 100) + 1}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"H", i}, {"R", QByteArray()}});
    for (int i = 1; i <= 2000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, :S, :K)"),
                  {{"S", i}, {"K", QStringLiteral("keyword %1").arg(i)}});
    c.CommitTrans();
    c.Close();
    return file;
}

double MainWindowStart(const QString &project)
{
    QElapsedTimer t;
    t.start();
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {project};
    f->FormCreate();
    f->show();
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!dm || dm->CurrentProjectFile() != project)
        std::fprintf(stderr, "the main window did not open %s\n", qPrintable(project));
    f.reset();
    return ms;
}

double BareStart(const QString &project)
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<QMainWindow>();
    w->resize(797, 580);
    w->show();
    TDataHost host;
    TIniSettings ini;
    ini.IniFile = ProjectsFolder + QStringLiteral("HelpSettings.ini");
    host.kxIni = &ini;
    Tdm module(host);
    dm = &module;
    if (!module.OpenProjectDatabase(project, false))
        std::fprintf(stderr, "the data module did not open %s\n", qPrintable(project));
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    module.CloseProjectDatabase();
    dm = nullptr;
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two projects in a home folder of their own (the window reads its settings there).
struct Projects {
    QTemporaryDir home;
    QString sample, big;
    Projects()
    {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        ProjectsFolder = home.path() + QStringLiteral("/Documents/Quorvane Projects v9/");
        QDir().mkpath(ProjectsFolder);
        const QString work = home.path() + QStringLiteral("/work");
        sample = bench::CopyProjectTo(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"),
                                      work + QStringLiteral("/Welcome/Welcome.mdb"));
        big = BigProject(work + QStringLiteral("/Big"));
    }
};

struct TRow {
    const char *name;
    double window, bare;
};
std::vector<TRow> g_rows;

// One round of the benchmark is a warm-up of both paths and seven starts of each, taken in
// turn so that a busy machine weighs on both alike; the time reported is the window's median.
void WindowAgainstBare(benchmark::State &state, const char *name, bool big)
{
    const Projects &p = bench::Shared<Projects>();
    const QString &file = big ? p.big : p.sample;
    for (auto _ : state) {
        std::vector<double> a, b;
        MainWindowStart(file);
        BareStart(file);
        for (int i = 0; i < 7; ++i) {
            a.push_back(MainWindowStart(file));
            b.push_back(BareStart(file));
        }
        const double ma = Median(a), mb = Median(b);
        state.SetIterationTime(ma / 1e3);
        state.counters["bare_ms"] = mb;
        state.counters["ratio"] = ma / mb;
        g_rows.push_back({name, ma, mb});
    }
}

void BM_WelcomeSample(benchmark::State &state) { WindowAgainstBare(state, "Welcome sample", false); }
void BM_TenThousandTopics(benchmark::State &state) { WindowAgainstBare(state, "10,000 topics", true); }
BENCHMARK(BM_WelcomeSample)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandTopics)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::BenchmarkMain(argc, argv, [] {
        std::printf("%-28s %12s %12s %8s\n", "project", "window ms", "bare ms", "ratio");
        for (const TRow &r : g_rows)
            std::printf("%-28s %12.1f %12.1f %8.2f\n", r.name, r.window, r.bare, r.window / r.bare);
    });
}
