// HTML export of 1,000 pages of typical page text (a title, paragraphs with bold, italic and
// linked runs, a picture every fifth page, a page break after each page), with and without a
// style sheet, against QTextDocument::toHtml of the same text; and pagination of the same.

#include "platform/richtext/RVTextMapping.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVPrint.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Used both to build the text and to work out pages/s in Report, so the rate follows when the
// count changes.
constexpr int kPages = 1000;

// The mapping is built on a raw pointer to qdoc. Members are destroyed in reverse order, so it
// goes before the document it points to; keep it declared last.
struct Fixture {
    RVDocument doc;
    std::unique_ptr<QTextDocument> qdoc;
    std::unique_ptr<RVTextMapping> mapping;
};

// Built once, on the first call, and shared by the benchmarks. Each one calls this before its
// loop, so the building is not timed.
Fixture &Data()
{
    static Fixture f = [] {
        Fixture fx;
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        RVTextStyle title;
        title.Size = 16;
        title.Style = fsBold;
        // Add returns the index by which the AddNL calls below pick a style, so the sheet is
        // filled before the document is made from it.
        const int titleStyle = style->TextStyles.Add(title);
        RVTextStyle bold, italic, link;
        bold.Style = fsBold;
        italic.Style = fsItalic;
        link.Style = fsUnderline;
        link.Color = 0xFF0000;
        link.Jump = true;
        const int boldStyle = style->TextStyles.Add(bold), italicStyle = style->TextStyles.Add(italic),
                  linkStyle = style->TextStyles.Add(link);
        fx.doc = RVDocument(style);
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(qRgb(20, 120, 200));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "png");
        // The ampersand and the angle brackets make the HTML writers escape characters, as real
        // text would.
        const QString words = QStringLiteral("To change the settings of a project, open the options dialog & choose the page "
                                             "you want; the changes apply to <every> new page. ");
        for (int page = 0; page < kPages; ++page) {
            fx.doc.AddNL(QStringLiteral("Page %1: Working with projects").arg(page + 1), titleStyle, 0);
            for (int p = 0; p < 6; ++p) {
                // The sentence is repeated two to four times in turn: page 0 has 2, 3, 4, 2, 3, 4.
                // The last argument 0 starts a paragraph here, and the -1 of the runs below
                // continues it.
                fx.doc.AddNL(words.repeated(2 + (page + p) % 3), 0, 0);
                fx.doc.AddNL(QStringLiteral("Important"), boldStyle, -1);
                fx.doc.AddNL(QStringLiteral(" note and "), 0, -1);
                fx.doc.AddNL(QStringLiteral("emphasis"), italicStyle, -1);
                fx.doc.AddNL(QStringLiteral(", see "), 0, -1);
                fx.doc.AddNL(QStringLiteral("the related topic"), linkStyle, -1);
                // Has to follow the link's AddNL at once, because back() is whichever item was
                // added last. With p below 10 the number is unique: page 12, paragraph 3 gives
                // 123.
                fx.doc.Items().back().Tag = QString::number(page * 10 + p);
                fx.doc.AddNL(QStringLiteral("."), 0, -1);
            }
            // Pages 0, 5, 10 and so on get a picture, 200 in all, sharing the same PNG bytes under
            // different names.
            if (page % 5 == 0)
                fx.doc.AddPicture(QStringLiteral("shot%1.png").arg(page), RVPicture::FromData(png, "png"), 0);
            // No break after the last page, so 1,000 pages have 999 breaks and no empty page at
            // the end.
            if (page + 1 < kPages)
                fx.doc.AddPageBreak(0);
        }
        fx.qdoc = std::make_unique<QTextDocument>();
        fx.mapping = std::make_unique<RVTextMapping>(fx.qdoc.get());
        // Fills qdoc from the same model, so Qt's export works on the same text as the other two.
        fx.mapping->Build(fx.doc);
        return fx;
    }();
    return f;
}

// The invariant rate multiplies by the iterations and divides by the time: 10 exports in 2 seconds
// give 5,000 pages/s. The bytes are the size of one export.
void Report(benchmark::State &state, qint64 bytes)
{
    state.counters["pages/s"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(bytes);
}

void BM_HtmlExportCss(benchmark::State &state)
{
    const Fixture &f = Data();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(f.doc, QString(), RVHtmlSaveOptions(), true);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    Report(state, bytes);
}

// Differs from BM_HtmlExportCss only in the last argument, so the two show what the style sheet
// saves or costs in time and bytes.
void BM_HtmlExportInline(benchmark::State &state)
{
    const Fixture &f = Data();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(f.doc, QString(), RVHtmlSaveOptions(), false);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    Report(state, bytes);
}

void BM_QTextDocumentToHtml(benchmark::State &state)
{
    const Fixture &f = Data();
    qint64 bytes = 0;
    for (auto _ : state) {
        // The conversion to UTF-8 is timed as well, because the other two exports also end in
        // bytes.
        const QByteArray html = f.qdoc->toHtml().toUtf8();
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    Report(state, bytes);
}

// The source is assigned once, outside the timing. Without the orientation call in the loop, later
// passes could find the pages already made. The rate uses the number of pages that FormatPages
// returned, not kPages, since long text may run over a page.
void BM_FormatPages(benchmark::State &state)
{
    const Fixture &f = Data();
    RVPrint print;
    print.AssignSource(f.doc);
    int pages = 0;
    for (auto _ : state) {
        print.SetOrientation(QPageLayout::Portrait); // drops the pagination
        pages = print.FormatPages();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_HtmlExportCss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExportInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentToHtml)->Unit(benchmark::kMillisecond);
// Pagination runs a fixed three times, while for the exports the library picks the number of
// iterations.
BENCHMARK(BM_FormatPages)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
