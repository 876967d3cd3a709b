// The HTML page compiler's page loop over 1,000 pages (region texts, export, assembly with
// both regions and the browse links, popup support, stamps), against the platform HTML
// writer exporting the same 1,000 documents to files alone, in the same run.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlPages.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"
#include "../support/BenchMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 1000;

qv::RVDocument PageDoc(int n)
{
    auto style = std::make_shared<qv::RVStyle>();
    qv::RVTextStyle bold;
    bold.Style = qv::fsBold;
    const int b = style->TextStyles.Add(bold);
    qv::RVDocument doc(style);
    for (int p = 0; p < 8; ++p) {
        doc.AddNL(QStringLiteral("Paragraph %1 of page %2: the quick brown fox jumps over the lazy dog, ").arg(p).arg(n), 0, 0);
        doc.AddNL(QStringLiteral("then rests a while"), b, -1);
        doc.AddNL(QStringLiteral(" before it goes on with [$TITLE] and more text to fill a line."), 0, -1);
    }
    return doc;
}

struct Fixture {
    QTemporaryDir tmp;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    std::vector<qv::RVDocument> docs;
    double loopSeconds = 0;

    Fixture()
    {
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        QDir().mkpath(folder + QStringLiteral("/HTMLHelp"));
        QDir().mkpath(folder + QStringLiteral("/Images"));
        const QString file = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        const QByteArray nonscroll = qv::ZipPackEntry(qv::RVStream::SaveRVF(PageDoc(0)), QStringLiteral("DummyFileName"));
        {
            qv::Connection c;
            c.Open(file);
            c.BeginTrans();
            for (int i = 1; i <= kPages; ++i) {
                docs.push_back(PageDoc(i));
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, RVNonscroll) "
                                         "VALUES (:I, 0, :S, 'T', :T, :C, :H, :R, :N)"),
                          {{"I", i},
                           {"S", i},
                           {"T", QStringLiteral("Topic %1").arg(i)},
                           {"C", QStringLiteral("topic_%1").arg(i)},
                           {"H", 1000 + i},
                           {"R", qv::ZipPackEntry(qv::RVStream::SaveRVF(docs.back()), QStringLiteral("DummyFileName"))},
                           {"N", nonscroll}});
            }
            c.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, Width, Height, HShowButtonBarAndContents, HBBack) "
                                     "VALUES ('Main', 'Bench', 600, 400, 1, 1)"));
            c.CommitTrans();
        }
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.CurrentProjectDataPath = folder + QStringLiteral("/");
        ini.DirHtmlHelp = folder + QStringLiteral("/HTMLHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.DirTemplates = qv::ProgramFolder() + QStringLiteral("/Templates");
        ini.DefaultHtmlExtension = QStringLiteral(".htm");
        ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
        host.fldProject = host.fldFilename = QStringLiteral("Bench");
        host.fldHelpTitle = QStringLiteral("Bench Help");
        for (auto [n, v] : std::initializer_list<std::pair<int, const char *>>{
                 {7, "Bench"}, {8, "Bench Help"}, {53, "Html"}, {65, "English (United States)"}, {76, "Y"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
        const QString compiler = tmp.path() + QStringLiteral("/compiler");
        QDir().mkpath(compiler);
        QFile stub(compiler + QStringLiteral("/chmcmd"));
        stub.open(QIODevice::WriteOnly);
        stub.write("#!/bin/sh\nexit 0\n");
        stub.close();
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        host.SetProjectProperty(32, compiler);
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText(QStringLiteral("Bench.chm"));
        dialog->xbxAddBrowseButtons->setChecked(true);
        dialog->xbxIncludeNonscroll->setChecked(true);
        dialog->xbxAutolink->setChecked(false);

        qv::THtmlCompileSeams seams;
        seams.PageLoop = [this](qv::THtmlHelpRun &run) {
            QElapsedTimer t;
            t.start();
            const qv::THtmlPhaseResult r = qv::HtmlPageLoop(run);
            loopSeconds = double(t.nsecsElapsed()) / 1e9;
            return r;
        };
        seams.ContentsAndIndex = [](qv::THtmlHelpRun &) { return qv::THtmlPhaseResult::Ok; };
        qv::SetHtmlCompileSeams(seams);
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_PageLoop(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        if (!qv::CompileHtmlHelpDriver(*f.dialog, 0))
            state.SkipWithError("the compile did not complete");
        state.SetIterationTime(f.loopSeconds);
    }
    state.counters["pages_per_second"] = kPages / f.loopSeconds;
}
BENCHMARK(BM_PageLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_HtmlWriterAlone(benchmark::State &state)
{
    Fixture &f = F();
    const QString out = f.tmp.path() + QStringLiteral("/plain");
    QDir().mkpath(out);
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPages; ++i)
            qv::RVHtmlWriter::SaveHTMLEx(f.docs[size_t(i)], out + QStringLiteral("/topic_%1.htm").arg(i + 1));
        seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["pages_per_second"] = kPages / seconds;
}
BENCHMARK(BM_HtmlWriterAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        qv::SetHtmlCompileSeams({});
        g_fixture.reset();
    });
}
