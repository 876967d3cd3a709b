// Refresh All Pages on 10,000 topics and 2,000 popups with three conditions each, against a
// plain sqlite3 read of the same lists with the exclusion rule applied in C++.
#include "common/KxIni.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_MainProps_Refresh.h"
#include "settings/qv_PageConditions.h"
#include "../support/BenchProject.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <sqlite3.h>

namespace {

// Times a refresh of the condition marks over all topics and popups, and beside it a bare sqlite3
// loop that applies the exclusion rule to the same rows. Both benchmarks share one temporary
// project, built on the first call of TheFixture and deleted with its folder when the program
// ends. The refresh opens that project through a data module and closes it before returning, while
// the sqlite3 loop opens the file read-only.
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
        // One transaction holds all the inserts; without it SQLite would commit each of the 12,000
        // rows on its own.
        c.BeginTrans();
        c.Execute(QStringLiteral("INSERT INTO Conditions (Condition, Use) VALUES ('Web', 1), ('Print', 1), ('Beta', 1), "
                                 "('Internal', 0), ('Old', 1)"));
        const QStringList names{"Web", "Print", "Beta", "Internal", "Old"};
        // Each topic gets three neighbouring names, wrapping after the fifth: i = 1 gives Print,
        // Beta, Internal and i = 4 gives Old, Web, Print.
        for (int i = 1; i <= 10000; ++i)
            c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, BuildTags) VALUES (0, :S, 'T', :T, :B)"),
                      {{"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                       {"B", qv::WriteBuildTags({names[i % 5], names[(i + 1) % 5], names[(i + 2) % 5]})}});
        // Offsets 0, 3 and 4 give the popups a different mix: i = 1 gives Print, Old, Web.
        for (int i = 1; i <= 2000; ++i)
            c.Execute(QStringLiteral("INSERT INTO Popups (Title, BuildTags) VALUES (:T, :B)"),
                      {{"T", QStringLiteral("Popup %1").arg(i)},
                       {"B", qv::WriteBuildTags({names[i % 5], names[(i + 3) % 5], names[(i + 4) % 5]})}});
        c.CommitTrans();
    }
};

Fixture &TheFixture()
{
    static Fixture f;
    return f;
}

// The marks are already right: the refresh reads every list and writes nothing.
void BM_RefreshAllPages(benchmark::State &state)
{
    Fixture &f = TheFixture();
    qv::TDataHost host;
    qv::TIniSettings ini;
    host.kxIni = &ini;
    host.ProjectsFolder = f.tmp.path() + QStringLiteral("/");
    qv::Tdm dm(host);
    qv::dm = &dm;
    if (!dm.OpenProjectDatabase(f.file, false))
        state.SkipWithError("open failed");
    // This pass is untimed, so any mark that still has to change is settled before measuring
    // starts.
    qv::RefreshAllPagesConditionMarks(dm);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::RefreshAllPagesConditionMarks(dm));
    dm.CloseProjectDatabase();
    // The global points at a local object, so it is cleared before that object goes out of scope.
    qv::dm = nullptr;
}
BENCHMARK(BM_RefreshAllPages)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteReadWithTheRule(benchmark::State &state)
{
    Fixture &f = TheFixture();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        // The conditions are read again in each iteration, so their query counts towards the
        // measured time.
        QList<qv::TConditionUse> conditions;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select Condition, Use from Conditions order by Condition", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            conditions.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                               sqlite3_column_int(st, 1) != 0});
        sqlite3_finalize(st);
        int excluded = 0;
        for (const char *sql : {"select BuildTags, Revised from Topics", "select BuildTags, Revised from Popups"}) {
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                // The column pointer is valid only until the next step, so the bytes are copied
                // first.
                const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
                excluded += qv::IsExcludedByConditions(qv::ReadBuildTags(bytes), conditions);
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(excluded);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteReadWithTheRule)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
