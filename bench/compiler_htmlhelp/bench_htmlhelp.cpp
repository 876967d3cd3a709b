// The HTML page compiler driver's own work for a 10,000-page project: the project file
// with 10,000 [FILES] and [MAP] lines and 5,000 image references, the C/C++ and VB header
// files and the support files, with the page loop replaced by its list lines; against
// writing the same bytes with a plain QFile.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "../support/BenchMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 10000;
constexpr int kImages = 5000;

struct Fixture {
    QTemporaryDir tmp;
    QString file;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    std::vector<std::pair<QString, QByteArray>> written; // what one run wrote, for the plain writes

    Fixture()
    {
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        QDir().mkpath(folder + QStringLiteral("/HTMLHelp"));
        QDir().mkpath(folder + QStringLiteral("/Images"));
        file = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        {
            qv::Connection c;
            c.Open(file);
            c.BeginTrans();
            for (int i = 1; i <= kPages; ++i)
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                         "VALUES (:I, 0, :S, 'T', :T, :C, :H)"),
                          {{"I", i}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                           {"H", 1000 + i}});
            c.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, Width, Height, HShowButtonBarAndContents, HBBack) "
                                     "VALUES ('Main', 'Bench', 600, 400, 1, 1)"));
            c.CommitTrans();
        }
        const QString compiler = tmp.path() + QStringLiteral("/compiler");
        QDir().mkpath(compiler);
        QFile stub(compiler + QStringLiteral("/chmcmd"));
        stub.open(QIODevice::WriteOnly);
        stub.write("#!/bin/sh\nexit 0\n");
        stub.close();
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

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
                 {7, "Bench"}, {8, "Bench Help"}, {32, ""}, {53, "Html"}, {65, "English (United States)"}, {73, "Y"}, {76, "Y"},
                 {74, "Public Const"}, {75, "HH_"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
        host.SetProjectProperty(32, compiler);
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText(QStringLiteral("Bench.chm"));
        dialog->xbxAddBrowseButtons->setChecked(true);
        dialog->xbxIncludeNonscroll->setChecked(true);

        qv::THtmlCompileSeams seams;
        seams.PageLoop = [](qv::THtmlHelpRun &run) {
            const qv::THtmlPhaseResult r = qv::PageListLinesOnly(run);
            for (int i = 0; i < kImages; ++i)
                run.ImageReferences << QStringLiteral("Images/picture_%1.png").arg(kImages - i);
            return r;
        };
        seams.ContentsAndIndex = [](qv::THtmlHelpRun &) { return qv::THtmlPhaseResult::Ok; };
        qv::SetHtmlCompileSeams(seams);

        if (!qv::CompileHtmlHelpDriver(*dialog, 0))
            qFatal("the driver did not complete");
        QDirIterator it(ini.DirHtmlHelp, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            written.emplace_back(QDir(ini.DirHtmlHelp).relativeFilePath(f.fileName()), f.readAll());
        }
    }
};

// Made on first use and freed before the application object, which its dialog needs.
std::unique_ptr<Fixture> g_fixture;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_CompileHtmlHelpDriver(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CompileHtmlHelpDriver(*f.dialog, 0));
    qint64 bytes = 0;
    for (const auto &w : f.written)
        bytes += w.second.size();
    state.counters["files"] = double(f.written.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CompileHtmlHelpDriver)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainQFileSameBytes(benchmark::State &state)
{
    Fixture &f = F();
    const QString out = f.tmp.path() + QStringLiteral("/plain");
    for (auto _ : state) {
        for (const auto &[name, bytes] : f.written) {
            const QString path = out + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
    }
}
BENCHMARK(BM_PlainQFileSameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        qv::SetHtmlCompileSeams({});
        g_fixture.reset();
    });
}
