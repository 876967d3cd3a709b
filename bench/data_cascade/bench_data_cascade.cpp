// Cascading a 5,000-topic project into a new language (the first run, which creates and
// fills the translation database), and a second run over the same language that finds
// nothing to change. Rows per second count the translation rows written.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTopics = 5000;

struct Fixture {
    QTemporaryDir tmp;
    QString file;
    int rows = 0;
    Fixture()
    {
        file = tmp.path() + QStringLiteral("/Bench/Bench.mdb");
        QDir().mkpath(tmp.path() + QStringLiteral("/Bench"));
        qv::bench::CopyMasterProjectTo(file);
        qv::Connection c;
        c.Open(file);
        rows = qv::bench::AddTranslatableRows(c, kTopics);
    }
};

struct Session {
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    explicit Session(Fixture &f)
    {
        host.kxIni = &ini;
        host.ProjectsFolder = f.tmp.path() + QStringLiteral("/");
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        if (!dm->OpenProjectDatabase(f.file, false))
            throw std::runtime_error("open failed");
    }
    ~Session()
    {
        dm->CloseProjectDatabase();
        qv::dm = nullptr;
    }
};

void BM_CascadeNewLanguage(benchmark::State &state)
{
    static Fixture f;
    Session s(f);
    int n = 0;
    for (auto _ : state) {
        const QString language = QStringLiteral("Lang%1").arg(++n);
        qv::TCascade cascade(*s.dm);
        if (!cascade.CascadeTrChangesSPLIT(language, QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407")))
            state.SkipWithError("cascade failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(f.rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CascadeNewLanguage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CascadeWithoutChanges(benchmark::State &state)
{
    static Fixture f;
    Session s(f);
    qv::TCascade first(*s.dm);
    first.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407"));
    for (auto _ : state) {
        qv::TCascade cascade(*s.dm);
        if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QString()))
            state.SkipWithError("cascade failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(f.rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CascadeWithoutChanges)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
