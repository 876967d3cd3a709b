// Opening the conditions dialog on 2,000 conditions and adding one (which reloads the
// list), against a raw sqlite3 read of the same rows in the same run.

#include "dialogs/qv_Conditions.h"

#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "../support/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qv;

namespace {
constexpr int kRows = 2000;

struct Project {
    QTemporaryDir dir;
    Connection db;
    Project()
    {
        db.Open(dir.path() + QStringLiteral("/p.db"), OpenMode::Create);
        db.Execute(QStringLiteral("CREATE TABLE Conditions (Condition TEXT(25) COLLATE NOCASE, Use BOOLEAN DEFAULT 0, "
                                  "Color INTEGER, Notes BLOB, ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "ParentID INTEGER DEFAULT 0, FontColor INTEGER)"));
        db.BeginTrans();
        for (int i = 0; i < kRows; ++i)
            db.Execute(QStringLiteral("INSERT INTO Conditions (Condition, Use, Color, FontColor) VALUES ('Cond%1', %2, %3, 0)")
                           .arg(i)
                           .arg(i % 2)
                           .arg(10092543 + i));
        db.CommitTrans();
    }
};

Project &Shared()
{
    static Project p;
    return p;
}
} // namespace

static void BM_RawSqliteReadConditions(benchmark::State &state)
{
    Project &p = Shared();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(p.db.Handle(), "select Condition, Use, Color, FontColor, ID from Conditions", -1, &st, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_bytes16(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int64(st, 2) +
                   sqlite3_column_int64(st, 3) + sqlite3_column_int(st, 4);
            benchmark::DoNotOptimize(sqlite3_column_text16(st, 0));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RawSqliteReadConditions)->Unit(benchmark::kMillisecond);

static void BM_OpenConditionsDialog(benchmark::State &state)
{
    Project &p = Shared();
    for (auto _ : state) {
        DataSet ds(&p.db);
        TfrmConditions f(ds);
        f.FormShow();
        benchmark::DoNotOptimize(f.vtCon->topLevelItemCount());
    }
}
BENCHMARK(BM_OpenConditionsDialog)->Unit(benchmark::kMillisecond);

static void BM_AddConditionReloadsList(benchmark::State &state)
{
    Project &p = Shared();
    SetModalHook([](QDialog &d) {
        static_cast<TfrmGetResponse &>(d).editText->setText(QStringLiteral("Added"));
        return int(mrOk);
    });
    DataSet ds(&p.db);
    TfrmConditions f(ds);
    f.FormShow();
    for (auto _ : state) {
        f.btnAddClick();
        state.PauseTiming();
        if (f.vtCon->topLevelItemCount() != kRows + 1)
            state.SkipWithError("the condition was not added");
        p.db.Execute(QStringLiteral("DELETE FROM Conditions WHERE Condition='Added'"));
        ds.Requery();
        state.ResumeTiming();
    }
    SetModalHook({});
}
BENCHMARK(BM_AddConditionReloadsList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
