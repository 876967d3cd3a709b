// Opening the WinHelp and HTML Help options dialogs on a project whose text sections hold
// 2,000 lines each, against the floor of the same work: reading the same columns with
// sqlite3 and putting their text into a QTextDocument. Ratios come from one run.
#include "common/KxIni.h"
#include "common/qv_SectionText.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "settings/qv_HHP.h"
#include "settings/qv_Hpj.h"
#include "BenchMain.h"

#include <QDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kLines = 2000;
const char *const kHpjColumns[] = {"VbAppend", "HpjCitation", "HpjOptions", "HpjConfig", "HpjFiles", "HpjMap",
                                   "HpjAlias", "HpjOther", "HpjWindows", "HlpCntLinkFiles", "HlpCntIndexFiles", "HlpCntTabs"};
const char *const kHhpColumns[] = {"VbAppend", "HhpOptions", "HhpMergeFiles", "HhpFiles",
                                   "HhpMap", "HhpAlias", "HhpTextPopups", "HtmlHeader"};

QString SectionOf(const char *column)
{
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("%1 line %2 = some value of a section entry").arg(QLatin1String(column)).arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// The sections filled before the project opens; the themes folder is the program's, so that
// the options find the project's theme.
struct Fixture : qv::bench::TBenchProject {
    Fixture()
        : TBenchProject({}, [](qv::Connection &c) {
              QStringList columns;
              for (const char *col : kHpjColumns)
                  columns << QLatin1String(col);
              for (const char *col : kHhpColumns)
                  if (!columns.contains(QLatin1String(col)))
                      columns << QLatin1String(col);
              for (const QString &col : columns)
                  c.Execute(QStringLiteral("UPDATE Project SET %1 = :V").arg(col),
                            {{"V", qv::SectionBytes(SectionOf(col.toLatin1().constData()))}});
          })
    {
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_OpenWinHelpOptions(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::TfrmHPJ d(f.host, *f.dm);
        benchmark::DoNotOptimize(d.UnloadedSections().size());
    }
}
BENCHMARK(BM_OpenWinHelpOptions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenHtmlHelpOptions(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::TfrmHHP d(f.host, *f.dm);
        d.FormShow();
        benchmark::DoNotOptimize(d.UnloadedSections().size());
    }
}
BENCHMARK(BM_OpenHtmlHelpOptions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The floor: the columns read raw and their text set into a document, per dialog.
void RawRead(benchmark::State &state, const char *const *columns, int count)
{
    Fixture &f = F();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray sql = QByteArray("select ") + columns[i] + " from Project";
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto *bytes = static_cast<const char16_t *>(sqlite3_column_blob(st, 0));
                const int n = sqlite3_column_bytes(st, 0);
                QTextDocument doc;
                doc.setPlainText(QString::fromUtf16(bytes + 1, n / 2 - 1));
                benchmark::DoNotOptimize(doc.blockCount());
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
}
void BM_RawWinHelpColumns(benchmark::State &state) { RawRead(state, kHpjColumns, 12); }
void BM_RawHtmlHelpColumns(benchmark::State &state) { RawRead(state, kHhpColumns, 8); }
BENCHMARK(BM_RawWinHelpColumns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RawHtmlHelpColumns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
