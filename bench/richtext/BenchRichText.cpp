// Document stream and editor load of a 50-page document (about 1 MB of text, 200 text
// styles, 100 pictures), against QTextDocument::setHtml of the same text.

#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// One text is kept in three forms, and each benchmark starts from the form it needs: the document
// for saving, the stream for loading, the HTML for Qt's own parser. Data() builds them side by
// side in one loop, so they carry the same words, sizes and colours. The stream benchmarks call
// RVStream directly, while the editor ones go through a RichViewEdit and so include its own
// document.
struct Fixture {
    RVDocument doc;
    QByteArray stream;
    QString html;
};

const Fixture &Data()
{
    // Built on the first call and kept for the whole run. Each benchmark calls Data() ahead of its
    // loop, so building is never timed.
    static Fixture f = [] {
        Fixture fx;
        // The sheet's own styles keep the first numbers and the loop fills up to 200, which makes
        // every style number from 0 to 199 valid below.
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        while (style->TextStyles.Count() < 200) {
            RVTextStyle s;
            const int n = style->TextStyles.Count();
            s.Size = 8 + n % 12;
            // The unsigned product may wrap; the mask keeps 24 bits. As the multiplier is odd, no
            // two of these style numbers get the same colour.
            s.Color = (n * 2654435761u) & 0xFFFFFF;
            // Of four styles in a row one is bold, one italic and two plain: 8 is bold, 9 italic,
            // 10 and 11 neither.
            s.Style = n % 4 == 0 ? fsBold : (n % 4 == 1 ? fsItalic : 0);
            style->TextStyles.Add(s);
        }
        fx.doc = RVDocument(style);
        QImage img(48, 32, QImage::Format_RGB32);
        img.fill(qRgb(20, 120, 200));
        // The picture is encoded once in memory, and each picture item is made from these same
        // bytes under its own name.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "png");
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the help author writes ");
        QString html = QStringLiteral("<html><body>");
        qint64 chars = 0;
        int para = 0, pictures = 0;
        // Checked between paragraphs only, so the last paragraph is always complete and the total
        // may pass the million slightly.
        while (chars < 1000000) {
            for (int k = 0; k < 6; ++k) {
                // Neighbouring runs always differ in style: paragraph 0 uses 0, 13, 26, 39, 52 and
                // 65, paragraph 1 starts at 7.
                const int styleNo = (para * 7 + k * 13) % 200;
                // The start is cut by 5 characters per step and the tail grows by 7, so the runs
                // go from 83 characters (k = 0) to 93 (k = 5), or 528 for a paragraph.
                const QString text = words.mid(k * 5) + words.left(k * 7 + 10);
                // Only the first run names a paragraph style and so opens a paragraph; -1
                // continues the current one.
                fx.doc.AddNL(text, styleNo, k == 0 ? para % 8 : -1);
                // The HTML opens its paragraph at the same run. The colour is padded with zeros to
                // six hex digits, since a shorter number would not be the same colour in CSS.
                html += QStringLiteral("%1<span style=\"font-size:%2pt;color:#%3\">%4</span>")
                            .arg(k == 0 ? QStringLiteral("<p>") : QString())
                            .arg(style->TextStyles[styleNo].Size)
                            .arg(style->TextStyles[styleNo].Color, 6, 16, QLatin1Char('0'))
                            .arg(text.toHtmlEscaped());
                chars += text.size();
            }
            // Every twentieth paragraph, beginning with the first, ends in a picture, up to 100 of
            // them.
            if (para % 20 == 0 && pictures < 100) {
                fx.doc.AddPicture(QStringLiteral("p%1.png").arg(pictures++), RVPicture::FromData(png, "png"), -1);
                html += QStringLiteral("<img width=48 height=32 src=\"p.png\">");
            }
            html += QStringLiteral("</p>");
            ++para;
        }
        html += QStringLiteral("</body></html>");
        fx.html = html;
        // Saved last, from the finished document, so the load benchmarks read just what
        // BM_StreamSave writes.
        fx.stream = RVStream::SaveRVF(fx.doc);
        return fx;
    }();
    return f;
}

void BM_StreamSave(benchmark::State &state)
{
    const Fixture &f = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(RVStream::SaveRVF(f.doc));
    state.counters["bytes"] = double(f.stream.size());
}

void BM_StreamLoad(benchmark::State &state)
{
    const Fixture &f = Data();
    for (auto _ : state) {
        // A new document for each pass, so loading never adds to earlier content; its destruction
        // is timed as well.
        RVDocument d;
        RVStream::LoadRVF(f.stream, d);
        benchmark::DoNotOptimize(d.ItemCount());
    }
    state.counters["items"] = double(f.doc.ItemCount());
}

void BM_StreamLoadAndSave(benchmark::State &state)
{
    const Fixture &f = Data();
    for (auto _ : state) {
        RVDocument d;
        RVStream::LoadRVF(f.stream, d);
        benchmark::DoNotOptimize(RVStream::SaveRVF(d));
    }
}

void BM_EditorLoad(benchmark::State &state)
{
    const Fixture &f = Data();
    // The editor outlives the passes, so from the second one on the load also has to deal with the
    // document already there.
    RichViewEdit ed;
    for (auto _ : state) {
        ed.LoadRVF(f.stream);
        benchmark::DoNotOptimize(ed.document()->characterCount());
    }
}

void BM_EditorSave(benchmark::State &state)
{
    const Fixture &f = Data();
    RichViewEdit ed;
    // Loaded ahead of the loop, which leaves only the saving to be timed.
    ed.LoadRVF(f.stream);
    for (auto _ : state)
        benchmark::DoNotOptimize(ed.SaveRVF());
}

void BM_QTextDocumentSetHtml(benchmark::State &state)
{
    const Fixture &f = Data();
    for (auto _ : state) {
        // Creating and destroying the document belongs to the measured time, as in BM_StreamLoad.
        QTextDocument d;
        d.setHtml(f.html);
        benchmark::DoNotOptimize(d.characterCount());
    }
}

} // namespace

BENCHMARK(BM_StreamSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamLoadAndSave)->Unit(benchmark::kMillisecond);
// The editor and HTML runs are held to three passes; for the stream runs above the library picks
// the number itself.
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentSetHtml)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
