// RTF and ANSI HTML export of a page of about 1 MB with 500 links and 100 condition markers,
// under the switches of a WinHelp compile (WinHelp links) and of an HTML Help compile (ANSI
// conversion in the project's character set), against QTextDocument::toHtml of the same
// text in the same run. Rates are characters of page text per second.

#include "editor/Condition.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Builds one large document in memory and times three exports of it. The page is made on the first
// call and handed out by reference, so the three benchmarks work from the same text and report the
// same character count. The two compile benchmarks set global switches before their loop and clear
// them after it, as the switches would otherwise stay on for whatever runs next in the process.
// SaveMarker answers the component callback in both.
RVDocument &Page()
{
    static RVDocument doc = [] {
        InstallEditorAdaptations();
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        RVDocument d(style);
        const QString words = QStringLiteral("Die Einstellungen eines Projekts ändern Sie im Dialog Optionen; wählen Sie "
                                             "die Seite, die Sie möchten, und bestätigen Sie mit OK. Größe und Maße folgen. ");
        int links = 0, markers = 0;
        qsizetype size = 0;
        // Only the filler text counts towards the size: 153 characters four times is 612 a pass,
        // so the loop makes some 1,630 passes. The links are used up in the first 500 of them and
        // the markers by p = 495; the rest of the page is plain text.
        for (int p = 0; size < 1000 * 1000; ++p) {
            d.AddNL(words + words + words, 11, 0);
            size += words.size() * 3;
            if (links < 500) {
                RVItem link = RVItem::MakeText(QStringLiteral("see topic %1").arg(p), 4, 0, false);
                link.Tag = QStringLiteral("%1").arg(1000 + p);
                d.AddItem(std::move(link));
                ++links;
            }
            if (markers < 100 && p % 5 == 0) {
                auto c = std::make_unique<TCondition>();
                c->SetCaption(QString::number(p));
                // p is a multiple of 5 here, so the hints alternate: 0 gives IF, 5 gives END IF,
                // 10 gives IF again, fifty of each.
                c->SetHint(p % 10 == 0 ? QStringLiteral("IF") : QStringLiteral("END IF"));
                d.AddControl(QStringLiteral("Condition"), std::move(c), -1);
                ++markers;
            }
            d.AddNL(words, 11, -1);
            size += words.size();
        }
        return d;
    }();
    return doc;
}

// The page's text in characters: the measure of all three, so that their rates compare.
qint64 PageChars()
{
    static const qint64 chars = Page().GetPlainText(0).size();
    return chars;
}

// Caption 10 with the hint IF becomes [$X$IF_CON10]; any other hint takes the END form, so caption
// 5 becomes [$X$END_CON5].
void SaveMarker(const RVDocument &, int, RVControl *c, RVSaveFormat, QString &out)
{
    out = (c->StringProp(QStringLiteral("Hint")) == QLatin1String("IF") ? QStringLiteral("[$X$IF_CON")
                                                                          : QStringLiteral("[$X$END_CON")) +
          c->StringProp(QStringLiteral("Caption")) + QLatin1Char(']');
}

void BM_RtfWinHelpCompile(benchmark::State &state)
{
    const RVDocument &doc = Page();
    BO_RTF_WINHELP_LINKS = true;
    RVRtfSaveOptions o;
    o.OnSaveComponentToFile = SaveMarker;
    // Tag 1007 becomes }{\v 1007}, the tag as hidden text in a group of its own. The string closes
    // two groups and opens one, so it relies on a group being open where the writer puts it.
    o.OnWriteHyperlink = [](const RVDocument &d, int item, RVSaveFormat, QString &target, QString &) {
        target = QStringLiteral("}{\\v ") + d.GetItemTag(item) + QLatin1Char('}');
    };
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc, o);
        bytes += PageChars();
        benchmark::DoNotOptimize(rtf.data());
    }
    BO_RTF_WINHELP_LINKS = false;
    // The library prints this as bytes per second, but the sum is made of characters, not of the
    // RTF bytes written.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RtfWinHelpCompile)->Unit(benchmark::kMillisecond);

void BM_HtmlAnsiHtmlHelpCompile(benchmark::State &state)
{
    const RVDocument &doc = Page();
    BO_HTML_CONVERT_TO_ANSI = BO_HTML_USE_INT_CHARSET = true;
    S_HTML_CHARSET = QStringLiteral("1252 ANSI - Latin I");
    RVHtmlSaveOptions o;
    o.SaveOptions = 0;
    o.OnSaveComponentToFile = SaveMarker;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, true);
        bytes += PageChars();
        benchmark::DoNotOptimize(html.data());
    }
    BO_HTML_CONVERT_TO_ANSI = BO_HTML_USE_INT_CHARSET = false;
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_HtmlAnsiHtmlHelpCompile)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentToHtml(benchmark::State &state)
{
    // Loaded once, outside the loop, so that only toHtml is timed. The editor is never deleted, so
    // its destructor does not run during exit.
    static RichViewEdit *ed = [] {
        auto *e = new RichViewEdit;
        e->LoadDocument(Page());
        return e;
    }();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString html = ed->document()->toHtml();
        bytes += PageChars();
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_QTextDocumentToHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
