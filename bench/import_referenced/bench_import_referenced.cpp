// Adding 2,000 referenced topics (each with two keywords and two links to check) through the
// wizard, against sqlite copying the same rows with ATTACH and INSERT ... SELECT, and against
// that plus the work the wizard requires beyond the copy (BM_RequiredBeyondTheCopy). Compare
// within one run. QV_BENCH_PAGES sets the topics (2,000 when unset), for a second size;
// QV_BENCH_KEEP names a folder that gets a copy of the project and the wizard's log after the
// wizard's last run, to compare runs by their dump.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_AddReferencedPage.h"
#include "mainwindow/qv_CommandForms.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

// The count is read once, before main runs, and it sizes both the project made below and the page
// loop of BM_RequiredBeyondTheCopy, so the two stay in step. A variable that is set but holds no
// number reads as 0, which gives a project without topics.
const int kTopics = qEnvironmentVariableIsSet("QV_BENCH_PAGES") ? qEnvironmentVariableIntValue("QV_BENCH_PAGES") : 2000;
// Set by MakeProjects, so it is usable only after Shared() has built the fixture. Reference
// registers this path and BM_SqliteAttachInsert attaches it.
QString g_other;
// BM_AddReferencedTopics fills it and BM_RequiredBeyondTheCopy splits it into lines, so the wizard
// must be measured first. If the wizard is filtered out, the string is empty and the split yields
// a single empty line, which makes the required work look smaller than it is.
QString g_log; // the wizard's last log, as plain text

void KeepProject(const QString &log)
{
    const QString folder = bench::KeepOpenProject(QStringLiteral("referenced"));
    // No folder means no copy was kept, and then the log is not written either.
    if (folder.isEmpty())
        return;
    QFile out(QDir(folder).filePath(QStringLiteral("referenced_log.txt")));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(log.toUtf8());
}

// Builds the one text that all topics share: plain text in style 0, then two link items in style
// 1, the style with Jump set. The styles must be added in this order, because the items refer to
// them by index.
QByteArray PageText()
{
    auto st = std::make_shared<RVStyle>();
    st->TextStyles.Add();
    RVTextStyle link;
    link.Jump = true;
    st->TextStyles.Add(link);
    st->ParaStyles.Add();
    RVDocument doc(st);
    doc.AddNL(QStringLiteral("Some text of the page, long enough to be a page. ").repeated(10), 0, 0);
    // The tags 1 and 2 are the LinkIDs of the two Links rows that MakeProjects inserts. Change one
    // side and the links of the pages no longer find their rows.
    for (int l : {1, 2}) {
        RVItem item = RVItem::MakeText(QStringLiteral("link"), 1, 0, false);
        item.Tag = QString::number(l);
        doc.AddItem(std::move(item));
    }
    return CompressStream(RVStream::SaveRVF(doc));
}

QString MakeProjects(const QString &folder)
{
    g_other = bench::CopyMasterProject(folder + QStringLiteral("/other"), QStringLiteral("Other"));
    Connection c;
    c.Open(g_other);
    // A single transaction holds all the rows, so sqlite does not commit each of the thousands of
    // inserts by itself.
    c.BeginTrans();
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    c.Execute(QStringLiteral("DELETE FROM Links"));
    // Link 1 leads to src1, the context string of the first topic made below, so its target exists
    // in the other project. Link 2 is of the other type and leads outside it.
    c.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkToCS, LinkType) VALUES (1, 'src1', 'T')"));
    c.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkToCS, LinkType) VALUES (2, 'http://x.org', 'I')"));
    const QByteArray text = PageText();
    for (int i = 1; i <= kTopics; ++i) {
        const QString cs = QStringLiteral("src%1").arg(i);
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, RV) "
                                 "VALUES (:I, 0, :I, :T, :C, :I, 'T', :B)"),
                  {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Source topic %1").arg(i)},
                   {QStringLiteral("C"), cs}, {QStringLiteral("B"), text}});
        // Keywords are not shared between topics: topic 7 gets kw7_1 and kw7_2, so 2,000 topics
        // bring 4,000 different keywords.
        for (int k : {1, 2})
            c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, 'x')"),
                      {{QStringLiteral("K"), QStringLiteral("kw%1_%2").arg(i).arg(k)}, {QStringLiteral("C"), cs}});
    }
    c.CommitTrans();
    c.Close();
    return bench::CopyMasterProject(folder + QStringLiteral("/main"), QStringLiteral("Start"));
}

// Prepares the main project through the window's own connection. The register row has to have ID
// 1, since the plain sqlite copy writes 1 into ReferencedProject.
void Reference(TfrmMain &)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath) VALUES (1, 'Other', :F)"),
                   {{QStringLiteral("F"), g_other}});
    // The row was inserted past the dataset, so an open dataset has to query again to show it.
    if (dm->dsRegister.Active())
        dm->dsRegister.Requery();
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_import_referenced", MakeProjects, mrOk, Reference); }

// Puts the project back to no topics and no keywords, so that a run does not meet the rows of the
// run before it. The register row stays, as both benchmarks need it. Callers pause the timer
// around this.
void Clear()
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("DELETE FROM Keys"));
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    if (dm->dsT.Active())
        dm->dsT.Requery();
}

// Drives the wizard through its handlers: show, one step forward, check all topics, finish.
// Creating the form is part of the measured time, while clearing the project and reading the log
// are not.
void BM_AddReferencedTopics(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    QString log;
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        state.ResumeTiming();
        auto form = CreateCommandForm(QStringLiteral("TfrmAddReferencedPage"), &f);
        auto *w = dynamic_cast<TfrmAddReferencedPage *>(form.get());
        // The cast gives null both when no form was created and when the form is of another type,
        // so one test covers the two cases.
        if (!w) {
            state.SkipWithError("no wizard");
            return;
        }
        w->FormShow();
        w->btnNextClick();
        w->btnCheckAllClick();
        if (!w->FinishIt())
            state.SkipWithError("finish failed");
        state.PauseTiming();
        log = w->LogText();
        state.ResumeTiming();
    }
    // The project is kept here, before the next benchmark calls Clear and removes the topics the
    // wizard added.
    KeepProject(log);
    g_log = log;
    state.counters["topics"] = kTopics;
}
// All three benchmarks use the same number of iterations, so the ratios printed by main compare
// like with like.
BENCHMARK(BM_AddReferencedTopics)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SqliteAttachInsert(benchmark::State &state)
{
    // Calling Shared() first also makes sure that g_other is set, even when this benchmark runs
    // alone.
    const QString project = Shared().project;
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open(project.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + g_other.toUtf8() + "' AS o";
        // The result is not looked at: if the attach fails, the first insert fails too, because
        // o.Topics cannot be found, and that is reported.
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        char *error = nullptr;
        // The values differ from a plain copy where a referencing topic differs from its source.
        // Source topic 7 has ID, HelpID and Sequence 7, and arrives with ParentID 0, Sequence 8,
        // BrowseID 7, ReferencedProject 1 and ReferencedID 7.
        const char *topics =
            "INSERT INTO Topics (ImageIndex, PageType, Title, HelpID, ParentID, Sequence, ContextString, BrowseID, "
            "ReferencedProject, ReferencedID, ReadOnly, RV, RVNonscroll, Properties) SELECT 55, PageType, Title, HelpID, 0, "
            "Sequence + 1, ContextString, HelpID, 1, ID, 1, RV, RVNonscroll, Properties FROM o.Topics ORDER BY ParentID, Sequence";
        // Keys holds a keyword once however many topics use it, hence DISTINCT, while KeysTopics
        // takes a row for each pair of keyword and topic.
        const char *keys = "INSERT INTO Keys (Keyword) SELECT DISTINCT Keyword FROM o.KeysTopics";
        const char *keysTopics = "INSERT INTO KeysTopics (Keyword, ContextString, Title) SELECT Keyword, ContextString, "
                                 "Title FROM o.KeysTopics";
        for (const char *sql : {topics, keys, keysTopics})
            if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
                // sqlite can fail without giving a message, so there is a fixed text to fall back
                // on. The message belongs to the caller and is freed once it has been handed on.
                state.SkipWithError(error ? error : "insert failed");
                sqlite3_free(error);
                // The loop goes on to the next statement after a failure, so the pointer must not
                // keep the freed message.
                error = nullptr;
            }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DETACH DATABASE o", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteAttachInsert)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// What the wizard must do beyond copying the rows, which the copy skips: each added page's two
// regions unzipped and read for their links, the log of the run shown in the log editor, and
// the window's four trees reloaded with a page opened. (The clash tests of each page's HelpID
// and context string and the keyword tests are left out: they cost the wizard a lookup each.)
void BM_RequiredBeyondTheCopy(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    // The same content MakeProjects stored in each topic, built once outside the timed loop.
    // Reading it kTopics times stands for reading the topics one by one. MakeProjects sets no
    // RVNonscroll, so one region per page is read.
    const QByteArray text = PageText();
    const QStringList lines = g_log.split(QLatin1Char('\n'));
    for (auto _ : state) {
        for (int i = 0; i < kTopics; ++i) {
            RVDocument doc;
            RVStream::LoadRVF(UnCompressStream(text), doc);
            // Uses the loaded document, so that the compiler cannot drop the reading as work
            // without a result.
            benchmark::DoNotOptimize(doc.ItemCount());
        }
        RichViewEdit log;
        // The document shares the editor's style object, so that style 0 of the added lines is a
        // style the editor knows.
        RVDocument doc(log.StylePtr());
        for (const QString &line : lines)
            doc.AddNL(line, 0, 0);
        log.LoadDocument(doc);
        log.Format();
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.LoadVNavTree();
        f.LoadVIndexTree();
        f.ContentsTreeReady = true;
        f.SelectFirstContentsNode();
        f.vtCFocusChanged();
    }
}
BENCHMARK(BM_RequiredBeyondTheCopy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        const bench::TMeasured *wizard = bench::Measured("BM_AddReferencedTopics");
        const bench::TMeasured *copy = bench::Measured("BM_SqliteAttachInsert");
        const bench::TMeasured *required = bench::Measured("BM_RequiredBeyondTheCopy");
        // A benchmark that was not measured, for example because a filter left it out, gives null,
        // and then no ratio is printed.
        if (!wizard || !copy || !required)
            return;
        std::printf("wizard / copy: %.1f (processor %.1f)\n", wizard->RealSeconds / copy->RealSeconds,
                    wizard->CpuSeconds / copy->CpuSeconds);
        // With 3.0 s for the wizard, 0.5 s for the copy and 1.0 s for the required work, the first
        // line shows 6.0 and this one 2.0. The second figure is the one that tells how much time
        // the wizard could still save.
        std::printf("wizard / (copy + required work): %.1f (processor %.1f)\n",
                    wizard->RealSeconds / (copy->RealSeconds + required->RealSeconds),
                    wizard->CpuSeconds / (copy->CpuSeconds + required->CpuSeconds));
    });
}
