// The HTML files import of 500 pages through the wizard in the main window (titles, the
// conversion, each page made, both regions, pictures, links and the saves) against reading
// the same files with the HTML reader alone. Compare within one run.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlFiles.h"
#include "import/qv_NewProjectStep.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlReader.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kPages = 500;

QString Folder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_src");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/img"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(folder + QStringLiteral("/img/logo.png"));
    for (int i = 1; i <= kPages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QFile f(folder + QStringLiteral("/page%1.htm").arg(i, 3, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        QByteArray body = "<html><head><title>Page " + n + "</title></head><body><h1>Page " + n + "</h1><p><img src=\"img/logo.png\"></p>";
        for (int k = 0; k < 8; ++k)
            body += "<p>Paragraph " + QByteArray::number(k) + " of page " + n + " explains a <b>feature</b>; see <a href=\"page" +
                    QByteArray::number(i % kPages + 1).rightJustified(3, '0') + ".htm\">the next page</a>.</p>";
        f.write(body + "<a name=\"end\"></a></body></html>");
    }
    return folder;
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_import_htmlfiles",
                                   [](const QString &folder) { return bench::CopyMasterProject(folder, QStringLiteral("Start")); },
                                   mrOk);
}

void BM_HtmlFilesImportWizard(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const QString folder = Folder();
    int run = 0, pages = 0;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        auto host = MakeImportHtmlFilesHost(f);
        TfrmImportHtmlFiles w(*host, &f);
        w.StartFolder = folder;
        w.FormShow();
        w.btnNextClick();
        w.btnNextClick();
        w.rbtnCreateProject->click();
        w.NewProject->fldProjectName->setText(QStringLiteral("Files"));
        w.NewProject->fldTitle->setText(QStringLiteral("Files"));
        w.NewProject->fldProjectDir->setText(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_out%1").arg(++run));
        w.btnNextClick();
        if (w.result() != mrOk || w.PagesImported() != kPages)
            state.SkipWithError("the import did not finish");
        pages = dm->dsT.RecordCount();
    }
    f.BO_IMPORTING = false;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HtmlFilesImportWizard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_HtmlReaderAlone(benchmark::State &state)
{
    const QString folder = Folder();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (auto _ : state) {
        for (const QString &file : files) {
            QFile f(folder + QLatin1Char('/') + file);
            f.open(QIODevice::ReadOnly);
            RVDocument doc;
            RVHtmlReader::LoadHTML(doc, f.readAll());
            benchmark::DoNotOptimize(doc.ItemCount());
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HtmlReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    Shared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().frm.reset();
    for (int i = 1; i < 10; ++i)
        QDir(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_out%1").arg(i)).removeRecursively();
    std::fflush(stdout);
    std::_Exit(0);
}
