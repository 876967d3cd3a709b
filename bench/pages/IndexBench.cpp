// Renumbering a 5,000-keyword hand-ordered index through the index tree (one locate and post
// per keyword) against one SQLite transaction updating the same rows; sorting a 10,000-row
// navigation list by title against std::sort of the same titles. Compare within one run.

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "../support/BenchMainWindow.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// The four benchmarks run on one project and one main window, both handed out by Shared, so each
// starts from the state its forerunner left. MakeProject seeds keyword IDs 1 to 5000 without gaps,
// which lets the plain SQLite loop reach the same rows by counting. The two tree benchmarks first
// check that their tree holds the seeded number of nodes, and the title sort for comparison reads
// its strings from that same navigation tree.
QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Index"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Index'"));
    // One transaction holds all 15,000 inserts; without it SQLite would commit each one separately
    // and the set-up would take far longer.
    c.BeginTrans();
    // 500 top-level keywords with 9 sub-keywords each.
    int id = 0;
    for (int top = 0; top < 500; ++top) {
        // The parent takes its number before its sub-keywords, so IDs run depth first: keyword 0
        // is 1 with subs 2 to 10, keyword 1 is 11, and the last sub is 5000. Sequence equals the
        // ID and does not start again on each level.
        const int parent = ++id;
        c.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (:I, 0, :S, :K)"),
                  {{"I", parent}, {"S", parent}, {"K", QStringLiteral("Keyword %1").arg(top)}});
        for (int sub = 0; sub < 9; ++sub) {
            ++id;
            c.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (:I, :P, :S, :K)"),
                      {{"I", id}, {"P", parent}, {"S", id}, {"K", QStringLiteral("Sub %1.%2").arg(top).arg(sub)}});
        }
    }
    // 10007 is prime, so the products give 10,000 different titles in scattered order: topic 1 is
    // "Topic 7919", topic 2 is "Topic 5831" (15838 - 10007).
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                 "VALUES (0, :S, 'T', :T, :C, :S)"),
                  {{"S", i}, {"T", QStringLiteral("Topic %1").arg((i * 7919) % 10007)}, {"C", QStringLiteral("t_%1").arg(i)}});
    c.CommitTrans();
    c.Close();
    return file;
}

using Fixture = bench::MainWindowFixture;

Fixture &Shared()
{
    // The extra step fills the navigation list, which both title benchmarks read.
    return bench::SharedMainWindow("bench_index", MakeProject, int(mrCancel), [](TfrmMain &f) {
        f.BO_NAV_TREE_LOADED = true;
        f.LoadVNavTree();
    });
}

void BM_RenumberIndexTree(benchmark::State &state)
{
    Fixture &fx = Shared();
    // 500 keywords plus 500 * 9 sub-keywords. After SkipWithError the loop below runs no pass.
    if (fx.frm->vtI->TotalCount() != 5000)
        state.SkipWithError("the index did not load");
    for (auto _ : state)
        fx.frm->RenumberIndex();
}

void BM_SqliteTransactionUpdate(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(Shared().project);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The main window works on the same file, so a lock met here is waited for up to five seconds
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    for (auto _ : state) {
        // Without the explicit transaction each of the 5,000 updates would be a commit of its own,
        // and the comparison would measure disk syncs.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "update Keys set Sequence = ?1 where ID = ?2", -1, &st, nullptr);
        for (int i = 1; i <= 5000; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_int(st, 2, i);
            sqlite3_step(st);
            // A stepped statement refuses new bindings until it is reset.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void BM_NavigationSortByTitle(benchmark::State &state)
{
    Fixture &fx = Shared();
    if (fx.frm->vtNav->TotalCount() != 10000)
        state.SkipWithError("the navigation list did not load");
    bool up = true;
    for (auto _ : state) {
        // The direction flips on each pass, so a pass after the first has to reverse the list and
        // never meets it already in the wanted order.
        fx.frm->vtNav->SortTree(1, up ? SortDirection::Ascending : SortDirection::Descending);
        up = !up;
    }
}

void BM_StdSortTitles(benchmark::State &state)
{
    Fixture &fx = Shared();
    QStringList titles;
    // Column 1 is the one SortTree sorts by. The titles are collected before the timed loop.
    for (PVirtualNode n = fx.frm->vtNav->GetFirst(); n; n = fx.frm->vtNav->GetNext(n))
        titles << fx.frm->vtNav->Text(n, 1);
    bool up = true;
    for (auto _ : state) {
        // Each pass sorts from the same starting order. The list is shared until begin() detaches
        // it, so the copying falls into the measured time.
        QStringList copy = titles;
        std::sort(copy.begin(), copy.end(), [up](const QString &a, const QString &b) {
            // Both directions compare strictly, as std::sort requires: two equal titles give false
            // either way round.
            return up ? AnsiCompareText(a, b) < 0 : AnsiCompareText(a, b) > 0;
        });
        benchmark::DoNotOptimize(copy);
        up = !up;
    }
}

BENCHMARK(BM_RenumberIndexTree)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteTransactionUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NavigationSortByTitle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StdSortTitles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
