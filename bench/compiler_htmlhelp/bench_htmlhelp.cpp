// The HTML page compiler driver's own work for a 10,000-page project: the project file
// with 10,000 [FILES] and [MAP] lines and 5,000 image references, the C/C++ and VB header
// files and the support files, with the page loop replaced by its list lines and chmcmd's
// stage left out; against writing the same bytes with a plain QFile.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"
#include "BenchCompile.h"
#include "BenchMain.h"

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

// The HTML Help compiler's own stage (chmcmd) is left out: what is measured is the driver.
struct Fixture : qv::bench::TBenchCompile {
    std::vector<std::pair<QString, QByteArray>> written; // what one run wrote, for the plain writes

    Fixture() : TBenchCompile({.Pages = kPages, .MainWindow = true})
    {
        for (auto [n, v] : std::initializer_list<std::pair<int, const char *>>{
                 {53, "Html"}, {65, "English (United States)"}, {73, "Y"}, {76, "Y"}, {74, "Public Const"}, {75, "HH_"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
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
        seams.CompileAndShow = [](qv::THtmlHelpRun &) { return qv::THtmlPhaseResult::Ok; };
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

Fixture &F() { return qv::bench::Shared<Fixture>(); }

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

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
