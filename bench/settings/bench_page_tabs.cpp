// Loading the HtmlHelp and WinHelp page-property tabs for 1,000 pages in a row (each page's
// property list read from its row, then both tabs filled) against a plain sqlite3 read of
// the same Properties blobs split into their lines. Compare within one run.

#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "../support/BenchMainWindow.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "mainwindow/settings/qv_MainPropsHtmlHelp.h"
#include "mainwindow/settings/qv_MainPropsWinHelp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// Measures how long the two help tabs take to load a run of pages, and how long sqlite3 alone
// needs to fetch and split the same property blobs. MakeProject writes the pages into a copy of
// the master project, and Shared hands both benchmarks the main window opened on it. The tab
// benchmark passes each row through the window's own property store and then both panels; the
// sqlite3 one goes to the project file directly. One iteration covers all 1,000 pages, so a result
// in milliseconds reads as microseconds per page.
constexpr int Pages = 1000;

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Tabs"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Tabs'"));
    // These are the window names that properties 11 and 13 of the pages refer to.
    c.Execute(QStringLiteral("INSERT INTO Windows (Name) VALUES ('Main'), ('Side'), ('Wide')"));
    c.BeginTrans();
    for (int i = 1; i <= Pages; ++i) {
        TPropertyStore st;
        // All 33 items are set first, N for 0 to 4 and empty for the rest; the calls after the
        // loop then overwrite single items, so they have to come later.
        for (int n = 0; n < 33; ++n)
            st.Set(n, n < 5 ? QStringLiteral("N") : QString());
        st.Set(5, QStringLiteral("keyword %1;other").arg(i));
        st.Set(7, QStringLiteral("Macro(%1)").arg(i));
        st.Set(11, QStringLiteral("Side"));
        // Odd pages name Main and even pages Wide, so the value changes from each page to the
        // next.
        st.Set(13, i % 2 ? QStringLiteral("Main") : QStringLiteral("Wide"));
        st.Set(14, QStringLiteral("http://example.org/%1.htm").arg(i));
        st.Set(16, QStringLiteral("Yes"));
        st.Set(17, QString::number(i * 4099));
        st.Set(19, QStringLiteral("bg%1.png").arg(i % 7));
        st.Set(21, QStringLiteral("sub\\page%1.htm").arg(i));
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, ImageIndex, "
                                 "BrowseName, BrowseID, Properties) VALUES (:I, 0, :I, 'T', :T, :C, :I, :M, 'seq', :I, :B)"),
                  {{"I", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("t_%1").arg(i)}, {"M", i % 43},
                   {"B", st.ToUtf16(true)}});
    }
    c.CommitTrans();
    // The connection is closed before the path is returned, so the caller opens a finished file.
    c.Close();
    return file;
}

using Fixture = bench::MainWindowFixture;

Fixture &Shared()
{
    return bench::SharedMainWindow("bench_page_tabs", MakeProject, int(mrCancel), [](TfrmMain &) {
        // The callback checks the panel pointer first, as it may be null.
        if (frmMainProps)
            frmMainProps->AssignWindowNames();
    });
}

void BM_LoadBothTabsFor1000Pages(benchmark::State &state)
{
    Fixture &fx = Shared();
    // The loop dereferences both panels and the data module, so the benchmark leaves here if one
    // is null.
    if (!frmMainPropsHtmlHelp || !frmMainPropsWinHelp || !dm) {
        state.SkipWithError("the panel did not load");
        return;
    }
    DataSet rows(&dm->db);
    rows.SetCommandText(QStringLiteral("select * from Topics order by ID"));
    rows.Open();
    if (rows.RecordCount() != Pages)
        state.SkipWithError("the pages did not load");
    TPropertyStore &props = fx.frm->Props.rvPageProperties;
    for (auto _ : state) {
        // The query was opened before timing began, so each iteration only rewinds and walks the
        // rows, whereas the sqlite3 benchmark runs its select inside the loop.
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // The panels are handed the row but not the property list, so the window's store is
            // filled from the blob before they load.
            props.LoadFromUtf16(rows.FieldByName(u"Properties").AsBytes());
            props.SetModified(false);
            frmMainPropsHtmlHelp->LoadPageRow(true, rows);
            frmMainPropsWinHelp->LoadPageRow(true, rows);
        }
    }
    rows.Close();
}

void BM_SqliteReadPropertiesIntoLines(benchmark::State &state)
{
    // Calling Shared here builds the project and window if no earlier benchmark has done so.
    const QByteArray path = QFile::encodeName(Shared().project);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select Properties from Topics order by ID", -1, &st, nullptr);
        qsizetype lines = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            // Splitting with the store's own functions keeps the decoding the same in kind, and
            // summing the sizes gives a result the compiler has to keep.
            lines += TPropertyStore::SplitItems(TPropertyStore::DecodeUtf16(blob)).size();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(lines);
    }
    sqlite3_close(db);
}

// Fixed counts set the work: 5 iterations make 5,000 page loads here, and 20 make 20,000 blob
// reads below.
BENCHMARK(BM_LoadBothTabsFor1000Pages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteReadPropertiesIntoLines)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
