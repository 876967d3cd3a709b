// The style gallery over 500 styles: one change in a Font-page control and one in a
// Layout-page control (each saves its row), and loading the tree, against a plain sqlite3
// UPDATE of one row and a SELECT of all rows in the same run. Prints the ratios at the end.

#include "dialogs/qv_StyleGallery.h"

#include "BenchMain.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace qv;

namespace {

constexpr int kStyles = 500;

void MakeDatabase(const QString &file)
{
    // The source tree is named by QV_SOURCE_DIR; a build tree inside it finds it two folders up.
    QString root = qEnvironmentVariable("QV_SOURCE_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    QFile s(root + QStringLiteral("/resources/schema/ProjectDatabase.sql"));
    if (!s.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s (set QV_SOURCE_DIR to the source tree)\n", qPrintable(s.fileName()));
        std::abort();
    }
    const QString schema = QString::fromUtf8(s.readAll());
    const qsizetype a = schema.indexOf(QStringLiteral("CREATE TABLE Styles"));
    Connection db;
    db.Open(file, OpenMode::Create);
    db.ExecuteScript(schema.mid(a, schema.indexOf(QStringLiteral(");"), a) + 2 - a));
    db.BeginTrans();
    for (int i = 0; i < kStyles; ++i) {
        const int type = i == 0 ? 2 : i == 1 ? 3 : (i % 2);
        db.Execute(QStringLiteral("INSERT INTO Styles (StyleID, ParentID, StyleType, StyleName, FontName, Size, Charset, "
                                  "Color, BackColor, DefaultStyle, Alignment, LineSpacing, BorderWidth, BorderInternalWidth, "
                                  "BackgroundColor) VALUES (%1, 0, %2, 'Style %1', 'Arial', 10, '0', 0, 536870911, %3, 0, "
                                  "100, 1, 1, 536870911)")
                       .arg(i)
                       .arg(type)
                       .arg(i < 2 ? 1 : 0));
    }
    db.CommitTrans();
}

// The styles database, made by the first benchmark before its timing starts.
struct Styles {
    QTemporaryDir dir;
    QString file = dir.path() + QStringLiteral("/styles.qvdb");
    Styles() { MakeDatabase(file); }
};

QString DbFile() { return qv::bench::Shared<Styles>().file; }

struct Gallery {
    Connection db;
    DataSet ds{&db};
    QStringList ids;
    std::unique_ptr<TfrmStyleGallery> g;
    Gallery()
    {
        db.Open(DbFile());
        ds.SetCommandText(QStringLiteral("select * from Styles order by StyleType, StyleName"));
        ds.Open();
        g = std::make_unique<TfrmStyleGallery>(ds, ids);
        g->LoadVStylesTree();
    }
};

void BM_FontChange(benchmark::State &state)
{
    Gallery gal;
    gal.g->FocusStyle(4); // a text style (even IDs)
    int i = 0;
    for (auto _ : state)
        gal.g->cmbSize->setCurrentIndex((++i) % 4 + 1);
}

void BM_LayoutChange(benchmark::State &state)
{
    Gallery gal;
    gal.g->FocusStyle(5); // a paragraph style (odd IDs)
    int i = 0;
    for (auto _ : state)
        gal.g->fldSpacingBefore->setValue((++i) % 50);
}

void BM_LoadVStylesTree(benchmark::State &state)
{
    Gallery gal;
    for (auto _ : state)
        gal.g->LoadVStylesTree();
}

void BM_SqliteUpdate(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(DbFile().toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Styles SET SpaceBefore=? WHERE StyleID=5", -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, (++i) % 50);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_SqliteSelectAll(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(DbFile().toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from Styles order by StyleType, StyleName", -1, &st, nullptr);
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int cols = sqlite3_column_count(st);
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(st, c));
            ++n;
        }
        benchmark::DoNotOptimize(n);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_FontChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadVStylesTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSelectAll)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        using qv::bench::RealTimeRatio;
        if (qv::bench::Measured("BM_SqliteUpdate") && qv::bench::Measured("BM_SqliteSelectAll")) {
            std::printf("Font change / sqlite UPDATE: %.1f\n", RealTimeRatio("BM_FontChange", "BM_SqliteUpdate"));
            std::printf("Layout change / sqlite UPDATE: %.1f\n", RealTimeRatio("BM_LayoutChange", "BM_SqliteUpdate"));
            std::printf("LoadVStylesTree / sqlite SELECT all: %.1f\n", RealTimeRatio("BM_LoadVStylesTree", "BM_SqliteSelectAll"));
        }
    });
}
