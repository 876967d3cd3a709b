// The HTML Help import of a 1,000-page compiled file made by chmcmd: the whole wizard run in
// the main window (unpacking, contents, pictures, the page walk with both regions, links and
// saves) against unpacking the same file with the extractor plus reading its pages with the
// HTML reader alone, and against chmlib's extract_chmLib plus the HTML reader. Compare within
// one run. The cost per kilobyte of page is measured for compiled files of 3 KB pages (100)
// and of 300 KB pages (2): it should be the same at both sizes.

#include "../support/BenchMainWindow.h"
#include "BenchPageRoundTrip.h"
#include "data/qv_dm.h"
#include "import/qv_ChmExtract.h"
#include "import/qv_ImportHtmlHelp.h"
#include "platform/chm/Chm.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlReader.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kPages = 1000;

// Pages of about `kb` kilobytes: paragraphs with bold text and a link to the next page, a
// table now and then, an anchor per hundred paragraphs; compiled by chmcmd.
QString SizedChm(int kb, int pages)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_chm_sized%1").arg(kb);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray hhc = "<HTML><HEAD></HEAD><BODY>\n<UL>\n", files;
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i), next = QByteArray::number(i % pages + 1);
        QByteArray body = "<html><body><h1>Sized page " + n + "</h1>";
        for (int k = 0; body.size() < kb * 1024; ++k) {
            if (k % 100 == 0)
                body += "<a name=\"s" + QByteArray::number(k) + "\"></a>";
            if (k % 40 == 39)
                body += "<table><tr><td>cell <a href=\"s" + next + ".htm\">next</a></td><td>two</td></tr></table>";
            body += "<p>Paragraph " + QByteArray::number(k) + " tells of a <b>feature</b>; see <a href=\"s" + next +
                    ".htm#s0\">the next page</a>.</p>";
        }
        QFile f(folder + QStringLiteral("/s%1.htm").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(body + "</body></html>");
        hhc += "<LI> <OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"Sized " + n +
               "\">\n  <param name=\"Local\" value=\"s" + n + ".htm\">\n  </OBJECT>\n";
        files += "s" + n + ".htm\n";
    }
    QFile c(folder + QStringLiteral("/toc.hhc"));
    c.open(QIODevice::WriteOnly);
    c.write(hhc + "</UL>\n</BODY></HTML>\n");
    QFile h(folder + QStringLiteral("/Sized.hhp"));
    h.open(QIODevice::WriteOnly);
    h.write("[OPTIONS]\nCompiled file=Sized.chm\nContents file=toc.hhc\nDefault topic=s1.htm\nTitle=Sized\n[FILES]\n" + files);
    h.close();
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("chmcmd"), {QStringLiteral("Sized.hhp")});
    p.waitForFinished(600000);
    return folder + QStringLiteral("/Sized.chm");
}

// A compiled file of `pages` reference pages as a Pascal library's reference is written: a
// heading and one table of 40 members, each row a link to another page, its kind and a line
// of description (about 6 KB a page); compiled by chmcmd.
QString ReferenceChm(int pages)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_chm_ref%1").arg(pages);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray hhc = "<HTML><HEAD></HEAD><BODY>\n<UL>\n", files;
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray body = "<html><head><title>TClass" + n + "</title></head><body><h1>TClass" + n +
                          "</h1><table class=\"remark\"><tr><th>Member</th><th>Kind</th><th>Description</th></tr>";
        for (int k = 0; k < 40; ++k) {
            const QByteArray to = QByteArray::number((i + k) % pages + 1);
            body += "<tr><td><a href=\"r" + to + ".htm\">TClass" + to + ".Member" + QByteArray::number(k) +
                    "</a></td><td>procedure</td><td>Sets the member's value and notifies the owner.</td></tr>";
        }
        QFile f(folder + QStringLiteral("/r%1.htm").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(body + "</table></body></html>");
        hhc += "<LI> <OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"TClass" + n +
               "\">\n  <param name=\"Local\" value=\"r" + n + ".htm\">\n  </OBJECT>\n";
        files += "r" + n + ".htm\n";
    }
    QFile c(folder + QStringLiteral("/toc.hhc"));
    c.open(QIODevice::WriteOnly);
    c.write(hhc + "</UL>\n</BODY></HTML>\n");
    QFile h(folder + QStringLiteral("/Ref.hhp"));
    h.open(QIODevice::WriteOnly);
    h.write("[OPTIONS]\nCompiled file=Ref.chm\nContents file=toc.hhc\nDefault topic=r1.htm\nTitle=Ref\n[FILES]\n" + files);
    h.close();
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("chmcmd"), {QStringLiteral("Ref.hhp")});
    p.waitForFinished(600000);
    return folder + QStringLiteral("/Ref.chm");
}

// A compiled file of `pages` pages like those of a small manual (1,000 unless told).
QString Chm(int pages = kPages)
{
    static QMap<int, QString> made;
    if (made.contains(pages))
        return made[pages];
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_chm_src") +
                           (pages == kPages ? QString() : QString::number(pages));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray hhc = "<HTML><HEAD></HEAD><BODY>\n<UL>\n", files;
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QFile f(folder + QStringLiteral("/p%1.htm").arg(i));
        f.open(QIODevice::WriteOnly);
        QByteArray body = "<html><body><h1>Page " + n + "</h1>";
        for (int k = 0; k < 8; ++k)
            body += "<p>Paragraph " + QByteArray::number(k) + " of page " + n + " explains a <b>feature</b>; see <a href=\"p" +
                    QByteArray::number(i % pages + 1) + ".htm\">the next page</a>.</p>";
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
    return made[pages] = folder + QStringLiteral("/Big.chm");
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_import_htmlhelp_wizard",
                                   [](const QString &folder) {
                                       // QV_BENCH_START names the project the window opens with.
                                       if (qEnvironmentVariableIsSet("QV_BENCH_START"))
                                           return bench::CopyProjectTo(qEnvironmentVariable("QV_BENCH_START"),
                                                                       folder + QStringLiteral("/Start.mdb"));
                                       return bench::CopyMasterProject(folder, QStringLiteral("Start"));
                                   },
                                   mrOk);
}

double g_wizardMs = 0; // the last run of the 1,000-page import, for the ratios below
int g_run = 0;


// One wizard run on a compiled file into a new project; its time in milliseconds, -1 when it
// did not finish.
double ImportChm(TfrmMain &f, const QString &chm)
{
    QElapsedTimer t;
    t.start();
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(chm);
    w.btnNextClick();
    w.NewProject->fldProjectDir->setText(bench::BenchRunFolder(QString::number(++g_run)));
    w.btnNextClick();
    return w.result() == mrOk ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// The first import of the process against the ones after it, of the same 1,000-page file
// into new projects: what the first does that the later ones do not is counted here (it
// runs before the other imports of the program).
void BM_HtmlHelpImportFirstAndLater(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    // QV_BENCH_CHM names another compiled file (the program's own HTML Help output, say).
    const QString chm = qEnvironmentVariableIsSet("QV_BENCH_CHM") ? qEnvironmentVariable("QV_BENCH_CHM") : Chm(int(state.range(0)));
    std::vector<double> ms;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            ms.push_back(ImportChm(f, chm));
            if (ms.back() < 0) {
                state.SkipWithError("the import did not finish");
                break;
            }
        }
    }
    f.BO_IMPORTING = false;
    if (ms.size() == 3) {
        const double later = std::min(ms[1], ms[2]);
        state.counters["first_ms"] = ms[0];
        state.counters["later_ms"] = later;
        state.counters["first_to_later"] = later > 0 ? ms[0] / later : 0;
        std::printf("HTML Help import of %d pages: first %.0f ms, later %.0f and %.0f ms, first / later %.2f\n",
                    int(state.range(0)), ms[0], ms[1], ms[2], later > 0 ? ms[0] / later : 0);
    }
}
BENCHMARK(BM_HtmlHelpImportFirstAndLater)->Arg(kPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_HtmlHelpImportWizard(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const QString chm = Chm();
    int pages = 0;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfrmImportHtmlHelp w(ImportHost(f), &f);
        w.ChooseChm(chm);
        w.btnNextClick();
        w.NewProject->fldProjectDir->setText(bench::BenchRunFolder(QString::number(++g_run)));
        w.btnNextClick();
        if (w.result() != mrOk) {
            state.SkipWithError("the import did not finish");
            break;
        }
        pages = dm->dsT.RecordCount();
        g_wizardMs = double(t.nsecsElapsed()) / 1e6;
    }
    f.BO_IMPORTING = false;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HtmlHelpImportWizard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Compiled files of 3 KB pages (100) and of 300 KB pages (2): the import's cost per kilobyte
// of page, less the cost of a one-page file (the unpacking, the new project, the trees).
void BM_HtmlHelpPerKilobyte(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int kb = int(state.range(0)), pages = kb >= 100 ? 2 : 100;
    const QString chm = SizedChm(kb, pages);
    static const QString one = SizedChm(0, 1);
    f.BO_IMPORTING = true;
    const double fixed = ImportChm(f, one);
    double total = 0;
    for (auto _ : state) {
        const double ms = ImportChm(f, chm);
        if (ms < 0)
            state.SkipWithError("the import did not finish");
        total += ms;
    }
    f.BO_IMPORTING = false;
    qint64 bytes = 0;
    for (int i = 1; i <= pages; ++i)
        bytes += QFileInfo(QFileInfo(chm).absolutePath() + QStringLiteral("/s%1.htm").arg(i)).size();
    const double kbs = double(bytes) / 1024.0, n = double(state.iterations());
    state.counters["KB"] = kbs;
    state.counters["fixed_ms"] = fixed;
    state.counters["ms_per_page"] = (total / n - fixed) / pages;
    state.counters["ms_per_KB"] = (total / n - fixed) / kbs;
}
BENCHMARK(BM_HtmlHelpPerKilobyte)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A line of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), 0 where there is none.
double StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > int(qstrlen(key)) && line[int(qstrlen(key))] == ':')
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the process's peak resident size again from its present size, so that the peak
// read after an import is that import's own.
void ResetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Reference files of 100 and of 2,000 pages, a table of links on each: the cost per page
// should be the same at both sizes, so that a 20,000-page reference imports in minutes. The
// peak resident size of the import over the size before it, per page, should be the same
// at both sizes too (what the import keeps of each page until it ends).
void BM_HtmlHelpReferencePages(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int pages = int(state.range(0));
    // QV_BENCH_REF_CHM names other compiled files, "%1" standing for the number of pages.
    const QString chm = qEnvironmentVariableIsSet("QV_BENCH_REF_CHM") ? qEnvironmentVariable("QV_BENCH_REF_CHM").arg(pages)
                                                                       : ReferenceChm(pages);
    static const QString one = ReferenceChm(1);
    f.BO_IMPORTING = true;
    const double fixed = ImportChm(f, one);
    double best = 1e300, growKb = 0;
    for (auto _ : state) {
        const double before = StatusKb("VmRSS");
        ResetPeakRss();
        const double ms = ImportChm(f, chm);
        growKb = std::max(growKb, StatusKb("VmHWM") - before);
        if (ms < 0)
            state.SkipWithError("the import did not finish");
        best = std::min(best, ms);
    }
    f.BO_IMPORTING = false;
    state.counters["fixed_ms"] = fixed;
    state.counters["ms_per_page"] = (best - fixed) / pages;
    state.counters["s_for_20000_pages"] = (best - fixed) / pages * 20000 / 1000;
    state.counters["peak_growth_MB"] = growKb / 1024;
    state.counters["peak_KB_per_page"] = growKb / pages;
}
BENCHMARK(BM_HtmlHelpReferencePages)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The file of `pages` pages with its header repaired, as chmlib's reader needs it.
QString RepairedChm(int pages = kPages)
{
    const QString repaired = QDir::tempPath() + QStringLiteral("/qv_bench_chm_repaired") +
                             (pages == kPages ? QString() : QString::number(pages)) + QStringLiteral(".chm");
    QFile::remove(repaired);
    QFile::copy(Chm(pages), repaired);
    RepairChmHeader(repaired);
    return repaired;
}

// chmlib's extract_chmLib on the repaired file into the folder; the pages it wrote.
QStringList ExtractWithChmLib(const QString &repaired, const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("extract_chmLib"), {repaired, out});
    p.waitForFinished(600000);
    QStringList pages;
    for (const QString &name : QDir(out).entryList({QStringLiteral("*.htm")}, QDir::Files))
        pages << out + QLatin1Char('/') + name;
    return pages;
}

// One run of the floor: extract_chmLib on the repaired file and the HTML reader on each page
// it wrote; milliseconds.
double ChmLibAndReaderMs(const QString &repaired)
{
    const QString out = QDir::tempPath() + QStringLiteral("/qv_bench_chm_chmlib");
    QDir(out).removeRecursively();
    QElapsedTimer t;
    t.start();
    for (const QString &page : ExtractWithChmLib(repaired, out)) {
        QFile in(page);
        in.open(QIODevice::ReadOnly);
        RVDocument doc;
        RVHtmlReader::LoadHTML(doc, in.readAll());
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The floor of the 1,000-page import: chmlib's extract_chmLib on the file (its header repaired
// as every reader needs it) and the HTML reader on each page it wrote.
void BM_ExtractChmLibAndHtmlReader(benchmark::State &state)
{
    const QString repaired = RepairedChm();
    double ms = 0;
    for (auto _ : state)
        ms += ChmLibAndReaderMs(repaired);
    const double floor = ms / double(state.iterations());
    state.counters["floor_ms"] = floor;
    state.counters["wizard_ms"] = g_wizardMs;
    state.counters["wizard_to_floor"] = floor > 0 ? g_wizardMs / floor : 0;
}
BENCHMARK(BM_ExtractChmLibAndHtmlReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The import and its floor taken in turns, the quickest of each counted: on a shared machine
// a busy minute slows the window's work more than the floor's, and the two benchmarks above
// run minutes apart. Files of 100 and of 1,000 pages: the ratio should be the same at both.
void BM_HtmlHelpImportBesideFloor(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    const int pages = int(state.range(0));
    const QString chm = Chm(pages), repaired = RepairedChm(pages);
    double floor = 1e300, wizard = 1e300;
    f.BO_IMPORTING = true;
    for (auto _ : state) {
        floor = std::min(floor, ChmLibAndReaderMs(repaired));
        const double ms = ImportChm(f, chm);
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
BENCHMARK(BM_HtmlHelpImportBesideFloor)->Arg(100)->Arg(kPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

// The floor with the work each page needs beyond reading it (the import loads every page
// into the page editor and saves it, which the reader alone leaves out): chmlib's
// extract_chmLib, the HTML reader, and the page's round trip through an editor into a row.
void BM_ExtractChmLibHtmlReaderAndPageSave(benchmark::State &state)
{
    const QString repaired = RepairedChm();
    const QString out = QDir::tempPath() + QStringLiteral("/qv_bench_chm_chmlib");
    double ms = 0, saveMs = 0;
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QElapsedTimer t;
        t.start();
        const QStringList written = ExtractWithChmLib(repaired, out);
        qint64 save = 0;
        {
            bench::TPageRoundTrip pages(QDir::tempPath() + QStringLiteral("/qv_bench_chm_pages.db"));
            for (const QString &page : written) {
                QFile in(page);
                in.open(QIODevice::ReadOnly);
                RVDocument doc;
                RVHtmlReader::LoadHTML(doc, in.readAll());
                const qint64 before = t.nsecsElapsed();
                pages.Page(doc);
                save += t.nsecsElapsed() - before;
            }
        }
        ms += double(t.nsecsElapsed()) / 1e6;
        saveMs += double(save) / 1e6;
    }
    const double n = double(state.iterations()), floor = ms / n;
    state.counters["floor_ms"] = floor;
    state.counters["page_save_ms"] = saveMs / n;
    state.counters["wizard_ms"] = g_wizardMs;
    state.counters["wizard_to_floor"] = floor > 0 ? g_wizardMs / floor : 0;
}
BENCHMARK(BM_ExtractChmLibHtmlReaderAndPageSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv);
}
