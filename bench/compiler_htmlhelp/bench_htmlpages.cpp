// The HTML page compiler's page loop over 1,000 pages (region texts, export, assembly with
// both regions and the browse links, popup support, stamps), against the platform HTML
// writer exporting the same 1,000 documents to files alone, in the same run.
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlPages.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "BenchCompile.h"
#include "BenchMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 1000;

// chmcmd's stage is left out: the page loop is what is measured.
struct Fixture : qv::bench::TBenchCompile {
    std::vector<qv::RVDocument> docs;
    double loopSeconds = 0;

    Fixture() : TBenchCompile({.Pages = kPages, .Page = qv::bench::StandardPage,
                               .Nonscroll = [](int) { return qv::bench::StandardPage(0); }, .MainWindow = true})
    {
        for (int i = 1; i <= kPages; ++i)
            docs.push_back(qv::bench::StandardPage(i));
        for (auto [n, v] : std::initializer_list<std::pair<int, const char *>>{{53, "Html"}, {65, "English (United States)"}, {76, "Y"}})
            host.SetProjectProperty(n, QString::fromLatin1(v));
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
        seams.CompileAndShow = [](qv::THtmlHelpRun &) { return qv::THtmlPhaseResult::Ok; };
        qv::SetHtmlCompileSeams(seams);
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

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

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
