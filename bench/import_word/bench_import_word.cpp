// The Office import of a 200-page Word document: reading it (the conversion included) and
// Finish writing the pages into the open project, against the conversion of the same file
// to RTF alone. Compare within one run; without LibreOffice both are skipped.

#include "../support/BenchMainWindow.h"
#include "data/qv_dm.h"
#include "import/qv_ImportWord.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/richtext/formats/RVOfficeConverter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Process.h"

#include <QTemporaryDir>

#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int kPages = 200;

// A folder of this run's own: two runs at once must not empty each other's document.
QString Folder()
{
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv_bench_import_word-XXXXXX"));
    return dir.path();
}

// The document, written once as RTF and converted to .docx by LibreOffice.
QString Docx()
{
    static QString docx;
    if (!docx.isEmpty() || RVOfficeConverter::Program().isEmpty())
        return docx;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int i = 1; i <= kPages; ++i) {
        rtf += "{\\b Page " + QByteArray::number(i) + "}\\par\n";
        for (int k = 0; k < 6; ++k)
            rtf += "Paragraph " + QByteArray::number(k) + " of page " + QByteArray::number(i) +
                   " explains a {\\i feature} in several plain words.\\par\n";
        if (i < kPages)
            rtf += "\\page\n";
    }
    rtf += "}";
    const QString rtfFile = Folder() + QStringLiteral("/big.rtf");
    QString error;
    if (!WriteFileBytes(rtfFile, rtf, &error))
        qFatal("bench_import_word: %s", qPrintable(error));
    QTemporaryDir profile;
    RunAndWait(RVOfficeConverter::Program(),
               {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                QStringLiteral("--outdir"), Folder(), rtfFile},
               QString(), 300000);
    if (QFile::exists(Folder() + QStringLiteral("/big.docx")))
        docx = Folder() + QStringLiteral("/big.docx");
    return docx;
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_import_word",
                                   [](const QString &folder) { return bench::CopyMasterProject(folder, QStringLiteral("Start")); },
                                   mrOk);
}

void BM_ImportWordDocument(benchmark::State &state)
{
    Shared();
    const QString docx = Docx();
    if (docx.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        auto form = CreateCommandForm(QStringLiteral("TfrmImportWord"), Shared().frm.get());
        auto *w = dynamic_cast<TfrmImportWord *>(form.get());
        if (!w || !w->ReadDocument(docx)) {
            state.SkipWithError("the document was not read");
            return;
        }
        w->ShowStep(2);
        w->btnNextClick();
        pages = w->PagesWritten();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ImportWordDocument)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ConversionAlone(benchmark::State &state)
{
    const QString docx = Docx();
    if (docx.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RVOfficeConverter::ConvertToRtf(docx).size());
}
BENCHMARK(BM_ConversionAlone)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        QDir(Folder()).removeRecursively();
    });
}
