// The editor's paste of what other programs put on the clipboard: HTML as a browser copies
// it and RTF as a word processor does, of 50 and 1,000 paragraphs (twenty times as many),
// each with bold, italic and linked runs, a list item every fifth and a table row every tenth;
// against Qt's own HTML paste into a QTextEdit of the same HTML.

#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVClipboardReader.h"

#include <QMimeData>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

QByteArray Html(int paragraphs)
{
    QByteArray html = "<html><body><!--StartFragment-->";
    for (int p = 0; p < paragraphs; ++p) {
        html += "<p>To change the settings of a project, open the <b>options dialog</b> and choose the <i>page</i> "
                "you want; see <a href=\"http://example.com/p" + QByteArray::number(p) + "\">the related topic</a>.</p>";
        if (p % 5 == 0)
            html += "<ul><li>an item of the list</li></ul>";
        if (p % 10 == 0)
            html += "<table border=\"1\"><tr><td>cell one</td><td>cell two</td></tr></table>";
    }
    return html + "<!--EndFragment--></body></html>";
}

QByteArray Rtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif;}}"
                     "{\\colortbl;\\red0\\green0\\blue255;}\n";
    for (int p = 0; p < paragraphs; ++p) {
        rtf += "\\pard\\plain\\f0\\fs24 To change the settings of a project, open the {\\b options dialog} and choose "
               "the {\\i page} you want; see {\\field{\\*\\fldinst HYPERLINK \"http://example.com/p" +
               QByteArray::number(p) + "\"}{\\fldrslt {\\ul\\cf1 the related topic}}}.\\par\n";
        if (p % 10 == 0)
            rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl cell one\\cell cell two\\cell\\row\n";
    }
    return rtf + "\\pard\\par}";
}

void Paste(benchmark::State &state, const QString &format, const QByteArray &data)
{
    RVClipboardReader::Install();
    RichViewEdit editor;
    QMimeData mime;
    mime.setData(format, data);
    for (auto _ : state) {
        editor.Clear();
        editor.InsertText(QStringLiteral("before after"));
        editor.SetLinearCaretPos(7);
        if (editor.PasteMimeData(mime) == RVPasteFormat::None)
            state.SkipWithError("nothing pasted");
    }
    state.counters["paragraphs"] = double(state.range(0));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_PasteHtml(benchmark::State &state) { Paste(state, QStringLiteral("text/html"), Html(int(state.range(0)))); }
void BM_PasteRtf(benchmark::State &state) { Paste(state, QStringLiteral("text/rtf"), Rtf(int(state.range(0)))); }

// Qt's own paste of the same HTML: what a plain text editor widget costs for it.
void BM_QTextEditHtml(benchmark::State &state)
{
    const QString html = QString::fromUtf8(Html(int(state.range(0))));
    QTextEdit editor;
    for (auto _ : state) {
        editor.clear();
        editor.insertHtml(html);
    }
    state.counters["paragraphs"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_PasteHtml)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteRtf)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditHtml)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
