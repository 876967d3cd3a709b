// The HTML files import of 500 pages through the wizard in the main window (titles, the
// conversion, each page made, both regions, pictures, links and the saves) against reading
// the same files with the HTML reader alone. Compare within one run. The cost per kilobyte of
// page is measured for pages of 3 KB and of 300 KB (a link every 100 bytes or so), and the
// cost per page for manuals of 50 and of 500 pages: each should be the same at both sizes.

#include "../support/BenchMainWindow.h"
#include "../import_htmlhelp_wizard/BenchPageRoundTrip.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlFiles.h"
#include "import/qv_NewProjectStep.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kPages = 500;

// A folder of `pages` files like those of a small manual: a title, a picture, eight
// paragraphs with a link to the next page each, an anchor.
QString ManualFolder(const QString &folder, int pages)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/img"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(folder + QStringLiteral("/img/logo.png"));
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QFile f(folder + QStringLiteral("/page%1.htm").arg(i, 3, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        QByteArray body = "<html><head><title>Page " + n + "</title></head><body><h1>Page " + n + "</h1><p><img src=\"img/logo.png\"></p>";
        for (int k = 0; k < 8; ++k)
            body += "<p>Paragraph " + QByteArray::number(k) + " of page " + n + " explains a <b>feature</b>; see <a href=\"page" +
                    QByteArray::number(i % pages + 1).rightJustified(3, '0') + ".htm\">the next page</a>.</p>";
        f.write(body + "<a name=\"end\"></a></body></html>");
    }
    return folder;
}

QString Folder()
{
    static const QString folder = ManualFolder(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_src"), kPages);
    return folder;
}

// A folder of `pages` files of about `kb` kilobytes each: paragraphs with bold text and a link
// to the next page, a table now and then, an anchor per hundred paragraphs.
QString SizedFolder(int kb, int pages)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_%1kb").arg(kb);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray body = "<html><head><title>Sized " + n + "</title></head><body><h1>Sized page " + n + "</h1>";
        for (int k = 0; body.size() < kb * 1024; ++k) {
            if (k % 100 == 0)
                body += "<a name=\"s" + QByteArray::number(k) + "\"></a>";
            if (k % 40 == 39)
                body += "<table><tr><td>cell <a href=\"sized" + QByteArray::number(i % pages + 1) + ".htm\">next</a></td><td>two</td></tr></table>";
            body += "<p>Paragraph " + QByteArray::number(k) + " tells of a <b>feature</b>; see <a href=\"sized" +
                    QByteArray::number(i % pages + 1) + ".htm#s0\">the next page</a>.</p>";
        }
        QFile f(folder + QStringLiteral("/sized%1.htm").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(body + "</body></html>");
    }
    return folder;
}

// A folder of `pages` reference pages of about `kb` kilobytes, as a Pascal library's reference
// is written: a heading, then one table of a row per member, each row a link, its type and a
// line of description.
QString ReferenceFolder(int kb, int pages)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_ref%1kb").arg(kb);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray body = "<html><head><title>TUnit" + n + "</title></head><body><h1>Reference for unit 'Unit" + n +
                          "'</h1><table class=\"remark\"><tr><th>Name</th><th>Type</th><th>Description</th></tr>";
        for (int k = 0; body.size() < kb * 1024; ++k) {
            const QByteArray m = QByteArray::number(k);
            body += "<tr><td><a href=\"unit" + n + "/tmember" + m + ".html\">TMember" + m + "</a></td><td>procedure</td>"
                    "<td>Sets the member's value and notifies the owner.</td></tr>";
        }
        QFile f(folder + QStringLiteral("/ref%1.html").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(body + "</table></body></html>");
    }
    return folder;
}

double g_wizardMs = 0; // the last run of the 500-page import, for the ratio below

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
        QElapsedTimer t;
        t.start();
        auto host = MakeImportHtmlFilesHost(f);
        TfrmImportHtmlFiles w(*host, &f);
        w.StartFolder = folder;
        w.FormShow();
        w.btnNextClick();
        w.btnNextClick();
        w.rbtnCreateProject->click();
        w.NewProject->fldProjectName->setText(QStringLiteral("Files"));
        w.NewProject->fldTitle->setText(QStringLiteral("Files"));
        w.NewProject->fldProjectDir->setText(bench::BenchRunFolder(QStringLiteral("out%1").arg(++run)));
        w.btnNextClick();
        if (w.result() != mrOk || w.PagesImported() != kPages) {
            const std::string why = "the import did not finish: result " + std::to_string(w.result()) + ", " +
                                    std::to_string(w.PagesImported()) + " pages";
            state.SkipWithError(why.c_str());
            break;
        }
        pages = dm->dsT.RecordCount();
        g_wizardMs = double(t.nsecsElapsed()) / 1e6;
    }
    f.BO_IMPORTING = false;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HtmlFilesImportWizard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One import of every file of a folder into a new project; its time in milliseconds.
double ImportFolder(TfrmMain &f, const QString &folder, int run, int expected)
{
    QElapsedTimer t;
    t.start();
    auto host = MakeImportHtmlFilesHost(f);
    TfrmImportHtmlFiles w(*host, &f);
    w.StartFolder = folder;
    w.FormShow();
    w.btnNextClick();
    w.btnNextClick();
    w.rbtnCreateProject->click();
    w.NewProject->fldProjectName->setText(QStringLiteral("Sized"));
    w.NewProject->fldTitle->setText(QStringLiteral("Sized"));
    w.NewProject->fldProjectDir->setText(bench::BenchRunFolder(QStringLiteral("sized%1").arg(run)));
    w.btnNextClick();
    if (w.result() != mrOk || w.PagesImported() != expected)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// A folder of one page that is all but empty: its import is the fixed cost of any import.
QString EmptyFolder()
{
    const QString empty = QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_empty");
    QDir(empty).removeRecursively();
    QDir().mkpath(empty);
    QFile e(empty + QStringLiteral("/empty.htm"));
    e.open(QIODevice::WriteOnly);
    e.write("<html><body><p>x</p></body></html>");
    return empty;
}

// Pages of 3 KB (100 of them) and of 300 KB (2): the cost per kilobyte, less the cost of an
// import of one empty page (the new project, the trees), at each size.
void BM_HtmlFilesPerKilobyte(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int kb = int(state.range(0)), pages = kb >= 100 ? 2 : 100;
    const QString folder = SizedFolder(kb, pages);
    const QString empty = EmptyFolder();
    static int run = 0;
    f.BO_IMPORTING = true;
    const double fixed = ImportFolder(f, empty, ++run, 1);
    double total = 0, reader = 0;
    qint64 bytes = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files))
        bytes += QFileInfo(folder + QLatin1Char('/') + name).size();
    for (auto _ : state) {
        const double ms = ImportFolder(f, folder, ++run, pages);
        if (ms < 0)
            state.SkipWithError("the import did not finish");
        total += ms;
        QElapsedTimer t;
        t.start();
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
            QFile in(folder + QLatin1Char('/') + name);
            in.open(QIODevice::ReadOnly);
            RVDocument doc;
            RVHtmlReader::LoadHTML(doc, in.readAll());
            benchmark::DoNotOptimize(doc.ItemCount());
        }
        reader += double(t.nsecsElapsed()) / 1e6;
    }
    f.BO_IMPORTING = false;
    const double n = double(state.iterations()), kbs = double(bytes) / 1024.0;
    state.counters["KB"] = kbs;
    state.counters["fixed_ms"] = fixed;
    state.counters["ms_per_page"] = (total / n - fixed) / pages;
    state.counters["ms_per_KB"] = (total / n - fixed) / kbs;
    state.counters["reader_ms_per_KB"] = reader / n / kbs;
    state.counters["ratio_to_reader"] = reader > 0 ? (total / n - fixed) / (reader / n) : 0;
}
BENCHMARK(BM_HtmlFilesPerKilobyte)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Reference pages of one big table of links, at 12 KB and at 250 KB (one page each): the cost
// per kilobyte should be that of the plain 3 KB pages above, within twice, at both sizes.
void BM_HtmlFilesReferenceTablePerKilobyte(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int kb = int(state.range(0));
    const QString folder = ReferenceFolder(kb, 1);
    const QString empty = EmptyFolder();
    static int run = 200;
    f.BO_IMPORTING = true;
    // The quickest of a few runs each: on a shared machine one slow run of the fixed part
    // would be the whole of a small page's figure.
    double fixed = 1e300, best = 1e300;
    for (int i = 0; i < 3; ++i)
        fixed = std::min(fixed, ImportFolder(f, empty, ++run, 1));
    qint64 bytes = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files))
        bytes += QFileInfo(folder + QLatin1Char('/') + name).size();
    for (auto _ : state) {
        const double ms = ImportFolder(f, folder, ++run, 1);
        if (ms < 0)
            state.SkipWithError("the import did not finish");
        best = std::min(best, ms);
    }
    f.BO_IMPORTING = false;
    const double kbs = double(bytes) / 1024.0;
    state.counters["KB"] = kbs;
    state.counters["fixed_ms"] = fixed;
    state.counters["ms_per_KB"] = (best - fixed) / kbs;
}
BENCHMARK(BM_HtmlFilesReferenceTablePerKilobyte)->Arg(12)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Manuals of 50 and of 500 pages: the cost per page, less the cost of an import of one
// empty page, should be the same at both sizes (no step may grow with the pages made before).
void BM_HtmlFilesPerPage(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int pages = int(state.range(0));
    const QString folder = ManualFolder(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_n%1").arg(pages), pages);
    const QString empty = EmptyFolder();
    static int run = 20;
    f.BO_IMPORTING = true;
    // The quickest of a few runs: on a shared machine one slow run would be all of a small
    // import's figure.
    double fixed = 1e300, best = 1e300;
    for (int i = 0; i < 3; ++i)
        fixed = std::min(fixed, ImportFolder(f, empty, ++run, 1));
    for (auto _ : state) {
        const double ms = ImportFolder(f, folder, ++run, pages);
        if (ms < 0)
            state.SkipWithError("the import did not finish");
        best = std::min(best, ms);
    }
    f.BO_IMPORTING = false;
    state.counters["fixed_ms"] = fixed;
    state.counters["ms_per_page"] = (best - fixed) / pages;
}
BENCHMARK(BM_HtmlFilesPerPage)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_HtmlReaderAlone(benchmark::State &state)
{
    const QString folder = Folder();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    double readerMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const QString &file : files) {
            QFile f(folder + QLatin1Char('/') + file);
            f.open(QIODevice::ReadOnly);
            RVDocument doc;
            RVHtmlReader::LoadHTML(doc, f.readAll());
            benchmark::DoNotOptimize(doc.ItemCount());
        }
        readerMs += double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    const double floor = readerMs / double(state.iterations());
    state.counters["wizard_to_reader"] = floor > 0 ? g_wizardMs / floor : 0;
}
BENCHMARK(BM_HtmlReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The reader with the work each page needs beyond reading it (the import loads every page
// into the page editor and saves it): the page's round trip through an editor into a row.
// One run of the reader with each page's round trip through an editor into a row;
// milliseconds, and those of the round trips alone in `saveMs`.
double ReaderAndPageSaveMs(const QString &folder, const QStringList &files, double *saveMs = nullptr)
{
    QElapsedTimer t;
    t.start();
    qint64 save = 0;
    {
        bench::TPageRoundTrip pages(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_pages.db"));
        for (const QString &file : files) {
            QFile f(folder + QLatin1Char('/') + file);
            f.open(QIODevice::ReadOnly);
            RVDocument doc;
            RVHtmlReader::LoadHTML(doc, f.readAll());
            const qint64 before = t.nsecsElapsed();
            pages.Page(doc);
            save += t.nsecsElapsed() - before;
        }
    }
    if (saveMs)
        *saveMs = double(save) / 1e6;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_HtmlReaderAndPageSave(benchmark::State &state)
{
    const QString folder = Folder();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    double ms = 0, saveMs = 0;
    for (auto _ : state) {
        double save = 0;
        ms += ReaderAndPageSaveMs(folder, files, &save);
        saveMs += save;
    }
    const double n = double(state.iterations()), floor = ms / n;
    state.counters["floor_ms"] = floor;
    state.counters["page_save_ms"] = saveMs / n;
    state.counters["wizard_to_floor"] = floor > 0 ? g_wizardMs / floor : 0;
}
BENCHMARK(BM_HtmlReaderAndPageSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The import and its floor (reader and page saves) taken in turns, the quickest of each
// counted: on a shared machine a busy minute slows the window's work more than the floor's,
// and the benchmarks above run minutes apart. Manuals of 50 and of 500 files: the ratio
// should be the same at both.
void BM_HtmlFilesImportBesideFloor(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int pages = int(state.range(0));
    const QString folder =
        pages == kPages ? Folder() : ManualFolder(QDir::tempPath() + QStringLiteral("/qv_bench_htmlfiles_n%1").arg(pages), pages);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    static int run = 40;
    double floor = 1e300, wizard = 1e300;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        floor = std::min(floor, ReaderAndPageSaveMs(folder, files));
        const double ms = ImportFolder(f, folder, ++run, pages);
        if (ms < 0) {
            state.SkipWithError("the import did not finish");
            break;
        }
        wizard = std::min(wizard, ms);
    }
    f.BO_IMPORTING = false;
    state.counters["floor_ms"] = floor;
    state.counters["wizard_ms"] = wizard;
    state.counters["wizard_to_floor"] = wizard / floor;
}
BENCHMARK(BM_HtmlFilesImportBesideFloor)->Arg(50)->Arg(kPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv);
}
