// Reset HelpIDs over 10,000 topics and 2,000 popups, against the same UPDATEs in one sqlite3
// transaction; reading a 1,000-page topic file written by our WinHelp generator into pages,
// against the RTF reader loading the same file into one document.
#include "common/KxIni.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_WinHelp.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_HelpIDs.h"
#include "import/qv_WinHelpTopics.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/zip/Zip.h"
#include "../support/BenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times two jobs on real project files, renumbering help IDs and importing a topic file, each
// beside a bare version of the same work. One Fixture prepares it all before the first loop: a
// project to renumber, a generated topic file held in memory and a project to import into. The
// program's code works through the global qv::dm, so a benchmark that uses a project first points
// it at that project's Tdm. Both renumbering benchmarks write to the same database file, one after
// the other.
constexpr int kTopics = 10000, kPopups = 2000, kPages = 1000;

// Packs the saved document as a zip entry, the form in which the fixture fills the RV and
// RVNonscroll columns.
QByteArray Stored(const qv::RVDocument &doc) { return qv::ZipPackEntry(qv::RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

// The host keeps the address of ini, so a Project must stay where it is once opened. dm is
// declared last and is therefore destroyed first, while the host and the settings it was given
// still exist.
struct Project {
    QString file;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    // The caller sets file and puts the project there beforehand. On return the global qv::dm
    // points at this project, whichever was current before.
    void Open(const QString &folder)
    {
        host.kxIni = &ini;
        host.ProjectsFolder = folder + QStringLiteral("/");
        ini.DirWinHelp = folder + QStringLiteral("/WinHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.IniFile = folder + QStringLiteral("/HelpSettings.ini");
        QDir().mkpath(ini.DirWinHelp);
        QDir().mkpath(ini.DirSharedImages);
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
    }
};

// tmp comes first so that it is destroyed last: the projects are gone before their folder is
// deleted.
struct Fixture {
    QTemporaryDir tmp;
    Project helpIds, import;
    std::vector<int> contents;
    QByteArray topicFile;

    Fixture()
    {
        // 10,000 topics in a tree of 100 headings, 2,000 popups.
        helpIds.file = tmp.path() + QStringLiteral("/Ids/Ids.mdb");
        qv::bench::CopyMasterProjectTo(helpIds.file);
        {
            // The enclosing block ends this connection before the project is opened on the same
            // file.
            qv::Connection c;
            c.Open(helpIds.file);
            c.BeginTrans();
            for (int i = 1; i <= kTopics; ++i) {
                // Topics 1, 101, 201 and so on up to 9901 are the 100 headings, and they sit at
                // the root.
                const bool heading = i % 100 == 1;
                const int parent = heading ? 0 : (i / 100) * 100 + 1;
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                         "VALUES (:I, :P, :I, :T, :N, :C, :I)"),
                          {{"I", i}, {"P", parent}, {"T", heading ? QStringLiteral("H") : QStringLiteral("T")},
                           {"N", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)}});
                contents.push_back(i);
            }
            // The titles count down while the IDs count up: popup 1 is "Popup 1999" and popup 2000
            // is "Popup 0". Order by title therefore differs from order by ID, and the plain
            // benchmark has to ask for it.
            for (int i = 1; i <= kPopups; ++i)
                c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (:I, :T, :C, :I)"),
                          {{"I", i}, {"T", QStringLiteral("Popup %1").arg(kPopups - i)}, {"C", QStringLiteral("popup_%1").arg(i)}});
            c.CommitTrans();
        }
        helpIds.Open(tmp.path() + QStringLiteral("/Ids"));

        // 1,000 pages through the WinHelp generator, whose first topic file is then read back.
        const QString gen = tmp.path() + QStringLiteral("/Gen");
        // Needed only to produce the topic file; it ends with this constructor, and the bytes in
        // topicFile are what remains of it.
        Project source;
        source.file = gen + QStringLiteral("/Gen.mdb");
        qv::bench::CopyMasterProjectTo(source.file);
        {
            qv::Connection c;
            c.Open(source.file);
            c.BeginTrans();
            for (int i = 1; i <= kPages; ++i) {
                qv::RVDocument doc;
                for (int k = 0; k < 8; ++k)
                    doc.AddNL(QStringLiteral("Paragraph %1 of page %2 explains a feature in several plain words.").arg(k).arg(i), 0, 0);
                qv::RVDocument title;
                title.AddNL(QStringLiteral("Title of page %1").arg(i), 0, 0);
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, RVNonscroll) "
                                         "VALUES (:I, 0, :I, 'T', :T, :C, :I, :R, :N)"),
                          {{"I", i}, {"T", QStringLiteral("Page %1").arg(i)}, {"C", QStringLiteral("page_%1").arg(i)},
                           {"R", Stored(doc)}, {"N", Stored(title)}});
                // i % 50 gives 50 keywords, each shared by 20 pages: "key 7" belongs to pages 7,
                // 57, 107 and so on.
                c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                          {{"K", QStringLiteral("key %1").arg(i % 50)}, {"C", QStringLiteral("page_%1").arg(i)},
                           {"T", QStringLiteral("Page %1").arg(i)}});
            }
            c.CommitTrans();
        }
        source.Open(gen);
        source.host.SetProjectProperty(7, QStringLiteral("Gen"));
        source.host.SetProjectProperty(65, QStringLiteral("English (United States)"));
        source.host.SetProjectProperty(66, QStringLiteral("ANSI"));
        {
            qv::TCompileHost compileHost(*source.dm);
            qv::TfrmCompile dialog(*source.dm, compileHost);
            qv::TWinHelpCompile g(dialog);
            g.OutFolder = source.ini.DirWinHelp;
            g.Base = QStringLiteral("Gen");
            // The three steps run in this order, and the topic file is read only after the last
            // one has been through.
            g.H32CreateProjectFile();
            g.TopicPass();
            g.RewriteRtfFiles();
            QFile f(QDir(g.OutFolder).filePath(QStringLiteral("Gen001.rtf")));
            // If the file cannot be opened, topicFile stays empty, and the import benchmark
            // reports that instead of timing nothing.
            if (f.open(QIODevice::ReadOnly))
                topicFile = f.readAll();
        }
        source.dm->CloseProjectDatabase();

        import.file = tmp.path() + QStringLiteral("/Imp/Imp.mdb");
        qv::bench::CopyMasterProjectTo(import.file);
        import.Open(tmp.path() + QStringLiteral("/Imp"));
        // Each Open moved the global pointer, and the Tdm of source dies with this constructor, so
        // the pointer is set to a project that lives on.
        qv::dm = helpIds.dm.get();
    }
};

// Held by a pointer and not as a static object, so that main can choose when the projects are
// released.
std::unique_ptr<Fixture> g_fixture;
Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_ResetHelpIDs(benchmark::State &state)
{
    Fixture &f = F();
    qv::dm = f.helpIds.dm.get();
    int start = 100;
    for (auto _ : state) {
        qv::TResetHelpIDs r;
        r.ContentsOrder = f.contents;
        r.TopicStart = start;
        r.PopupStart = start;
        r.Step = 10;
        qv::ResetHelpIDs(*f.helpIds.dm, r);
        // Topics get start, start + 10, start + 20 and so on, so the passes begin at 100, 107 and
        // 114. As 7 and 14 are not multiples of 10, no topic is given the number it already has,
        // and each pass really changes the rows.
        start += 7;
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics + kPopups) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time, because waiting for the disk would not show in processor time.
BENCHMARK(BM_ResetHelpIDs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same numbers written by bare UPDATEs in one transaction.
void BM_SameUpdatesInOneTransaction(benchmark::State &state)
{
    Fixture &f = F();
    sqlite3 *db = nullptr;
    sqlite3_open(f.helpIds.file.toUtf8().constData(), &db);
    // The project's own connection to this file is still open, so a lock is waited for up to five
    // seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    std::vector<int> popups;
    {
        sqlite3_stmt *q = nullptr;
        // Titles sort as text, so "Popup 10" comes before "Popup 2". The list is read before the
        // loop and its cost is not timed.
        sqlite3_prepare_v2(db, "SELECT ID FROM Popups ORDER BY Title", -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            popups.push_back(sqlite3_column_int(q, 0));
        sqlite3_finalize(q);
    }
    int start = 100;
    for (auto _ : state) {
        // Without an open transaction each UPDATE would be committed, and written to disk, on its
        // own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *t = nullptr, *p = nullptr;
        // Prepared once a pass and then run for each row with new values. The fixture's topics are
        // all of type H or T, so the condition leaves none out.
        sqlite3_prepare_v2(db, "UPDATE Topics SET HelpID = ? WHERE ID = ? AND PageType IN ('H','T')", -1, &t, nullptr);
        sqlite3_prepare_v2(db, "UPDATE Popups SET HelpID = ? WHERE ID = ?", -1, &p, nullptr);
        qint64 n = start;
        for (int id : f.contents) {
            sqlite3_bind_int64(t, 1, n);
            sqlite3_bind_int(t, 2, id);
            sqlite3_step(t);
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(t);
            n += 10;
        }
        // Popups are numbered from the same start as topics, as in the benchmark above, where
        // TopicStart and PopupStart are equal.
        n = start;
        for (int id : popups) {
            sqlite3_bind_int64(p, 1, n);
            sqlite3_bind_int(p, 2, id);
            sqlite3_step(p);
            sqlite3_reset(p);
            n += 10;
        }
        sqlite3_finalize(t);
        sqlite3_finalize(p);
        sqlite3_exec(db, "UPDATE Project SET NextHelpID = NextHelpID + 1, NextPopupHelpID = NextPopupHelpID + 1", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        start += 7;
    }
    sqlite3_close(db);
    state.counters["pages/s"] = benchmark::Counter(double(kTopics + kPopups) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SameUpdatesInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportRtfFile(benchmark::State &state)
{
    Fixture &f = F();
    if (f.topicFile.isEmpty()) {
        state.SkipWithError("the generator wrote no topic file");
        return;
    }
    qv::dm = f.import.dm.get();
    for (auto _ : state) {
        // The reader is new on each pass and its count has to come to exactly 1,000, so a file
        // read only in part gives an error and not a flattering time.
        qv::TWinHelpTopicReader reader(*f.import.dm, f.import.file);
        if (!reader.ImportRtfBytes(f.topicFile) || reader.TopicsStored != kPages)
            state.SkipWithError("the file did not read back");
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Millions of bytes, not units of 1,024.
    state.counters["MB"] = double(f.topicFile.size()) / 1e6;
}
BENCHMARK(BM_ImportRtfFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor for the import: the same bytes are parsed into one document in memory and nothing is
// stored. Making and freeing that document is part of the time, and the rate uses the same page
// count so that the two compare.
void BM_RtfReaderLoadsTheSameFile(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::RVDocument doc;
        qv::RVRtfReader::LoadRTF(doc, f.topicFile);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfReaderLoadsTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        // The pointer is cleared first, so that nothing can reach a Tdm through it while the
        // fixture is being destroyed.
        qv::dm = nullptr;
        g_fixture.reset();
    });
}
