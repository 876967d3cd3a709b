// The HTML Help import of a 1,000-page compiled file made by chmcmd: the whole wizard run in
// the main window (unpacking, contents, pictures, the page walk with both regions, links and
// saves) against unpacking the same file with the extractor plus reading its pages with the
// HTML reader alone. Compare within one run.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_ChmExtract.h"
#include "import/qv_ImportHtmlHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlReader.h"

#include <QLineEdit>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kPages = 1000;

QString Chm()
{
    static QString chm;
    if (!chm.isEmpty())
        return chm;
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_chm_src");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray hhc = "<HTML><HEAD></HEAD><BODY>\n<UL>\n", files;
    for (int i = 1; i <= kPages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QFile f(folder + QStringLiteral("/p%1.htm").arg(i));
        f.open(QIODevice::WriteOnly);
        QByteArray body = "<html><body><h1>Page " + n + "</h1>";
        for (int k = 0; k < 8; ++k)
            body += "<p>Paragraph " + QByteArray::number(k) + " of page " + n + " explains a <b>feature</b>; see <a href=\"p" +
                    QByteArray::number(i % kPages + 1) + ".htm\">the next page</a>.</p>";
        f.write(body + "</body></html>");
        hhc += "<LI> <OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"Page " + n + "\">\n  <param name=\"Local\" value=\"p" +
               n + ".htm\">\n  </OBJECT>\n";
        files += "p" + n + ".htm\n";
    }
    QFile c(folder + QStringLiteral("/toc.hhc"));
    c.open(QIODevice::WriteOnly);
    c.write(hhc + "</UL>\n</BODY></HTML>\n");
    QFile h(folder + QStringLiteral("/Big.hhp"));
    h.open(QIODevice::WriteOnly);
    h.write("[OPTIONS]\nCompiled file=Big.chm\nContents file=toc.hhc\nDefault topic=p1.htm\nTitle=Big\n[FILES]\n" + files);
    h.close();
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("chmcmd"), {QStringLiteral("Big.hhp")});
    p.waitForFinished(600000);
    chm = folder + QStringLiteral("/Big.chm");
    return chm;
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_import_htmlhelp_wizard",
                                   [](const QString &folder) { return bench::CopyMasterProject(folder, QStringLiteral("Start")); },
                                   mrOk);
}

void BM_HtmlHelpImportWizard(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const QString chm = Chm();
    int run = 0, pages = 0;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        TfrmImportHtmlHelp w(ImportHost(f), &f);
        w.ChooseChm(chm);
        w.btnNextClick();
        w.NewProject->fldProjectDir->setText(QDir::tempPath() + QStringLiteral("/qv_bench_chm_out%1").arg(++run));
        w.btnNextClick();
        if (w.result() != mrOk)
            state.SkipWithError("the import did not finish");
        pages = dm->dsT.RecordCount();
    }
    f.BO_IMPORTING = false;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HtmlHelpImportWizard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ExtractAndHtmlReaderAlone(benchmark::State &state)
{
    const QString chm = Chm();
    const QString out = QDir::tempPath() + QStringLiteral("/qv_bench_chm_plain");
    for (auto _ : state) {
        QDir(out).removeRecursively();
        TChmExtractor x;
        x.Load(chm);
        const QStringList files = x.Extract(out);
        for (const QString &file : files) {
            if (!file.endsWith(QStringLiteral(".htm")))
                continue;
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            RVDocument doc;
            RVHtmlReader::LoadHTML(doc, f.readAll());
            benchmark::DoNotOptimize(doc.ItemCount());
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtractAndHtmlReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    Shared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().frm.reset();
    for (int i = 1; i < 10; ++i)
        QDir(QDir::tempPath() + QStringLiteral("/qv_bench_chm_out%1").arg(i)).removeRecursively();
    std::fflush(stdout);
    std::_Exit(0);
}
