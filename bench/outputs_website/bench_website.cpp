// The web-site compile of a 1,000-page project against writing the same output bytes (every
// file the compile left in the web folder) with plain QFile writes, measured in the same run;
// and the search of a 10,000-page site in headless Chromium: the size of "QVSearch.js" and
// the time from loading the results page to the list written for a two-term query, against a
// plain substring scan of the same record texts in the same browser.
#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "editor/qv_EditorAdaptations.h"
#include "outputs/qv_WebsiteCompile.h"
#include "platform/richtext/RVStyle.h"
#include "BenchCompile.h"
#include "BenchMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// The timing script of the source tree, named by QV_SOURCE_DIR; a build tree inside the
// source tree finds it two folders up.
QString SearchTimingScript()
{
    QString root = qEnvironmentVariable("QV_SOURCE_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    return root + QStringLiteral("/bench/outputs_website/search_timing.py");
}


const char *const kWords[] = {"install", "printer", "network", "backup", "window", "keyboard", "folder", "report",
                              "account", "search",  "setting", "update", "driver", "screen",   "export", "import"};

qv::RVDocument PageDoc(int n)
{
    auto style = std::make_shared<qv::RVStyle>();
    qv::RVTextStyle bold;
    bold.Style = qv::fsBold;
    const int b = style->TextStyles.Add(bold);
    qv::RVDocument doc(style);
    for (int p = 0; p < 6; ++p) {
        doc.AddNL(QStringLiteral("Page %1, paragraph %2: how to use the %3 with the %4, ")
                      .arg(n)
                      .arg(p)
                      .arg(QLatin1String(kWords[(n + p) % 16]), QLatin1String(kWords[(n * 7 + p) % 16])),
                  0, 0);
        doc.AddNL(QStringLiteral("step by step"), b, -1);
        doc.AddNL(QStringLiteral(", and what to do when it does not answer as it should."), 0, -1);
    }
    return doc;
}

// A project of the given number of pages under ten headings, compiled to a web site by the
// real generator.
struct Site : qv::bench::TBenchCompile {
    int pages = 0;

    static qv::bench::TBenchPages Pages(int count)
    {
        qv::InstallEditorAdaptations();
        return {.Pages = count,
                .Headings = 10,
                .Page = PageDoc,
                .Title = [](int i) { return QStringLiteral("Topic %1 about the %2").arg(i).arg(QLatin1String(kWords[i % 16])); }};
    }

    explicit Site(int count) : TBenchCompile(Pages(count)), pages(count)
    {
        host.SetProjectProperty(49, QStringLiteral("index.htm"));
        dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
        dialog->fldWebsiteHomePage->setText(QStringLiteral("index.htm"));
        for (QCheckBox *b : {dialog->xbxWebContents, dialog->xbxWebIndex, dialog->xbxWebSearch, dialog->xbxIncludeNonscrollWeb})
            b->setChecked(true);
        for (QCheckBox *b : {dialog->xbxQuickCompileWeb, dialog->xbxQuickCompile, dialog->xbxAutolinkWeb, dialog->xbxFlyoverPopups,
                             dialog->xbxAppleMAC, dialog->xbxCompileTr, dialog->xbxWebFTS})
            b->setChecked(false);
    }
    bool Compile() { return qv::CompileWebsiteOutput(*dialog); }
    QString Out() const { return ini.DirWeb; }
};

double g_compileSeconds = 0;

Site &Thousand() { return qv::bench::Shared<Site, 1000>(1000); }

void BM_CompileWebsite(benchmark::State &state)
{
    Site &s = Thousand();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!s.Compile())
            state.SkipWithError("the compile did not complete");
        g_compileSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(g_compileSeconds);
    }
    state.counters["pages_per_second"] = s.pages / g_compileSeconds;
}
BENCHMARK(BM_CompileWebsite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Every file the compile left, written again from memory with plain QFile writes.
void BM_PlainWritesOfTheSameBytes(benchmark::State &state)
{
    Site &s = Thousand();
    std::map<QString, QByteArray> files;
    qint64 bytes = 0;
    for (QDirIterator it(s.Out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files[QDir(s.Out()).relativeFilePath(path)] = f.readAll();
        bytes += files[QDir(s.Out()).relativeFilePath(path)].size();
    }
    const QString copy = s.tmp.path() + QStringLiteral("/PlainCopy");
    double seconds = 0;
    for (auto _ : state) {
        QDir(copy).removeRecursively();
        QElapsedTimer t;
        t.start();
        QDir().mkpath(copy + QStringLiteral("/Images"));
        for (const auto &[name, data] : files) {
            QFile f(copy + QLatin1Char('/') + name);
            f.open(QIODevice::WriteOnly);
            f.write(data);
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["files"] = double(files.size());
    state.counters["bytes"] = double(bytes);
    if (seconds > 0 && g_compileSeconds > 0)
        state.counters["compile_to_plain_writes"] = g_compileSeconds / seconds;
}
BENCHMARK(BM_PlainWritesOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double Median(const QJsonArray &a)
{
    std::vector<double> v;
    for (const QJsonValue &x : a)
        v.push_back(x.toDouble());
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The 10,000-page site's search in Chromium; the times are the browser's own.
void BM_SearchInChromium(benchmark::State &state)
{
    static bool compiled = false;
    Site &large = qv::bench::Shared<Site, 10000>(10000);
    if (!compiled && !(compiled = large.Compile())) {
        state.SkipWithError("the 10,000-page compile did not complete");
        return;
    }
    // Both terms stand in one page of every sixteen: 625 hits.
    const QString query = QStringLiteral("printer report");
    QJsonObject r;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {SearchTimingScript(), large.Out(), query, QStringLiteral("7")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
        r = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed().split('\n').last()).object();
        state.SetIterationTime(Median(r[QStringLiteral("load")].toArray()) / 1000.0);
    }
    const double load = Median(r[QStringLiteral("load")].toArray()), scan = Median(r[QStringLiteral("scan")].toArray()),
                 engine = Median(r[QStringLiteral("engine")].toArray());
    state.counters["search_js_bytes"] = double(QFileInfo(large.Out() + QStringLiteral("/QVSearch.js")).size());
    state.counters["results_page_ms"] = load;
    state.counters["engine_only_ms"] = engine;
    state.counters["substring_scan_ms"] = scan;
    state.counters["hits"] = r[QStringLiteral("found")].toDouble();
    state.counters["scan_hits"] = r[QStringLiteral("scanFound")].toDouble();
    if (scan > 0) {
        state.counters["results_page_to_scan"] = load / scan;
        state.counters["engine_to_scan"] = engine / scan;
    }
}
BENCHMARK(BM_SearchInChromium)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
