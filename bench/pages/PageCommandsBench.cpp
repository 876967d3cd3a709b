// Moving an entry on a level of 2,000 siblings (the move renumbers the level) and renumbering
// a 10,000-entry top level, each against one SQLite transaction that updates the same rows.
// Compare within one run.

#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "../support/BenchMainWindow.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// The benchmarks come in pairs, a main window command and a bare SQLite renumbering of the same
// rows, and the layout of the IDs ties them together. MakeProject gives the top level IDs 1 to
// 10000, heading included, and the heading's children 10001 to 12000, so SqliteRenumber needs just
// a first ID and a count. All of them use the project file and window that Shared provides.
constexpr int kTopLevel = 10000;  // the heading is one of them
constexpr int kChildren = 2000;   // below the heading
constexpr int kHeadingId = 1;

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Pages"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Pages'"));
    // The table is emptied because the rows below bring their own IDs from 1 up, and the
    // benchmarks check for exact node counts.
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    c.BeginTrans();
    // The heading's ID is written out as 1 and has to agree with kHeadingId. It takes the first
    // place of the top level, Sequence 10000.
    c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, ImageIndex) "
                             "VALUES (1, 0, 10000, 'H', 'Heading', 'heading', 1, 1)"));
    int id = kHeadingId;
    // Counting starts at 1 because the heading is the first entry: i = 1 gives ID 2 with Sequence
    // 20000, and the last entry is ID 10000.
    for (int i = 1; i < kTopLevel; ++i) {
        ++id;
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, ImageIndex) "
                                 "VALUES (:I, 0, :S, 'T', :T, :C, :I, 9)"),
                  {{"I", id}, {"S", (i + 1) * 10000}, {"T", QStringLiteral("Top %1").arg(i)}, {"C", QStringLiteral("top_%1").arg(i)}});
    }
    // The IDs run on from 10001, while Sequence starts again at 10000 for the new level.
    for (int i = 0; i < kChildren; ++i) {
        ++id;
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, ImageIndex) "
                                 "VALUES (:I, 1, :S, 'T', :T, :C, :I, 9)"),
                  {{"I", id}, {"S", (i + 1) * 10000}, {"T", QStringLiteral("Child %1").arg(i)}, {"C", QStringLiteral("child_%1").arg(i)}});
    }
    c.CommitTrans();
    c.Close();
    return file;
}

using Fixture = bench::MainWindowFixture;

Fixture &Shared()
{
    return bench::SharedMainWindow("bench_page_commands", MakeProject, int(mrNo));
}

// One transaction writing Sequence 10000, 20000, ... for the rows of IDs first..first+count-1.
void SqliteRenumber(benchmark::State &state, int first, int count)
{
    const QByteArray path = QFile::encodeName(Shared().project);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The main window uses this file too; a lock is waited for up to five seconds before a call
    // reports busy.
    sqlite3_busy_timeout(db, 5000);
    for (auto _ : state) {
        // All updates of a pass share one commit; in autocommit mode each row would pay for its
        // own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "update Topics set Sequence = ?1 where ID = ?2", -1, &st, nullptr);
        for (int i = 0; i < count; ++i) {
            // The largest value, 10000 * 10000 = 100,000,000, still fits a 32-bit int.
            sqlite3_bind_int(st, 1, (i + 1) * 10000);
            sqlite3_bind_int(st, 2, first + i);
            sqlite3_step(st);
            // The statement is prepared once per pass and must be reset before it can be bound
            // again.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void BM_MoveOnALevelOf2000(benchmark::State &state)
{
    Fixture &fx = Shared();
    TfrmMain &f = *fx.frm;
    VirtualNode *heading = f.GetNodeWithID(f.vtC, kHeadingId);
    // The heading is tested first, so ChildCount is not asked about a missing node.
    if (!heading || f.vtC->ChildCount(heading) != kChildren)
        state.SkipWithError("the contents did not load");
    // ID 11000 is the thousandth of the 2,000 children, so it has neighbours on both sides and can
    // move either way.
    const int middle = kTopLevel + kChildren / 2;
    bool up = true;
    for (auto _ : state) {
        f.BO_TOPIC_LEAVE_OK = true;
        // The click handlers are passed no node, so the entry to be moved has to be made the
        // current one beforehand.
        f.GetNodeWithIDAndMakeCurrent(f.vtC, middle);
        // Moves alternate between up and down, so the entry is back in its place after every
        // second pass and does not wander towards the end of the level.
        up ? f.btnContentsMoveUpClick(nullptr) : f.btnContentsMoveDownClick(nullptr);
        up = !up;
    }
}

// IDs 10001 to 12000, the children of the heading.
void BM_SqliteUpdate2000(benchmark::State &state) { SqliteRenumber(state, kTopLevel + 1, kChildren); }

void BM_RenumberTopLevel10000(benchmark::State &state)
{
    Fixture &fx = Shared();
    if (fx.frm->vtC->RootNodeCount() != kTopLevel)
        state.SkipWithError("the contents did not load");
    for (auto _ : state)
        fx.frm->SequenceContentsRootNodes();
}

// IDs 1 to 10000, the heading among them.
void BM_SqliteUpdate10000(benchmark::State &state) { SqliteRenumber(state, 1, kTopLevel); }

// An even number of passes makes as many moves up as down, which leaves the level in its seeded
// order for what runs next.
BENCHMARK(BM_MoveOnALevelOf2000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SqliteUpdate2000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RenumberTopLevel10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteUpdate10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
