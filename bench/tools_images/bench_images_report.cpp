// Refresh Images Report on a project of 10,000 topics, each with three images in its text
// (two of them in the scrolling region, one in the non-scrolling region), against reading
// the same page blobs through the SQLite C API and inflating them with zlib. Compare within
// one run.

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
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kTopics = 10000, kFiles = 100;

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

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
