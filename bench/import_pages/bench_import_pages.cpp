// Import Pages of all 10,000 topics of another project (each with a text of its own and a
// link), against sqlite copying the same rows and blob columns with ATTACH and
// INSERT ... SELECT, and against that plus the work the import requires beyond the copy
// (BM_RequiredBeyondTheCopy). Compare within one run. QV_BENCH_PAGES sets the topics (10,000 when
// unset), for a second size; QV_BENCH_KEEP names a folder that gets a copy of the project after
// the import, to compare runs by their dump.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_ImportPages.h"
#include "import/qv_PagePickTrees.h"
#include "mainwindow/qv_CommandForms.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

const int kTopics = qEnvironmentVariableIsSet("QV_BENCH_PAGES") ? qEnvironmentVariableIntValue("QV_BENCH_PAGES") : 10000;
QString g_source;
std::vector<QByteArray> g_blobs; // the source topics' stored texts

QString MakeProjects(const QString &folder)
{
    g_source = bench::CopyMasterProject(folder + QStringLiteral("/source"), QStringLiteral("Source"));
    auto st = std::make_shared<RVStyle>();
    st->TextStyles.Add();
    RVTextStyle link;
    link.Jump = true;
    st->TextStyles.Add(link);
    st->ParaStyles.Add();
    Connection c;
    c.Open(g_source);
    c.BeginTrans();
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    c.Execute(QStringLiteral("DELETE FROM Popups"));
    c.Execute(QStringLiteral("DELETE FROM Links"));
    for (int i = 1; i <= kTopics; ++i) {
        RVDocument doc(st);
        doc.AddNL(QStringLiteral("The text of page %1, with a few words to carry. ").arg(i).repeated(5), 0, 0);
        RVItem item = RVItem::MakeText(QStringLiteral("next"), 1, 0, false);
        item.Tag = QString::number(i);
        doc.AddItem(std::move(item));
        const QByteArray blob = CompressStream(RVStream::SaveRVF(doc));
        g_blobs.push_back(blob);
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, RV) "
                                 "VALUES (:I, 0, :I, :T, :C, :I, 'T', :B)"),
                  {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Source topic %1").arg(i)},
                   {QStringLiteral("C"), QStringLiteral("topic_%1").arg(i)}, {QStringLiteral("B"), blob}});
        c.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (:I, :F, :T, 'T')"),
                  {{QStringLiteral("I"), i}, {QStringLiteral("F"), QStringLiteral("topic_%1").arg(i)},
                   {QStringLiteral("T"), QStringLiteral("topic_%1").arg(i % kTopics + 1)}});
    }
    c.CommitTrans();
    c.Close();
    return bench::CopyMasterProject(folder + QStringLiteral("/main"), QStringLiteral("Start"));
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_import_pages", MakeProjects, mrOk); }

void BM_ImportPages(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        auto form = CreateCommandForm(QStringLiteral("TfrmImportPages"), &f);
        auto *pages = dynamic_cast<TfrmImportPages *>(form.get());
        if (!pages || !pages->LoadSource(g_source)) {
            state.SkipWithError("no import dialog or source");
            return;
        }
        pages->Trees->btnCheckAllClick();
        pages->btnOKClick();
    }
    bench::KeepOpenProject(QStringLiteral("pages"));
    state.counters["topics"] = kTopics;
}
BENCHMARK(BM_ImportPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SqliteAttachInsert(benchmark::State &state)
{
    const QString project = Shared().project;
    const QByteArray columns = "ImageIndex, PageType, HelpID, ParentID, Sequence, ContextString, Title, BrowseID, RV, RVNonscroll";
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(project.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + g_source.toUtf8() + "' AS o";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        const QByteArray t = "INSERT INTO Topics (" + columns + ") SELECT " + columns + " FROM o.Topics";
        const QByteArray l = "INSERT INTO Links (LinkFromCS, LinkToCS, LinkType) SELECT LinkFromCS, LinkToCS, LinkType FROM o.Links";
        char *error = nullptr;
        if (sqlite3_exec(db, t.constData(), nullptr, nullptr, &error) != SQLITE_OK ||
            sqlite3_exec(db, l.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            state.SkipWithError(error ? error : "insert failed");
            sqlite3_free(error);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DETACH DATABASE o", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteAttachInsert)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// What the import must do beyond copying rows and blobs, which the copy skips: each region of
// each page unzipped, read, walked, saved as RVF and zipped again (the empty non-scrolling
// region too), and the window's trees reloaded with a page open. (The links, variables and
// conditions the walk makes the project's own are left out: they cost the import a lookup each.)
void BM_RequiredBeyondTheCopy(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        for (const QByteArray &blob : g_blobs)
            for (const QByteArray &region : {QByteArray(), blob}) {
                RVDocument doc;
                if (!region.isEmpty())
                    RVStream::LoadRVF(UnCompressStream(region), doc);
                doc.DeleteUnusedStyles(true, true, true);
                benchmark::DoNotOptimize(CompressStream(RVStream::SaveRVF(doc)));
            }
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.LoadVNavTree();
        f.ContentsTreeReady = true;
        f.SelectFirstContentsNode();
        f.vtCFocusChanged();
    }
}
BENCHMARK(BM_RequiredBeyondTheCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        const bench::TMeasured *import = bench::Measured("BM_ImportPages");
        const bench::TMeasured *copy = bench::Measured("BM_SqliteAttachInsert");
        const bench::TMeasured *required = bench::Measured("BM_RequiredBeyondTheCopy");
        if (!import || !copy || !required)
            return;
        std::printf("import / copy: %.1f (processor %.1f)\n", import->RealSeconds / copy->RealSeconds,
                    import->CpuSeconds / copy->CpuSeconds);
        std::printf("import / (copy + required work): %.1f (processor %.1f)\n",
                    import->RealSeconds / (copy->RealSeconds + required->RealSeconds),
                    import->CpuSeconds / (copy->CpuSeconds + required->CpuSeconds));
    });
}
