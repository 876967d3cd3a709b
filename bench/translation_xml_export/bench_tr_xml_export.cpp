// The translation XML set of a 10,000-topic translation through the set's writers (the page
// files from the stored zipped regions, converted as the set converts them, and the contents
// file), against, in the same run, a plain QXmlStreamWriter pass writing the same texts (the
// titles and every text item of every page) into as many files. Goal: BM_XmlSetWriters within
// 3x of BM_PlainWriterPass (each into a new folder per round; BM_XmlSetWritersOverTheLastSet
// writes over the set of the round before). Times and pages/s are wall-clock (the set works on
// several threads); the ratios are printed at the end.

#include "BenchMain.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

constexpr int kTopics = 10000;

struct Page {
    QString context, title;
    QByteArray nonscroll, scroll; // zipped RVF, as the translation table holds them
    QStringList texts;
};

// The pages, made by the first benchmark before its timing starts.
struct TPages {
    std::vector<Page> pages;
    TPages();
};

const std::vector<Page> &Pages() { return qv::bench::Shared<TPages>().pages; }

TPages::TPages()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    for (int i = 0; i < kTopics; ++i) {
        Page p;
        p.context = QStringLiteral("topic_%1").arg(i);
        p.title = QStringLiteral("Seite %1").arg(i);
        RVDocument head(style), body(style);
        head.AddNL(p.title, 0, 0);
        for (int k = 0; k < 12; ++k) {
            const QString t = QStringLiteral("Absatz %1 der Seite %2 mit genug Wörtern für eine Zeile oder zwei.").arg(k).arg(i);
            body.AddNL(t, 0, 0);
            p.texts << t;
        }
        p.nonscroll = CompressStream(RVStream::SaveRVF(head));
        p.scroll = CompressStream(RVStream::SaveRVF(body));
        pages.push_back(std::move(p));
    }
}

// Each round writes a set into a folder of its own (made while the clock is stopped), as
// an export into a new folder does; with again, every round writes over the set before it,
// where each replaced file that is already on the disk costs its blocks being freed.
QString RoundFolder(benchmark::State &state, const QTemporaryDir &dir, int &round, bool again)
{
    state.PauseTiming();
    const QString folder = dir.path() + QStringLiteral("/set%1").arg(again ? 0 : round++);
    QDir().mkpath(folder);
    state.ResumeTiming();
    return folder;
}

void XmlSetWriters(benchmark::State &state, bool again)
{
    const auto &pages = Pages();
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        const QString folder = RoundFolder(state, dir, round, again);
        // As the set export writes: every file synced once, then put in place.
        TTrXmlFileBatch batch;
        std::vector<TTrXmlEntry> contents;
        // The page files a batch of 128 at a time, as the set export hands them over.
        std::vector<TTrXmlPageOut> out;
        for (const Page &p : pages) {
            out.push_back({folder + QStringLiteral("/[Topic] ") + p.context + QStringLiteral(".xml"), false, p.title, p.title,
                           p.nonscroll, p.scroll});
            if (out.size() == 128) {
                WriteTrPagesXml(QStringLiteral("Bench"), QStringLiteral("French"), out);
                out.clear();
            }
            contents.push_back({p.context, p.title, QStringLiteral("1.0")});
        }
        WriteTrPagesXml(QStringLiteral("Bench"), QStringLiteral("French"), out);
        WriteTrEntriesXml(folder + QStringLiteral("/contents.xml"), QStringLiteral("Bench"), QStringLiteral("French"),
                          QStringLiteral("contentsentry"), contents);
        batch.Commit();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_XmlSetWriters(benchmark::State &state) { XmlSetWriters(state, false); }
void BM_XmlSetWritersOverTheLastSet(benchmark::State &state) { XmlSetWriters(state, true); }

void BM_PlainWriterPass(benchmark::State &state)
{
    const auto &pages = Pages();
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        const QString folder = RoundFolder(state, dir, round, false);
        for (const Page &p : pages) {
            QFile f(folder + QStringLiteral("/[Topic] ") + p.context + QStringLiteral(".xml"));
            f.open(QIODevice::WriteOnly);
            QXmlStreamWriter w(&f);
            w.writeStartDocument();
            w.writeStartElement(QStringLiteral("topic"));
            w.writeTextElement(QStringLiteral("title"), p.title);
            for (const QString &t : p.texts)
                w.writeTextElement(QStringLiteral("text"), t);
            w.writeEndElement();
            w.writeEndDocument();
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_XmlSetWriters)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_XmlSetWritersOverTheLastSet)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainWriterPass)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void PrintRatios()
{
    for (const char *set : {"BM_XmlSetWriters", "BM_XmlSetWritersOverTheLastSet"})
        if (const double r = qv::bench::RealTimeRatio(set, "BM_PlainWriterPass"); r > 0)
            std::printf("%s / BM_PlainWriterPass: %.2fx (goal for BM_XmlSetWriters: 3x at most)\n", set, r);
}

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv, PrintRatios); }
