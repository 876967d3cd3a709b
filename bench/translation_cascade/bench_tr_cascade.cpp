// Cascade Changes on a 10,000-topic project: the first run for a new language, then a run
// into a new revision after 1,000 topic titles changed, in translation rows per second,
// against a raw sqlite3 "INSERT INTO ... SELECT" of the same topic rows into a fresh copy of
// the translation template in the same run.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "BenchMain.h"

#include "common/qv_generic.h"

#include <QApplication>
#include <QFile>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTopics = 10000;
constexpr int kChanged = 1000;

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
BENCHMARK(BM_CascadeNewLanguage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CascadeAfterChangedTitles(benchmark::State &state)
{
    static Fixture f;
    Session s(f);
    qv::TCascade first(*s.dm);
    first.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        s.dm->db.BeginTrans();
        for (int i = 1; i <= kChanged; ++i)
            s.dm->db.Execute(QStringLiteral("UPDATE Topics SET Title = :T WHERE HelpID = :H"),
                             {{"T", QStringLiteral("Changed %1 topic %2").arg(n).arg(i)}, {"H", i * (kTopics / kChanged)}});
        s.dm->db.CommitTrans();
        state.ResumeTiming();
        qv::TCascade cascade(*s.dm);
        if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.%1").arg(n), QString(), true, QString()))
            state.SkipWithError("cascade failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(f.rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CascadeAfterChangedTitles)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RawInsertSelectOfTheTopics(benchmark::State &state)
{
    static Fixture f;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = f.tmp.path() + QStringLiteral("/Raw%1.mdb").arg(++n);
        QFile::copy(qv::ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(target).constData(), &db);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(f.file) + "' AS p";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        char *err = nullptr;
        sqlite3_exec(db,
                     "BEGIN; INSERT INTO TranslatedTopics (ID, TrLanguage, TrRevision, StatusIndex, OriginalTitle, TranslatedTitle, "
                     "ContextString, RVOriginal, RVTranslation) SELECT ID, 'Raw', '1.0', 0, Title, Title, ContextString, RV, RV "
                     "FROM p.Topics; COMMIT;",
                     nullptr, nullptr, &err);
        if (err) {
            state.SkipWithError(err);
            sqlite3_free(err);
        }
        sqlite3_close(db);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawInsertSelectOfTheTopics)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
