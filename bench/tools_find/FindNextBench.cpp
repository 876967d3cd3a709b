// Find Next of a word no page holds, from the first page through every page of the project
// (1,000 and 20,000 topics of about 300 words in both regions, each page its own text),
// through the real Edit > Find command, against reading and inflating the same blobs with
// plain sqlite3 and zlib and searching their text as a QString, letter case ignored. The
// program prints the ratio to the floor and the time a page at each size, and the growth
// from the smallest size to the largest; the counter "pages/s" gives the rate, "loaded" the
// pages the walk loaded into the editors. QV_BENCH_PAGE_BY_PAGE=1 loads every page, as the
// walk did before it read the stored text first (at 1,000 pages only: 20,000 take minutes).

#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/tools/qv_Main_ToolsHosts.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "../support/BenchBlobRewrite.h"
#include "../support/BenchMain.h"
#include "../support/BenchOnce.h"
#include "../support/BenchProject.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qv;

namespace {

// BM_FindNext and BM_PlainScan look for this word in the same project file, which Fixture makes
// once for each topic count and then hands out by path. BM_FindNext opens a main window, puts a
// TCountingHost between the Find dialog and its real host, and times a single click on Find Next.
// As the generated text never contains the word, the walk has to reach the last page and end with
// a message, and both are checked. main registers the two for the chosen sizes and prints their
// ratios from the measured times.
const QString kWord = QStringLiteral("xylophone");

// A page's region: paragraphs of plain and bold text that differ from page to page.
RVDocument Region(int n, int paragraphs)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVTextStyle bold = style->TextStyles[0];
    bold.Style = fsBold;
    // The index of the added style is what AddNL takes as its text style below; 0 stays the plain
    // one.
    const int b = style->TextStyles.Add(bold);
    RVDocument doc(style);
    for (int p = 0; p < paragraphs; ++p) {
        // The numbers make the text differ between pages: paragraph 2 of page 3 speaks of step 23
        // (3 * 7 + 2).
        doc.AddNL(QStringLiteral("Paragraph %1 of page %2 tells the reader how step %3 of the task goes, ")
                      .arg(p).arg(n).arg(n * 7 + p),
                  0, 0);
        // Paragraph number -1 continues the current paragraph, so the three pieces form one
        // paragraph with a bold middle.
        doc.AddNL(QStringLiteral("with care"), b, -1);
        doc.AddNL(QStringLiteral(" and what comes after it when the settings %1 are chosen."), 0, -1);
    }
    return doc;
}

QString MakeProject(const QString &folder, int topics)
{
    const QString file = qv::bench::CopyMasterProject(folder, QStringLiteral("Find"));
    Connection c;
    c.Open(file);
    // The copied project's own topics go first and no headings are added, so the tree must show
    // exactly the requested number of nodes, which BM_FindNext checks.
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    qv::bench::TBenchPages pages;
    pages.Pages = topics;
    pages.Page = [](int n) { return Region(n, 14); };
    pages.Nonscroll = [](int n) { return Region(n, 1); };
    qv::bench::AddPages(c, pages);
    c.Close();
    return file;
}

struct Fixture {
    QTemporaryDir home;
    std::map<int, QString> projects;
    Fixture()
    {
        // Set before a main window is created, so that what is looked up under the home folder
        // lands in the temporary one. The documents variable is removed because it could name a
        // folder elsewhere.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    const QString &Project(int topics)
    {
        // The returned reference stays valid when another size is added later, since inserting
        // into a std::map does not move its elements.
        auto it = projects.find(topics);
        if (it == projects.end())
            it = projects.emplace(topics, MakeProject(home.filePath(QStringLiteral("P%1").arg(topics)), topics)).first;
        return it->second;
    }
};

// Counts the pages the walk loads (and, with QV_BENCH_PAGE_BY_PAGE, loads every one).
class TCountingHost final : public TFindHostRelay {
public:
    // Takes over the real host; calls not overridden here go on to it through the relay.
    TCountingHost(std::unique_ptr<TFindHost> inner, bool pageByPage) : TFindHostRelay(std::move(inner)), m_pageByPage(pageByPage) {}
    void LoadFocusedPage(VirtualTree *tree, bool reload) override
    {
        ++Loaded;
        TFindHostRelay::LoadFocusedPage(tree, reload);
    }
    StoredHit StoredPageMayHold(VirtualTree *tree, VirtualNode *node, const QString &find, bool matchCase) override
    {
        // Maybe withholds the verdict of the stored text, so the walk cannot pass over a page
        // without loading it.
        return m_pageByPage ? StoredHit::Maybe : TFindHostRelay::StoredPageMayHold(tree, node, find, matchCase);
    }
    int Loaded = 0;

private:
    bool m_pageByPage;
};

// Only the click on Find Next is timed. Opening the window, exchanging the host, the checks and
// the destruction of the window fall into paused stretches.
void BM_FindNext(benchmark::State &state)
{
    const int topics = int(state.range(0));
    Fixture &fx = qv::bench::Shared<Fixture>();
    const QString project = fx.Project(topics);
    QString message;
    // Answers message boxes at once, as nobody is there to click, and keeps the text for the check
    // after the walk. It refers to the local message, so it must not stay installed after this
    // function returns.
    SetMessageBoxHook([&message](const MessageBoxRequest &r) {
        message = r.text;
        return IDOK;
    });
    QString failure;
    int loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<TfrmMain>();
        f->Arguments = {project};
        f->FormCreate();
        f->show();
        QCoreApplication::processEvents();
        // A tree with another number of nodes would make the time per page meaningless, so the run
        // is given up as failed.
        if (!dm || !dm->db.Connected() || f->vtC->TotalCount() != topics) {
            failure = QStringLiteral("the project did not open with its topics");
            state.ResumeTiming();
            break;
        }
        // The search goes on from the current topic; starting at the first makes it cross the
        // whole project.
        f->vtC->MakeCurrent(f->vtC->GetFirst());
        QCoreApplication::processEvents();
        TfrmFind &w = *f->frmFind;
        auto counting = std::make_unique<TCountingHost>(MakeFindHost(*f), qEnvironmentVariableIsSet("QV_BENCH_PAGE_BY_PAGE"));
        // Ownership moves to the dialog in AdoptHost, so this plain pointer is good only while the
        // window lives. The counter is therefore read before f.reset().
        TCountingHost *host = counting.get();
        w.AdoptHost(std::move(counting));
        f->Action(QStringLiteral("mnuEditFind"))->trigger();
        // Filled in after the command ran, so the values set here are the ones in force at the
        // click.
        w.fldFind->setText(kWord);
        w.xbxJustCurrentTopic->setChecked(false);
        // A message shown while the project opened must not pass for the one that ends the walk.
        message.clear();
        state.ResumeTiming();
        w.btnFindNext->click();
        state.PauseTiming();
        loaded = host->Loaded;
        // The message alone would not prove a full walk; the focus on the last node shows that it
        // got to the end.
        if (!message.contains(QStringLiteral("not found")))
            failure = QStringLiteral("unexpected end message: ") + message;
        else if (f->vtC->FocusedNode() != f->vtC->GetLast())
            failure = QStringLiteral("the walk did not end on the last page");
        f.reset();
        state.ResumeTiming();
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    state.counters["loaded"] = loaded;
    // The library divides a rate counter by the time: 1,000 pages in half a second show as 2,000.
    state.counters["pages/s"] = benchmark::Counter(double(topics) * double(state.iterations()), benchmark::Counter::kIsRate);
    qv::bench::AnswerQuestions(IDOK, mrCancel);
}

// The floor: both blobs of every topic read, inflated and searched as text.
void BM_PlainScan(benchmark::State &state)
{
    const int topics = int(state.range(0));
    Fixture &fx = qv::bench::Shared<Fixture>();
    const QByteArray path = QFile::encodeName(fx.Project(topics));
    qint64 found = 0, pages = 0;
    for (auto _ : state) {
        // Counted anew in each round, so the values after the loop belong to one pass; the rate
        // below multiplies by the rounds.
        found = pages = 0;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select RV, RVNonscroll from Topics order by ID", -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            ++pages;
            for (int c = 0; c < 2; ++c) {
                // Copied, because SQLite's pointer is valid only until the next step. A NULL
                // column gives a null pointer with length 0, hence an empty array.
                const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, c)), sqlite3_column_bytes(read, c));
                int start = 0, length = 0;
                if (QString::fromUtf8(qv::bench::Inflate(blob, start, length)).contains(kWord, Qt::CaseInsensitive))
                    ++found;
            }
        }
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
    // Expected to be 0, as for the walk; another value means that the word got into the generated
    // text.
    state.counters["found"] = double(found);
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int64_t> sizes = {qv::bench::Sized(1000, 100)};
    if (!qv::bench::Once() && !qEnvironmentVariableIsSet("QV_BENCH_PAGE_BY_PAGE"))
        sizes.push_back(20000);
    // Registered at run time rather than with the BENCHMARK macro, because the sizes depend on the
    // environment.
    for (auto [name, fn] : {std::pair{"BM_FindNext", &BM_FindNext}, std::pair{"BM_PlainScan", &BM_PlainScan}}) {
        auto *b = benchmark::RegisterBenchmark(name, fn);
        for (int64_t n : sizes)
            b->Arg(n);
        // The process CPU time includes other threads of this process, not just the one that runs
        // the loop.
        b->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
    }
    return qv::bench::BenchmarkMain(argc, argv, [sizes] {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        // The file exists on Linux; where it cannot be opened a "?" is printed.
        const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
        for (int64_t n : sizes) {
            const qv::bench::TMeasured *x = qv::bench::Measured("BM_FindNext/" + std::to_string(n));
            const qv::bench::TMeasured *y = qv::bench::Measured("BM_PlainScan/" + std::to_string(n));
            // A result may be absent, for instance when a filter left out one of the two, and a
            // zero time would spoil the division. Two seconds for 1,000 pages print as 2.00 ms a
            // page.
            if (x && y && y->RealSeconds > 0 && y->CpuSeconds > 0)
                std::printf("Find Next through %lld pages: %.2f ms a page (real time), %.1fx the plain scan (real time), %.1fx (CPU)\n",
                            (long long)n, 1000 * x->RealSeconds / double(n), x->RealSeconds / y->RealSeconds,
                            x->CpuSeconds / y->CpuSeconds);
        }
        if (sizes.size() > 1) {
            const qv::bench::TMeasured *lo = qv::bench::Measured("BM_FindNext/" + std::to_string(sizes.front()));
            const qv::bench::TMeasured *hi = qv::bench::Measured("BM_FindNext/" + std::to_string(sizes.back()));
            // From 1,000 to 20,000 pages the size ratio is 20: a growth near 20 means a steady
            // cost per page, a much larger one means that pages get dearer as the project grows.
            if (lo && hi && lo->CpuSeconds > 0)
                std::printf("Find Next growth %lld -> %lld pages: %.1fx CPU, %.1fx real time (size ratio %.0f)\n",
                            (long long)sizes.front(), (long long)sizes.back(), hi->CpuSeconds / lo->CpuSeconds,
                            hi->RealSeconds / lo->RealSeconds, double(sizes.back()) / double(sizes.front()));
        }
        std::printf("Load average at the end: %s\n", load.constData());
    });
}
