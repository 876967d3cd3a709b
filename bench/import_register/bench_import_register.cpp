// Refresh of the Multi-Project Register over ten registered projects with 5,000 referencing
// topics and 1,000 referencing popups, against sqlite copying the same columns with ATTACH
// and UPDATE ... FROM. Compare within one run. QV_BENCH_PAGES sets the referencing topics of
// each project (500 when unset; a fifth as many popups), for a second size; QV_BENCH_KEEP names
// a folder that gets a copy of the project after the refresh, to compare runs by their dump.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "import/qv_ProjectRegister.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/database/Connection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

// Project numbers run from 1 to kProjects and serve as register IDs, while g_others counts from 0,
// so project p is found at g_others[p - 1].
constexpr int kProjects = 10;
const int kTopicsEach = qEnvironmentVariableIsSet("QV_BENCH_PAGES") ? qEnvironmentVariableIntValue("QV_BENCH_PAGES") : 500;
// Whole-number division: 500 topics give 100 popups, and 4 topics would give 0, which the lower
// bound raises to 1. It must stay below kTopicsEach, because constants of one file are initialized
// in the order they are declared.
const int kPopupsEach = std::max(1, kTopicsEach / 5);

// Assignments uses each name for both the target and the source column, so a name must exist in
// the table of both projects. ContextString is left out on purpose of the match: the referencing
// topic keeps its own, such as ref_3_7.
const char *const kTopicColumns[] = {
    "PageType", "Title", "SearchKeys", "HLPContentsJump", "CHMContentsJump", "MarkAsNew", "Filter", "Level", "MergeFile",
    "ModifiedDateTime", "Completed", "PrimaryEditor", "ExternalOnly", "BrowseName", "Version", "CompileFor", "Revised",
    "UserFlag", "UserField", "RtfNeedsWriting", "HtmlNeedsWriting", "Html", "HtmlNonscroll", "HtmlPrepared", "Bookmarks",
    "RV", "RVNonscroll", "BuildTags", "StatusIndex"};
// The topic list without PageType, SearchKeys, BrowseName and RVNonscroll.
const char *const kPopupColumns[] = {
    "Title", "HLPContentsJump", "CHMContentsJump", "MarkAsNew", "Filter", "Level", "MergeFile", "ModifiedDateTime",
    "Completed", "PrimaryEditor", "ExternalOnly", "Version", "CompileFor", "Revised", "UserFlag", "UserField",
    "RtfNeedsWriting", "HtmlNeedsWriting", "Html", "HtmlNonscroll", "HtmlPrepared", "Bookmarks", "RV", "BuildTags",
    "StatusIndex"};

// Paths of the registered projects, appended by MakeProjects in number order. Reference and the
// sqlite update rely on that order.
QStringList g_others;

// Creates the registered projects first and returns the main one, which gets its referencing pages
// later, in Reference. The IDs are set explicitly from 1 upwards, because Reference stores the
// same numbers in ReferencedID.
QString MakeProjects(const QString &folder)
{
    for (int p = 1; p <= kProjects; ++p) {
        const QString file = bench::CopyMasterProject(folder + QStringLiteral("/other%1").arg(p), QStringLiteral("Other%1").arg(p));
        Connection c;
        c.Open(file);
        c.BeginTrans();
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        c.Execute(QStringLiteral("DELETE FROM Popups"));
        for (int i = 1; i <= kTopicsEach; ++i)
            c.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, ContextString, PageType, Html) VALUES (:I, :T, :T, 'T', :H)"),
                      {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Source topic %1").arg(i)},
                       {QStringLiteral("H"), QStringLiteral("<p>Text of page %1</p>").arg(i).repeated(20)}});
        for (int i = 1; i <= kPopupsEach; ++i)
            c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString) VALUES (:I, :T, :T)"),
                      {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Source popup %1").arg(i)}});
        c.CommitTrans();
        c.Close();
        g_others << file;
    }
    return bench::CopyMasterProject(folder + QStringLiteral("/main"), QStringLiteral("Start"));
}

// The register rows and the referencing pages, written once the window holds the project.
void Reference(TfrmMain &)
{
    // One transaction covers the ten register rows and, at the default size, 6,000 pages, which
    // spares a commit for each insert.
    dm->db.BeginTrans();
    for (int p = 1; p <= kProjects; ++p) {
        dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath) VALUES (:I, :N, :F)"),
                       {{QStringLiteral("I"), p}, {QStringLiteral("N"), QStringLiteral("Other%1").arg(p)},
                        {QStringLiteral("F"), g_others[p - 1]}});
        // The title x is a placeholder that shows whether an update took place. For p = 3 and i =
        // 7 the row is ref_3_7 with ReferencedID 7, so its title should come from Source topic 7
        // of Other3. The project number in the context string keeps the rows of different projects
        // apart.
        for (int i = 1; i <= kTopicsEach; ++i)
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (Title, ContextString, PageType, ReferencedProject, ReferencedID) "
                                          "VALUES ('x', :C, 'T', :P, :I)"),
                           {{QStringLiteral("C"), QStringLiteral("ref_%1_%2").arg(p).arg(i)}, {QStringLiteral("P"), p},
                            {QStringLiteral("I"), i}});
        // Popups count their IDs from 1 as well, in a table of their own. The prefix refp_ keeps
        // their context strings different from those of the topics.
        for (int i = 1; i <= kPopupsEach; ++i)
            dm->db.Execute(QStringLiteral("INSERT INTO Popups (Title, ContextString, ReferencedProject, ReferencedID) "
                                          "VALUES ('x', :C, :P, :I)"),
                           {{QStringLiteral("C"), QStringLiteral("refp_%1_%2").arg(p).arg(i)}, {QStringLiteral("P"), p},
                            {QStringLiteral("I"), i}});
    }
    dm->db.CommitTrans();
    // The register rows were written past the dataset, so an open one has to query again before
    // the register form can work with them.
    if (dm->dsRegister.Active())
        dm->dsRegister.Requery();
}

// Hands over both set-up steps: MakeProjects makes the files, Reference fills the open project.
// Each benchmark calls this before it touches g_others or the window.
bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_import_register", MakeProjects, mrOk, Reference); }

// Measures creating the form as well as the refresh itself. Nothing is put back between the
// iterations, so the second and third runs refresh pages that the first has already filled.
void BM_RegisterRefresh(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        auto form = CreateCommandForm(QStringLiteral("TfrmProjectRegister"), &f);
        auto *reg = dynamic_cast<TfrmProjectRegister *>(form.get());
        // Null stands for a form that was not created as well as for one of another type.
        if (!reg) {
            state.SkipWithError("no register");
            return;
        }
        reg->btnRefreshClick();
    }
    // The copy is taken here, before the sqlite benchmark writes to the same pages, so that the
    // dump shows the work of the refresh alone.
    bench::KeepOpenProject(QStringLiteral("register"));
    // At the default size this is 10 * (500 + 100) = 6,000 pages.
    state.counters["referencing pages"] = kProjects * (kTopicsEach + kPopupsEach);
}
BENCHMARK(BM_RegisterRefresh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Builds the SET list of an UPDATE. The columns Title and Filter give "Title = s.Title, Filter =
// s.Filter", so the statement that uses it must name its source table s. At least one column is
// needed, since an empty list makes the SET clause invalid.
QByteArray Assignments(const char *const *columns, size_t n)
{
    QByteArray out;
    // The comma goes before each entry but the first, so none is left at the end.
    for (size_t i = 0; i < n; ++i)
        out += QByteArray(i ? ", " : "") + columns[i] + " = s." + columns[i];
    return out;
}

void BM_SqliteAttachUpdate(benchmark::State &state)
{
    const QString project = Shared().project;
    // Both lists are the same for all projects and are built outside the loop, which keeps the
    // string work out of the measured time.
    const QByteArray topics = Assignments(kTopicColumns, std::size(kTopicColumns));
    const QByteArray popups = Assignments(kPopupColumns, std::size(kPopupColumns));
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(project.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int p = 1; p <= kProjects; ++p) {
            const QByteArray attach = "ATTACH DATABASE '" + g_others[p - 1].toUtf8() + "' AS o";
            sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
            // Topics without a prefix means the project itself, because sqlite looks in the main
            // database before attached ones. With p = 3 only rows whose ReferencedProject is 3
            // qualify, and ReferencedID picks the source row.
            const QByteArray t = "UPDATE Topics SET " + topics + " FROM o.Topics s WHERE Topics.ReferencedProject = " +
                                 QByteArray::number(p) + " AND s.ID = Topics.ReferencedID";
            const QByteArray q = "UPDATE Popups SET " + popups + " FROM o.Popups s WHERE Popups.ReferencedProject = " +
                                 QByteArray::number(p) + " AND s.ID = Popups.ReferencedID";
            char *error = nullptr;
            // If the topics update fails, the popups update is not run, so there is at most one
            // message to free. The pointer is declared anew for each project.
            if (sqlite3_exec(db, t.constData(), nullptr, nullptr, &error) != SQLITE_OK ||
                sqlite3_exec(db, q.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                state.SkipWithError(error ? error : "update failed");
                sqlite3_free(error);
            }
            sqlite3_exec(db, "DETACH DATABASE o", nullptr, nullptr, nullptr);
        }
        // All projects share one transaction, so the cost of committing is paid once per
        // iteration.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
// Keeps the iteration count of BM_RegisterRefresh, so that the figures main divides cover the same
// number of runs.
BENCHMARK(BM_SqliteAttachUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the refresh must do beyond updating the rows, which the update skips: the registered
// projects opened again (each one's name and page counts read into the register), and the
// window's contents and popups trees reloaded with a page open.
void BM_RequiredBeyondTheUpdate(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        // Without dm2 the reopening is passed over, and the figure then covers the window's trees
        // alone.
        if (dm2)
            dm2->OpenReferencedProjects();
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.SelectFirstContentsNode();
        f.vtCFocusChanged();
    }
}
BENCHMARK(BM_RequiredBeyondTheUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        const bench::TMeasured *refresh = bench::Measured("BM_RegisterRefresh");
        const bench::TMeasured *update = bench::Measured("BM_SqliteAttachUpdate");
        const bench::TMeasured *required = bench::Measured("BM_RequiredBeyondTheUpdate");
        // All three results are needed for the ratios, so a run that filters one of them out
        // prints none.
        if (!refresh || !update || !required)
            return;
        std::printf("refresh / update: %.1f (processor %.1f)\n", refresh->RealSeconds / update->RealSeconds,
                    refresh->CpuSeconds / update->CpuSeconds);
        // With 2.0 s for the refresh, 0.4 s for the update and 0.6 s for the required work, the
        // first line shows 5.0 and this one 2.0. Processor time is divided separately, as waiting
        // for the disk counts only in the real time.
        std::printf("refresh / (update + required work): %.1f (processor %.1f)\n",
                    refresh->RealSeconds / (update->RealSeconds + required->RealSeconds),
                    refresh->CpuSeconds / (update->CpuSeconds + required->CpuSeconds));
    });
}
