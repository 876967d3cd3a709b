// Opening a 10,000-topic project in the main window until its first page is in the editors
// (the trees filled, the page unpacked and loaded), against a raw sqlite3 read of the same
// rows (the columns the trees take, and the first page's blobs). Compare the two times of
// one run.

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// Both benchmarks get the project's path from Project(), whose first call constructs Home and so
// builds the database once. Home points the environment at a temporary folder before BigProject
// creates, fills and closes the file there. The window benchmark then opens that file again and
// again in one main window, while the raw read opens a new sqlite3 connection on each pass and
// fetches the tree columns followed by the blobs of topic 1.
QString BigProject(const QString &folder);

// The project in a home folder of its own, made once before the first benchmark runs.
struct Home {
    // The project lies inside this folder, which is deleted together with the Home object, so the
    // path is good only as long as Home lives.
    QTemporaryDir home;
    QString project;
    Home()
    {
        // Set before anything is created, so that later lookups of the home folder find the
        // temporary one.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        project = BigProject(home.path() + QStringLiteral("/Projekt"));
    }
};

const QString &Project() { return qv::bench::Shared<Home>().project; }

QString BigProject(const QString &folder)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Big.mdb");
    QFile::remove(file);
    qv::bench::CopyMasterProjectTo(file);
    RichViewEdit page;
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Paragraph %1 of the first page, with a link to topic %2.\n").arg(i).arg(i * 7);
    page.setPlainText(text);
    // The page is saved and packed once; all 10,000 topics store the same blob in both page
    // columns, so whichever topic opens first has text to show.
    const QByteArray blob = CompressStream(page.SaveRVF());
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    c.BeginTrans();
    // Topics 1 to 100 form the top level and the others are dealt out below them, 99 to each:
    // topic 101 goes under 2, topic 199 under 100, topic 200 under 1. This counts on IDs being
    // given from 1 in the order of insertion.
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, "
                                 "RVNonscroll, ReferencedProject) VALUES (:P, :S, 'T', :T, :C, :H, :R, :N, 0)"),
                  {{"P", i <= 100 ? 0 : (i % 100) + 1}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"H", i}, {"R", blob}, {"N", blob}});
    c.CommitTrans();
    c.Close();
    return file;
}

void BM_OpenProjectToFirstPage(benchmark::State &state)
{
    const QString project = Project();
    auto f = std::make_unique<TfrmMain>();
    // The arguments have to be in place before FormCreate runs.
    f->Arguments = {project};
    f->FormCreate();
    f->show();
    // Events left over from showing the window are handled here, ahead of the measured loop.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // No seeded topic has ID -1, so the page left by the previous pass is not taken for the
        // one to be loaded.
        f->I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        // The editor is looked at only when opening succeeded; an empty document means that the
        // first page did not arrive.
        if (!dm->OpenProjectDatabase(project, false) || f->rvScroll->IsEmptyDocument())
            state.SkipWithError("the project did not open to its first page");
        // Work that opening the project has queued is finished within the pass and counts towards
        // its time.
        QCoreApplication::processEvents();
    }
    f.reset();
}

void BM_RawSqliteRead(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(Project());
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        // Opening is part of each pass, so SQLite reads the schema anew every time.
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "select ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, ImageIndex, "
                           "StatusIndex, Completed, ReferencedProject from Topics order by ParentID, Sequence",
                           -1, &st, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int(st, 0);
            // Asking for the UTF-16 size makes SQLite convert a title stored as UTF-8, the form a
            // QString would need.
            sum += sqlite3_column_bytes16(st, 4);
        }
        // Finalized before st is used again; a statement left open would make sqlite3_close refuse
        // to close.
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "select RV, RVNonscroll, Properties from Topics where ID = 1", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_OpenProjectToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
