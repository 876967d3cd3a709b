// Printing a 500-page printable document to PDF (pagination, header, footer and the page
// numbers drawn on every page) against QTextDocument::print of the same text to PDF, in
// one run. The ratio of the two is the figure to watch.
#include "mainwindow/qv_PrintDocument.h"
#include "platform/richtext/formats/RVPrint.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Prints one generated text to PDF along two paths: RVPrint with a header and page numbers, and
// Qt's own QTextDocument. ParagraphText supplies the words to both, so a change there alters both
// sides alike. The PDF goes to a temporary folder that is removed when each benchmark function
// returns.
constexpr int kPages = 500;

QString ParagraphText(int page, int paragraph)
{
    return QStringLiteral("Page %1, paragraph %2: the printed document carries the same words as the help, "
                          "set in the project's styles, with headers, footers and page numbers.")
        .arg(page)
        .arg(paragraph);
}

// Breaks are added from page 2 on, giving 499 breaks between 500 groups of eight paragraphs; one
// before page 1 would put a break ahead of any text.
RVDocument Document()
{
    RVDocument doc;
    for (int p = 1; p <= kPages; ++p) {
        if (p > 1)
            doc.AddPageBreak(0);
        for (int i = 0; i < 8; ++i)
            doc.AddNL(ParagraphText(p, i), 0, 0);
    }
    return doc;
}

void BM_PrintableDocumentToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const RVDocument doc = Document();
    RVDocument header;
    header.AddNL(QStringLiteral("Header"), 0, 0);
    TPageNumberStyle style;
    style.Format = QStringLiteral("Page [PAGE_NO] of [PAGE_TOTAL]");
    style.Alignment = 1;
    int pages = 0;
    for (auto _ : state) {
        // A new RVPrint each round makes the pagination part of every timed round, while the
        // source document and header are built once before the loop.
        RVPrint print;
        print.SetPageSizeIndex(2);
        print.AssignSource(doc);
        print.SetHeader(header);
        print.NoHeaderFooterOnFirstPage = print.NoHeaderFooterOnLastPage = true;
        // The handler holds style by reference, which is why style is declared outside the loop
        // and outlives print.
        print.OnPagePrepaint = [&](RVPrint &p, int pageNo, QPainter &painter, bool, const QRectF &page, const QRectF &area) {
            DrawPageNumber(painter, pageNo, p.PagesCount(), true, true, style, page, area);
        };
        // Formatting comes before Print, so the page total is known when the handler draws "Page 1
        // of ..." on the first page.
        pages = print.FormatPages();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("doc.pdf")));
        print.Print(printer);
    }
    state.counters["pages"] = pages;
}

void BM_QTextDocumentPrintToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        // The same words, a page break before each page's first paragraph.
        QTextDocument doc;
        // Building the QTextDocument falls inside the timed round, together with its layout and
        // printing.
        QTextCursor cursor(&doc);
        for (int p = 1; p <= kPages; ++p)
            for (int i = 0; i < 8; ++i) {
                QTextBlockFormat block;
                if (i == 0 && p > 1)
                    block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                // A new QTextDocument already has one empty block. The very first paragraph goes
                // into it, as inserting a block there would leave an empty line at the top.
                if (p > 1 || i > 0)
                    cursor.insertBlock(block);
                cursor.insertText(ParagraphText(p, i));
            }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("plain.pdf")));
        doc.print(&printer);
    }
}

} // namespace

BENCHMARK(BM_PrintableDocumentToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
