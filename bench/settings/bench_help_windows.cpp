// Switching the HTML Help windows page between two windows of a project with 200 windows (the
// shown window's row saved, the chosen one loaded), against the floor of the same work: a raw
// sqlite3 UPDATE of every column of one row and a SELECT of another. Ratios come from one run.
#include "common/qv_UITexts.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_HHP.h"
#include "settings/qv_HhpW.h"
#include "BenchMain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kWindows = 200;

struct Fixture : qv::bench::TBenchProject {
    std::unique_ptr<qv::TfrmHHP> dialog;

    Fixture()
        : TBenchProject({}, [](qv::Connection &c) {
              c.Execute(QStringLiteral("DELETE FROM Windows"));
              c.BeginTrans();
              for (int i = 0; i < kWindows; ++i)
                  c.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, Width, Height, HBBack, HBJump1, HJump1Caption) "
                                           "VALUES (:N, :T, 300, 400, 1, 1, 'Go')"),
                            {{"N", i == 0 ? QStringLiteral("Main") : QStringLiteral("W%1").arg(i)},
                             {"T", QStringLiteral("Window %1").arg(i)}});
              c.CommitTrans();
          })
    {
        dialog = std::make_unique<qv::TfrmHHP>(host, *dm);
        dialog->FormShow();
    }
    ~Fixture() override { dialog.reset(); }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

// The two windows at the end of the table, where finding a row by name costs most.
const QString kFirst = QStringLiteral("W%1").arg(kWindows - 2), kSecond = QStringLiteral("W%1").arg(kWindows - 1);

void BM_SwitchWindows(benchmark::State &state)
{
    Fixture &f = F();
    qv::TfrmHhpW &w = *f.dialog->frmHhpW;
    w.cmbWindows->setCurrentText(kFirst);
    w.cmbWindowsChange();
    bool toSecond = true;
    for (auto _ : state) {
        w.cmbWindows->setCurrentText(toSecond ? kSecond : kFirst);
        w.fldWindowTitle->setText(QStringLiteral("Edited %1").arg(int(toSecond)));
        w.cmbWindowsChange();
        toSecond = !toSecond;
        benchmark::DoNotOptimize(qv::WS_CURRENT_WINDOW.size());
    }
}
BENCHMARK(BM_SwitchWindows)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the row left written column by column in one UPDATE, the chosen row read whole.
void BM_RawUpdateAndSelect(benchmark::State &state)
{
    Fixture &f = F();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QStringList columns;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA table_info(Windows)", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            if (name != QLatin1String("ID") && name != QLatin1String("Name"))
                columns << name + QStringLiteral(" = ?");
        }
        sqlite3_finalize(st);
    }
    const QByteArray update = QStringLiteral("UPDATE Windows SET %1 WHERE Name = ?").arg(columns.join(QStringLiteral(", "))).toUtf8();
    const int bound = int(columns.size());
    bool toSecond = true;
    for (auto _ : state) {
        sqlite3_stmt *up = nullptr;
        sqlite3_prepare_v2(db, update.constData(), -1, &up, nullptr);
        for (int i = 1; i <= bound; ++i)
            sqlite3_bind_int(up, i, i);
        const QByteArray left = (toSecond ? kFirst : kSecond).toUtf8();
        sqlite3_bind_text(up, bound + 1, left.constData(), int(left.size()), SQLITE_TRANSIENT);
        sqlite3_step(up);
        sqlite3_finalize(up);
        sqlite3_stmt *sel = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Windows WHERE Name = ?", -1, &sel, nullptr);
        const QByteArray chosen = (toSecond ? kSecond : kFirst).toUtf8();
        sqlite3_bind_text(sel, 1, chosen.constData(), int(chosen.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(sel) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(sel); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(sel, c));
        sqlite3_finalize(sel);
        toSecond = !toSecond;
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawUpdateAndSelect)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
