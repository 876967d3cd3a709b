// The WinHelp import of a 1,000-page source (two topic files, a contents file of 20 books):
// the whole wizard run in the main window (readers, contents, migration into page documents,
// the save of every page through the editor) against the RTF reader loading the same two
// topic files into documents, and against that plus the page work the import requires beyond
// it (BM_RequiredPageWork). Compare within one run. QV_BENCH_PAGES sets the pages (1,000
// when unset; a multiple of 40), for a second size; QV_BENCH_KEEP names a folder that gets a
// copy of the last imported project, to compare runs by their dump.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfReader.h"

#include <QDirIterator>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

const int kPages = qEnvironmentVariableIsSet("QV_BENCH_PAGES") ? qEnvironmentVariableIntValue("QV_BENCH_PAGES") : 1000;
constexpr int kBooks = 20;

// The imported database, and the count and bytes of the restore points its save walk wrote.
void KeepProject()
{
    const QString folder = bench::KeepOpenProject(QStringLiteral("winhelp"));
    if (folder.isEmpty())
        return;
    QFile list(QDir(folder).filePath(QStringLiteral("winhelp_restore_points.txt")));
    list.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString root = QFileInfo(dm->CurrentProjectFile()).absolutePath() + QStringLiteral("/Restore Points");
    QStringList lines;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        lines << f.dir().dirName() + QLatin1Char(' ') + f.fileName().left(2) + QLatin1Char(' ') + QString::number(f.size());
    }
    lines.sort();
    list.write(lines.join(QLatin1Char('\n')).toUtf8());
}

QByteArray Page(int i)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray p = "\\pard\\plain\\keepn\\fs28 Title of page " + n + "\\par \\pard\\plain";
    p += "{\\up #}{\\footnote\\pard\\plain{\\up #} page_" + n + "}{\\up $}{\\footnote\\pard\\plain{\\up $} Page " + n + "}";
    p += "{\\up K}{\\footnote\\pard\\plain{\\up K} key " + QByteArray::number(i % 50) + "}";
    for (int k = 0; k < 8; ++k)
        p += " Paragraph " + QByteArray::number(k) + " of page " + n + " explains a {\\b feature} in several plain words.\\par";
    return p + " \\page\r\n";
}

struct Source {
    QString folder, hpj;
    QByteArray header;
    QList<QByteArray> rtf;
};

Source &Src()
{
    static Source s;
    if (!s.hpj.isEmpty())
        return s;
    s.folder = QDir::tempPath() + QStringLiteral("/qv_bench_winhelp_src");
    QDir(s.folder).removeRecursively();
    QDir().mkpath(s.folder);
    const QByteArray header = s.header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                              "{\\stylesheet{\\s0 Normal;}}\r\n";
    QByteArray cnt = ":Base Big.hlp\r\n";
    for (int f = 0; f < 2; ++f) {
        QByteArray body = header;
        for (int i = f * kPages / 2 + 1; i <= (f + 1) * kPages / 2; ++i) {
            body += Page(i);
            if ((i - 1) % (kPages / kBooks) == 0)
                cnt += "1 Book " + QByteArray::number((i - 1) / (kPages / kBooks) + 1) + "\r\n";
            cnt += "2 Page " + QByteArray::number(i) + "=page_" + QByteArray::number(i) + "\r\n";
        }
        body += "}";
        s.rtf << body;
        QFile out(s.folder + QStringLiteral("/big%1.rtf").arg(f + 1));
        out.open(QIODevice::WriteOnly);
        out.write(body);
    }
    QFile c(s.folder + QStringLiteral("/Big.cnt"));
    c.open(QIODevice::WriteOnly);
    c.write(cnt);
    s.hpj = s.folder + QStringLiteral("/Big.hpj");
    QFile h(s.hpj);
    h.open(QIODevice::WriteOnly);
    h.write("[OPTIONS]\r\nTITLE=Big\r\n[FILES]\r\nbig1.rtf\r\nbig2.rtf\r\n");
    return s;
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_import_winhelp",
                                   [](const QString &folder) { return bench::CopyMasterProject(folder, QStringLiteral("Start")); },
                                   mrOk);
}

void BM_WinHelpImportWizard(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    Source &s = Src();
    int run = 0;
    int pages = 0;
    for (auto _ : state) {
        TfrmImportWinHelp w(ImportHost(f), &f);
        w.ChooseHpj(s.hpj);
        w.btnNextClick();
        w.NewProject->fldProjectDir->setText(QDir::tempPath() + QStringLiteral("/qv_bench_winhelp_out%1").arg(++run));
        w.btnNextClick();
        if (w.result() != mrOk)
            state.SkipWithError("the import did not finish");
        pages = dm->dsT.RecordCount();
    }
    KeepProject();
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WinHelpImportWizard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RtfReaderLoadsTheSameFiles(benchmark::State &state)
{
    Source &s = Src();
    for (auto _ : state)
        for (const QByteArray &rtf : s.rtf) {
            RVDocument doc;
            RVRtfReader::LoadRTF(doc, rtf);
            benchmark::DoNotOptimize(doc.ItemCount());
        }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfReaderLoadsTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the import must do for each page beyond reading the topic files, which the RTF reader
// alone skips: the migration makes a page document of each page's RTF (read, saved as RVF,
// zipped), and the save walk opens each page in the page editor and saves it from there
// (unzipped, loaded, saved as RVF, zipped) after a restore point of the stored text (two
// files a page, synced together at the end). The page's RTF is read whole, not as two regions.
void BM_RequiredPageWork(benchmark::State &state)
{
    Source &s = Src();
    const QString folder = QDir::tempPath() + QStringLiteral("/qv_bench_winhelp_points");
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        RichViewEdit editor;
        QStringList written;
        for (int i = 1; i <= kPages; ++i) {
            RVDocument doc;
            RVRtfReader::LoadRTF(doc, s.header + Page(i) + "}");
            const QByteArray stored = CompressStream(RVStream::SaveRVF(doc));
            written += WriteRestorePoint(RestorePointFolder(folder, RestorePointKind::Topic, i), RestorePointKind::Topic, 5,
                                         uint32_t(i), stored, QByteArray(), FileSync::Intermediate)
                           .Written;
            editor.Clear();
            editor.LoadRVF(UnCompressStream(stored));
            benchmark::DoNotOptimize(CompressStream(editor.SaveRVF()));
        }
        SyncRestorePointFiles(written);
    }
    QDir(folder).removeRecursively();
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RequiredPageWork)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Wall and processor time of the wizard over the RTF reader alone, and over the reader plus
// the page work the import requires; the wall time is noise on a shared machine.
void PrintRatios()
{
    const bench::TMeasured *wizard = bench::Measured("BM_WinHelpImportWizard");
    const bench::TMeasured *reader = bench::Measured("BM_RtfReaderLoadsTheSameFiles");
    const bench::TMeasured *required = bench::Measured("BM_RequiredPageWork");
    if (!wizard || !reader || !required)
        return;
    std::printf("wizard / RTF reader: %.1f (processor %.1f)\n", wizard->RealSeconds / reader->RealSeconds,
                wizard->CpuSeconds / reader->CpuSeconds);
    std::printf("wizard / (RTF reader + required page work): %.1f (processor %.1f)\n",
                wizard->RealSeconds / (reader->RealSeconds + required->RealSeconds),
                wizard->CpuSeconds / (reader->CpuSeconds + required->CpuSeconds));
}

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        PrintRatios();
        QDir(Src().folder).removeRecursively();
        for (int i = 1; i < 10; ++i)
            QDir(QDir::tempPath() + QStringLiteral("/qv_bench_winhelp_out%1").arg(i)).removeRecursively();
    });
}
