// Refresh Images Report on a project of 10,000 topics (QV_BENCH_TOPICS sets another number,
// for a second size), each with three images in its text (two of them in the scrolling
// region, one in the non-scrolling region), against reading the same page blobs through the
// SQLite C API and inflating them with zlib, and beside what the refresh must do besides
// reading the pages: the rows it wrote to the Images table written again through the C API
// in one transaction to a copy of the project, and read back as the report's lists read
// them. Compare within one run. QV_BENCH_KEEP names a
// folder that gets a copy of the project database after the refresh, to compare runs by
// their dump.

#include "../support/BenchBlobRewrite.h"
#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_ReportImages.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

const int kTopics = qEnvironmentVariableIsSet("QV_BENCH_TOPICS") ? qEnvironmentVariableIntValue("QV_BENCH_TOPICS") : 10000;
constexpr int kFiles = 100;

void KeepDatabase()
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm)
        return;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("project.db"));
    QFile::remove(file);
    dm->db.Execute(QStringLiteral("VACUUM INTO '%1'").arg(file));
}

std::unique_ptr<RVControl> Image(const QString &name)
{
    auto c = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    c->SetProperty(QStringLiteral("ImageName"), name);
    c->SetProperty(QStringLiteral("Width"), qlonglong(16));
    c->SetProperty(QStringLiteral("Height"), qlonglong(16));
    return c;
}

QString MakeProject(const QString &folder)
{
    const QString project = bench::CopyMasterProject(folder, QStringLiteral("Bilder"));
    auto st = std::make_shared<RVStyle>();
    st->TextStyles.Add();
    st->ParaStyles.Add();
    Connection c;
    c.Open(project);
    c.BeginTrans();
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    c.Execute(QStringLiteral("DELETE FROM Popups"));
    c.Execute(QStringLiteral("DELETE FROM Images"));
    for (int i = 1; i <= kTopics; ++i) {
        RVDocument scroll(st), nonscroll(st);
        scroll.AddNL(QStringLiteral("The text of page %1, with a few words around its pictures. ").arg(i).repeated(4), 0, 0);
        scroll.AddControl(QStringLiteral("a"), Image(QStringLiteral("pic%1.png").arg(i % kFiles)), 0);
        scroll.AddNL(QStringLiteral("More text after the first picture."), 0, 0);
        scroll.AddControl(QStringLiteral("b"), Image(QStringLiteral("pic%1.png").arg((i + 1) % kFiles)), 0);
        nonscroll.AddNL(QStringLiteral("Heading %1").arg(i), 0, 0);
        nonscroll.AddControl(QStringLiteral("c"), Image(QStringLiteral("logo.png")), 0);
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, PageType, RV, RVNonscroll) "
                                 "VALUES (:I, 0, :I, :T, 'T', :R, :N)"),
                  {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Topic %1").arg(i)},
                   {QStringLiteral("R"), CompressStream(RVStream::SaveRVF(scroll))},
                   {QStringLiteral("N"), CompressStream(RVStream::SaveRVF(nonscroll))}});
    }
    c.CommitTrans();
    c.Close();
    return project;
}

// The images the pages name, in the project's images folder.
void WriteImages(TfrmMain &f)
{
    const QString folder = f.kxIni->DirSharedImages;
    QDir().mkpath(folder);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < kFiles; ++i)
        picture.save(QDir(folder).filePath(QStringLiteral("pic%1.png").arg(i)));
    picture.save(QDir(folder).filePath(QStringLiteral("logo.png")));
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_images_report", MakeProject, mrOk, WriteImages); }

void BM_RefreshImagesReport(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    static double seconds = 0;
    static int rows = 0;
    SetModalHook([](QDialog &d) {
        if (auto *report = dynamic_cast<TfrmReportImages *>(&d)) {
            QElapsedTimer t;
            t.start();
            report->btnRefreshReportClick();
            seconds = t.nsecsElapsed() / 1e9;
            rows = report->vtNames->TotalCount();
        }
        return int(mrCancel);
    });
    for (auto _ : state) {
        f.mnuImagesReportClick();
        state.SetIterationTime(seconds);
    }
    KeepDatabase();
    state.counters["topics"] = kTopics;
    state.counters["names"] = rows;
    SetModalHook([](QDialog &) { return int(mrOk); });
}
BENCHMARK(BM_RefreshImagesReport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_SqliteReadInflate(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(Shared().project);
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select ID, RV, RVNonscroll from Topics", -1, &read, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(read) == SQLITE_ROW)
            for (int c = 1; c <= 2; ++c) {
                const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, c)), sqlite3_column_bytes(read, c));
                int start = 0, length = 0;
                bytes += bench::Inflate(blob, start, length).size();
            }
        sqlite3_finalize(read);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SqliteReadInflate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The Images rows of the refresh (run before) written to a copy of the project with plain
// prepared inserts in one committed transaction, then read back.
void BM_SqliteWriteAndReadImageRows(benchmark::State &state)
{
    struct Row {
        QByteArray page, name;
        int used = 0;
        qint64 size = 0;
        bool sized = false;
        int missing = 0;
    };
    std::vector<Row> rows;
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(Shared().project).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select PageID, ImageName, Used, ISize, Missing from Images", -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.push_back({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read, 0))),
                            QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read, 1))), sqlite3_column_int(read, 2),
                            sqlite3_column_int64(read, 3), sqlite3_column_type(read, 3) != SQLITE_NULL, sqlite3_column_int(read, 4)});
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
    if (rows.empty()) {
        state.SkipWithError("the refresh wrote no rows (run it first)");
        return;
    }
    QTemporaryDir folder;
    const QByteArray copy = QFile::encodeName(folder.filePath(QStringLiteral("copy.db")));
    dm->db.Execute(QStringLiteral("VACUUM INTO '%1'").arg(QFile::decodeName(copy)));
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(copy.constData(), &db);
        // The refresh found the table empty, as the copy is made to be.
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM Images", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Images (PageID, ImageName, Used, ISize, Missing) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                           &insert, nullptr);
        for (const Row &r : rows) {
            sqlite3_bind_text(insert, 1, r.page.constData(), int(r.page.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, r.name.constData(), int(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, r.used);
            if (r.sized)
                sqlite3_bind_int64(insert, 4, r.size);
            else
                sqlite3_bind_null(insert, 4);
            sqlite3_bind_int(insert, 5, r.missing);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select * from Images order by ImageName", -1, &read, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(read) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(read, 1);
        sqlite3_finalize(read);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_SqliteWriteAndReadImageRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
