// The WinHelp sources of a 2,500-topic project (page passes into RTF parts, rewriting of the
// markers, project and contents files), against the RTF writer saving the same pages'
// documents alone. Both report pages per second.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_WinHelp.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"
#include "../support/BenchMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTopics = 2500;
constexpr int kPopups = 100;

qv::RVDocument Page(int page, int paragraphs)
{
    qv::RVDocument doc;
    for (int k = 0; k < paragraphs; ++k)
        doc.AddNL(QStringLiteral("Paragraph %1 of page %2 explains a feature in several plain words of text.").arg(k).arg(page), 0, 0);
    return doc;
}

// Packs a document as the project tables of this benchmark hold it: RVF bytes in a zip entry.
QByteArray Stored(const qv::RVDocument &doc) { return qv::ZipPackEntry(qv::RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

// A project on disk with the objects needed to compile it. Members are destroyed in reverse order,
// so the dialog goes before the compile host and the data module it refers to, and the temporary
// folder goes last.
struct Fixture {
    QTemporaryDir tmp;
    QString file;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    std::vector<qv::RVDocument> pages;

    Fixture()
    {
        const QString data = tmp.path() + QStringLiteral("/Bench/");
        // This also makes the project folder itself, which must exist before the master project is
        // copied into it.
        QDir().mkpath(data + QStringLiteral("WinHelp"));
        QDir().mkpath(data + QStringLiteral("Images"));
        file = data + QStringLiteral("Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        {
            // The block ends this connection's life before the data module opens the same file.
            qv::Connection c;
            c.Open(file);
            // One transaction holds all 2,600 inserts, instead of one for each row.
            c.BeginTrans();
            for (int i = 1; i <= kTopics; ++i) {
                const qv::RVDocument doc = Page(i, 8);
                // The number serves as ID, sequence and help ID, and parent 0 makes the topics a
                // flat list. The body has eight paragraphs, the nonscrolling part one.
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, RVNonscroll) "
                                         "VALUES (:I, 0, :I, 'T', :T, :C, :I, :R, :N)"),
                          {{"I", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                           {"R", Stored(doc)}, {"N", Stored(Page(i, 1))}});
                // BM_RtfWriterAlone saves these unpacked bodies, so it reads no database and
                // unpacks nothing.
                pages.push_back(doc);
            }
            // Help IDs run from 10001 to 10100, clear of the topics' 1 to 2500.
            for (int i = 1; i <= kPopups; ++i)
                c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID, RV) VALUES (:I, :T, :C, :H, :R)"),
                          {{"I", i}, {"T", QStringLiteral("Popup %1").arg(i)}, {"C", QStringLiteral("popup_%1").arg(i)},
                           {"H", 10000 + i}, {"R", Stored(Page(i, 2))}});
            c.CommitTrans();
        }
        // The host keeps a pointer to the ini member, so the settings filled in below are seen
        // through it.
        host.kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.DirWinHelp = data + QStringLiteral("WinHelp");
        ini.DirSharedImages = data + QStringLiteral("Images");
        ini.IniFile = data + QStringLiteral("HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        // The global is set before the project is opened, for code that reaches the data module
        // through it rather than by reference.
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
        host.SetProjectProperty(7, QStringLiteral("Bench"));
        host.SetProjectProperty(65, QStringLiteral("English (United States)"));
        host.SetProjectProperty(66, QStringLiteral("ANSI"));
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        // Made last, because it takes the data module and the compile host by reference.
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
    }
};

// Made on first use and destroyed before the application object, which its dialog needs.
std::unique_ptr<Fixture> g_fixture;
// The benchmarks call this before their loop, so setting up the project is not measured.
Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_WinHelpSources(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        // A new compile object for each round, so its list of RTF files does not carry over. The
        // files go to the same folder and names each time.
        qv::TWinHelpCompile g(*f.dialog);
        g.OutFolder = f.ini.DirWinHelp;
        g.Base = QStringLiteral("Bench");
        // This switch is global. It is on for the passes and off again at the end of the round, so
        // BM_RtfWriterAlone runs without it.
        qv::BO_RTF_WINHELP_LINKS = true;
        g.H32CreateProjectFile();
        // If the topic pass fails, the popup pass is not run. SkipWithError marks the run as
        // failed but does not leave the body, so the switch is still reset below.
        if (!g.TopicPass() || !g.PopupPass())
            state.SkipWithError("a page pass failed");
        // The project file is begun before the page passes and finished after them, then saved.
        g.H32FinishProjectFile();
        g.SaveProjectFile(QDir(g.OutFolder).filePath(QStringLiteral("Bench.hpj")));
        if (!g.RewriteRtfFiles())
            state.SkipWithError("rewriting failed");
        g.SaveWinHelpContents(QDir(g.OutFolder).filePath(QStringLiteral("Bench.cnt")));
        qv::BO_RTF_WINHELP_LINKS = false;
        benchmark::DoNotOptimize(g.RtfFileList.size());
    }
    // Three rounds count as 3 * 2500 = 7500 pages, divided by wall-clock time. The 100 popups are
    // worked on but not counted.
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WinHelpSources)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same topics' documents saved by the RTF writer alone, one document each.
void BM_RtfWriterAlone(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state)
        for (const qv::RVDocument &page : f.pages)
            benchmark::DoNotOptimize(qv::RVRtfWriter::SaveRTFToBytes(page).size());
    // Counted in the same way as in BM_WinHelpSources, so the two rates compare directly.
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        // Left to static destruction, the fixture would go after main has ended, when the
        // application object is gone.
        g_fixture.reset();
    });
}
