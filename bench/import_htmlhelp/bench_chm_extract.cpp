// Unpacking a 1,000-page compiled help file (made by chmcmd) through the extractor, against
// chmlib's own extract_chmLib of the same repaired file, side by side in each iteration.
#include "import/qv_ChmExtract.h"
#include "platform/chm/Chm.h"
#include "../support/BenchMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Writes numbered HTML pages and a project file into a temporary folder, has chmcmd compile them,
// and keeps the result beside a copy with a repaired header. The benchmark gives the first to the
// extractor and the second to extract_chmLib. The folder belongs to tmp, so both files last only
// as long as the fixture.
struct Fixture {
    QTemporaryDir tmp;
    QString chm, repaired;
    Fixture()
    {
        const QString folder = tmp.path() + QStringLiteral("/src");
        QDir().mkpath(folder);
        QString list;
        for (int i = 1; i <= 1000; ++i) {
            // Padded to four digits, so page 7 is Page0007.htm; the project's default topic relies
            // on this form.
            const QString name = QStringLiteral("Page%1.htm").arg(i, 4, 10, QLatin1Char('0'));
            QFile f(folder + QLatin1Char('/') + name);
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("<html><body><h1>Page %1</h1><p>%2</p></body></html>")
                        .arg(i)
                        .arg(QString(200 + i % 300, QLatin1Char('x')))
                        .toUtf8());
            list += name + QLatin1Char('\n');
        }
        QFile hhp(folder + QStringLiteral("/big.hhp"));
        hhp.open(QIODevice::WriteOnly);
        hhp.write(("[OPTIONS]\nCompiled file=big.chm\nDefault topic=Page0001.htm\nTitle=Big\n\n[FILES]\n" + list).toUtf8());
        // Flushes the buffered text to disk before chmcmd, a separate process, reads it.
        hhp.close();
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("chmcmd"), {QStringLiteral("big.hhp")});
        p.waitForFinished(300000);
        chm = folder + QStringLiteral("/big.chm");
        repaired = tmp.path() + QStringLiteral("/repaired.chm");
        // The repair works on a copy, so the extractor is timed on the file as chmcmd wrote it.
        QFile::copy(chm, repaired);
        qv::RepairChmHeader(repaired);
    }
};

Fixture &Data()
{
    // Built on the first call, which comes before the timing loop.
    static Fixture f;
    return f;
}

void BM_ExtractThousandPages(benchmark::State &state)
{
    Fixture &f = Data();
    if (!QFile::exists(f.chm)) {
        state.SkipWithError("chmcmd (fp-utils) made no file");
        return;
    }
    double ours = 0, theirs = 0;
    int n = 0, files = 0;
    for (auto _ : state) {
        // A new folder each iteration; its removal falls outside both stopwatch readings.
        QTemporaryDir out;
        QElapsedTimer t;
        t.start();
        qv::TChmExtractor x;
        x.Load(f.chm);
        files = int(x.Extract(out.path() + QStringLiteral("/ours")).size());
        ours += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // This reading includes starting the process.
        QProcess p;
        p.start(QStringLiteral("extract_chmLib"), {f.repaired, out.path() + QStringLiteral("/theirs")});
        p.waitForFinished(300000);
        theirs += double(t.nsecsElapsed()) / 1e6;
        ++n;
    }
    state.counters["ours_ms"] = ours / n;
    state.counters["extract_chmLib_ms"] = theirs / n;
    // Below 1 the extractor was quicker: 30 ms against 60 ms gives 0.5.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["files"] = files;
}
BENCHMARK(BM_ExtractThousandPages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
