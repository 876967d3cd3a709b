// Opening a 10,000-topic project through the data module (no trees), against opening the same
// tables with the database layer alone.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "../support/BenchProject.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

struct Fixture {
    QTemporaryDir tmp;
    QString file;
    Fixture()
    {
        file = tmp.path() + QStringLiteral("/Bench/Bench.mdb");
        QDir().mkpath(tmp.path() + QStringLiteral("/Bench"));
        qv::bench::CopyMasterProjectTo(file);
        qv::Connection c;
        c.Open(file);
        c.BeginTrans();
        const QByteArray page(2000, 'x');
        for (int i = 1; i <= 10000; ++i)
            c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, ReferencedProject) "
                                     "VALUES (:P, :S, 'T', :T, :C, :H, :R, 0)"),
                      {{"P", i % 100}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                       {"H", i}, {"R", page}});
        for (int i = 1; i <= 2000; ++i)
            c.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, :S, :K)"),
                      {{"S", i}, {"K", QStringLiteral("keyword %1").arg(i)}});
        c.CommitTrans();
    }
};

Fixture &TheFixture()
{
    static Fixture f;
    return f;
}

void BM_OpenProjectDatabase(benchmark::State &state)
{
    Fixture &f = TheFixture();
    qv::TDataHost host;
    qv::TIniSettings ini;
    host.kxIni = &ini;
    host.ProjectsFolder = f.tmp.path() + QStringLiteral("/");
    qv::Tdm dm(host);
    qv::dm = &dm;
    for (auto _ : state) {
        if (!dm.OpenProjectDatabase(f.file, false))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(dm.dsT.RecordCount());
    }
    dm.CloseProjectDatabase();
    qv::dm = nullptr;
}
BENCHMARK(BM_OpenProjectDatabase)->Unit(benchmark::kMillisecond);

void BM_RawOpenOfTheSameTables(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const char *const sql[] = {"select * from Project", "select * from Topics order by ParentID, Sequence",
                               "select * from Topics order by ParentID, Sequence", "select * from Popups order by Title",
                               "select * from Popups order by Title", "select * from Keys order by ParentID, Sequence",
                               "KeysTopics", "KeysTopics", "select * from Links order by LinkID",
                               "select * from Styles order by StyleName", "select * from Variables  order by Variable",
                               "select * from TranslatedProject", "select * from Windows",
                               "select * from Conditions order by Condition", "select * from Website",
                               "select *  from Documentation", "select * from Strings", "select * from Tasks order by Priority, Done",
                               "select * from PreCompile order by PageID", "select * from Images order by PageID",
                               "select * from ProjectRegister order by ReferencedProject"};
    for (auto _ : state) {
        qv::Connection c;
        c.Open(f.file);
        std::vector<std::unique_ptr<qv::DataSet>> sets;
        for (const char *s : sql) {
            auto d = std::make_unique<qv::DataSet>(&c);
            d->SetCommandText(QLatin1String(s));
            d->Open();
            sets.push_back(std::move(d));
        }
        benchmark::DoNotOptimize(sets[1]->RecordCount());
        sets.clear();
        c.Close();
    }
}
BENCHMARK(BM_RawOpenOfTheSameTables)->Unit(benchmark::kMillisecond);

} // namespace

// Loads the English UI texts before the first benchmark runs (the data module's messages use them).
const bool kTextsLoaded = qv::LoadUILanguage(QStringLiteral("English"));

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
