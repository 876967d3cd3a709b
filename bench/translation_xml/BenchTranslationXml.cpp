// The XML form of page documents against the document stream and against a plain XML pass
// over the same texts: 1,000 pages of about 5 KB of text with a table and a picture each,
// written and read back. The run ends with the ratios of BM_XmlWriteRead to BM_PlainXmlPass
// (goal: within 2x) and to BM_RvfSaveLoad.

#include "BenchMain.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVXml.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

// Each benchmark round goes over this many pages, so a time of 500 ms for a round is 0.5 ms a
// page.
constexpr int kPages = 1000;

// Returns PNG bytes encoded in memory. The generator has a fixed seed, so repeated runs get the
// same pixels and their figures can be compared.
QByteArray Picture()
{
    QImage img(48, 32, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    // Red and green are gradients that stay in a byte without the mask cutting them: x ends at 47
    // (47 * 5 = 235) and y at 31 (31 * 7 = 217). Blue is noise from 0 to 39, which a PNG packs
    // less well than a pure gradient.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 5) & 0xFF, (y * 7) & 0xFF, int(rng.bounded(40))));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return bytes;
}

// The pages, made by the first benchmark before its timing starts (their pictures go before
// the application object).
struct TPages {
    std::vector<RVDocument> pages;
    TPages();
};

// The benchmarks call this before their state loop, which keeps the making of the pages out of the
// measured time.
const std::vector<RVDocument> &Pages() { return qv::bench::Shared<TPages>().pages; }

TPages::TPages()
{
    // The picture is encoded once and the same bytes go into each page.
    const QByteArray png = Picture();
    // One style sheet is shared by the pages and their tables.
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    for (int p = 0; p < kPages; ++p) {
        RVDocument doc(style);
        for (int para = 0; para < 45; ++para) {
            doc.AddNL(QStringLiteral("Paragraph %1 of page %2: the quick brown fox jumps over the lazy dog, ")
                          .arg(para).arg(p),
                      0, 0);
            doc.AddNL(QStringLiteral("with a link"), 4, -1);
            // The tag goes to the last item, so this has to follow the adding of the link
            // directly; an item added in between would get the jump instead.
            doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("jump:Topic%1").arg(para);
        }
        // The cells are filled while the table is still held here: AddTable takes it over and
        // leaves this pointer empty.
        auto table = std::make_unique<RVTable>(3, 3, style);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->Cell(r, c)->Doc.AddNL(QStringLiteral("cell %1,%2").arg(r).arg(c), 0, 0);
        doc.AddTable(std::move(table), 0);
        doc.AddPicture(QStringLiteral("pic.png"), RVPicture::FromData(png, "png"), 0);
        pages.push_back(std::move(doc));
    }
}

// The texts of a document, cells included, in order.
void Texts(const RVDocument &doc, QStringList &out)
{
    // Appends to out and does not clear it, which lets the recursion into cells add to the same
    // list. The cell texts of a page come after its paragraphs and links, because the table was
    // added after them.
    for (const RVItem &item : doc.Items()) {
        if (item.IsText())
            out << item.Text;
        // Cells are taken row by row, and a position for which Cell gives null is passed over. A
        // table inside a cell is reached by the same call.
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        Texts(cell->Doc, out);
    }
}

void BM_XmlWriteRead(benchmark::State &state)
{
    const auto &pages = Pages();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Reset in each round, so the counter shows the size of one pass over the pages and not
        // the sum of three.
        bytes = 0;
        for (const RVDocument &doc : pages) {
            const QByteArray xml = RVXml::WriteXml(doc);
            bytes += xml.size();
            // A new document for each page: making and destroying it is part of the measured time,
            // here as in BM_RvfSaveLoad.
            RVDocument back;
            RVXml::ReadXml(xml, back);
            // Using the count keeps the compiler from dropping the read as work without a result.
            benchmark::DoNotOptimize(back.ItemCount());
        }
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

// The two halves of the XML pass, to see where the time goes.
void BM_XmlWriteOnly(benchmark::State &state)
{
    const auto &pages = Pages();
    for (auto _ : state)
        for (const RVDocument &doc : pages)
            benchmark::DoNotOptimize(RVXml::WriteXml(doc).size());
}

void BM_XmlReadOnly(benchmark::State &state)
{
    // The XML of all pages is made and held in memory before the loop, so the rounds measure
    // reading alone.
    std::vector<QByteArray> files;
    for (const RVDocument &doc : Pages())
        files.push_back(RVXml::WriteXml(doc));
    for (auto _ : state)
        for (const QByteArray &xml : files) {
            RVDocument back;
            RVXml::ReadXml(xml, back);
            benchmark::DoNotOptimize(back.ItemCount());
        }
}

void BM_RvfSaveLoad(benchmark::State &state)
{
    const auto &pages = Pages();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const RVDocument &doc : pages) {
            // The same round as in BM_XmlWriteRead with RVStream in place of RVXml, so their ratio
            // compares the two formats.
            const QByteArray rvf = RVStream::SaveRVF(doc);
            bytes += rvf.size();
            RVDocument back;
            RVStream::LoadRVF(rvf, back);
            benchmark::DoNotOptimize(back.ItemCount());
        }
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_PlainXmlPass(benchmark::State &state)
{
    const auto &pages = Pages();
    // The texts are collected before the timing; the plain pass then handles strings alone, with
    // no tables, pictures or styles.
    std::vector<QStringList> texts(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        Texts(pages[i], texts[i]);
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QStringList &t : texts) {
            QByteArray xml;
            QXmlStreamWriter w(&xml);
            w.writeStartDocument();
            w.writeStartElement(QStringLiteral("document"));
            for (const QString &s : t)
                w.writeTextElement(QStringLiteral("text"), s);
            w.writeEndElement();
            w.writeEndDocument();
            bytes += xml.size();
            QXmlStreamReader r(xml);
            QStringList back;
            // The reader also reports the start and end of elements, which are passed over. atEnd
            // turns true on a parse error too, so the loop ends on bad input as well.
            while (!r.atEnd())
                if (r.readNext() == QXmlStreamReader::Characters)
                    back << r.text().toString();
            benchmark::DoNotOptimize(back.size());
        }
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

// The figures as usual, then the ratios the goal is about.
void PrintRatios()
{
    auto ratio = [](const char *a, const char *b) {
        // A ratio that is not above zero prints no line.
        if (const double r = qv::bench::RealTimeRatio(a, b); r > 0)
            std::printf("%-16s / %-16s = %.2f\n", a, b, r);
    };
    // The names are matched as text, so they have to change together with the benchmark functions.
    ratio("BM_XmlWriteRead", "BM_PlainXmlPass");
    ratio("BM_XmlWriteRead", "BM_RvfSaveLoad");
}

} // namespace

// A fixed count of three rounds, instead of letting the library repeat until its time is filled.
BENCHMARK(BM_XmlWriteRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RvfSaveLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainXmlPass)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv, PrintRatios); }
