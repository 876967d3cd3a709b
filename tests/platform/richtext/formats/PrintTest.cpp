// Pagination, page drawing, printing and preview.

#include "Fixtures.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Topics of several paragraphs, each topic ending in a page break, the last one without.
RVDocument TopicsDocument(int topics, int parasPerTopic, const std::shared_ptr<RVStyle> &sheet = nullptr)
{
    // A null sheet gets a fresh default style, so documents built without one share no styles with
    // each other.
    auto style = sheet ? sheet : std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVDocument doc(style);
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the help author writes pages. ");
    for (int t = 0; t < topics; ++t) {
        doc.AddNL(QStringLiteral("Topic %1").arg(t + 1), 0, 0);
        // Paragraph length varies from 3 to 6 copies of the sentence: topic index 1, paragraph
        // index 2 gives 3 + 3 % 4 = 6 copies. The lengths depend on the indexes alone, so two
        // calls with the same arguments build the same text.
        for (int p = 0; p < parasPerTopic; ++p)
            doc.AddNL(words.repeated(3 + (t + p) % 4), 0, 0);
        // Breaks go between topics only, so n topics hold n - 1 breaks. Callers rely on this to
        // get exactly n pages when each topic fits on one page. A topic takes parasPerTopic + 2
        // items, the last one an item less.
        if (t + 1 < topics)
            doc.AddPageBreak(0);
    }
    return doc;
}

// The picture is solid black, so wherever it is drawn HasDarkPixel finds it.
RVDocument PictureDocument(int w, int h)
{
    RVDocument doc;
    doc.AddPicture(QStringLiteral("band"), RVPicture::FromData(test::PngBytes(w, h, qRgb(0, 0, 0)), "png"), 0);
    return doc;
}

bool HasDarkPixel(const QImage &img, const QRect &r)
{
    // Clipping to the image lets callers pass a rectangle that reaches past its edges. If nothing
    // is left, the loops do not run and the result is false.
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

// Checks the index-to-code and code-to-size lookups against one table, then the effect of size,
// orientation and margins on the rectangles that RVPrint reports.
TEST(RVPrintTest, PageSizeListAndPaperCodes)
{
    // Position in the page-size list -> paper code -> size.
    struct Row {
        int index;
        int code;
        QPageSize::PageSizeId id;
    };
    const Row rows[] = {
        {1, 1, QPageSize::Letter},        {2, 9, QPageSize::A4},           {3, 8, QPageSize::A3},
        {4, 5, QPageSize::Legal},         {5, 13, QPageSize::JisB5},       {6, 28, QPageSize::EnvelopeC5},
        {7, 18, QPageSize::Note},         {8, 12, QPageSize::JisB4},       {9, 11, QPageSize::A5},
        {10, 14, QPageSize::Folio},       {11, 7, QPageSize::ExecutiveStandard}, {12, 33, QPageSize::EnvelopeB4},
        {13, 34, QPageSize::EnvelopeB5},  {14, 31, QPageSize::EnvelopeC6}, {15, 27, QPageSize::EnvelopeDL},
        {16, 37, QPageSize::EnvelopeMonarch}, {17, 19, QPageSize::Envelope9}, {18, 20, QPageSize::Envelope10},
        {19, 21, QPageSize::Envelope11},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(PaperCodeForPageSizeIndex(r.index), r.code);
        QPageSize size;
        // This must stop the test on failure, since the size compared next is only meaningful once
        // the lookup has filled it.
        ASSERT_TRUE(PageSizeForPaperCode(r.code, size));
        EXPECT_EQ(size.id(), r.id);
        // The platform's own reading of the code agrees (it has none for Folio).
        if (r.code != 14) {
            EXPECT_EQ(QPageSize::id(r.code), r.id);
        }
    }
    // The list runs from 1 to 19; 0 is the answer for a position outside it, so it can't be taken
    // for a paper code.
    for (int bad : {0, 20, -1})
        EXPECT_EQ(PaperCodeForPageSizeIndex(bad), 0);

    RVPrint print;
    ASSERT_TRUE(print.SetPageSizeIndex(1));
    EXPECT_EQ(print.PageSize().id(), QPageSize::Letter);
    EXPECT_FALSE(print.SetPaperCode(2)); // not a code of the list: unchanged
    // A refused index returns false and leaves the Letter size set earlier in place, which the
    // next line confirms.
    EXPECT_FALSE(print.SetPageSizeIndex(25));
    EXPECT_EQ(print.PageSize().id(), QPageSize::Letter);
    // Letter at 96 dpi, portrait and landscape.
    EXPECT_NEAR(print.PageRect().width(), 816, 0.5);
    // Letter is 8.5 by 11 inches, so 8.5 * 96 = 816 and 11 * 96 = 1056. Landscape swaps the two
    // without a new page size being set.
    EXPECT_NEAR(print.PageRect().height(), 1056, 0.5);
    print.SetOrientation(QPageLayout::Landscape);
    EXPECT_NEAR(print.PageRect().width(), 1056, 0.5);
    // Margins are plain fields in millimetres, and PrintRect takes them up without a further call:
    // 25.4 mm is one inch, hence 96 units, and 12.7 mm is half of that, 48.
    print.LeftMarginMM = 25.4;
    print.TopMarginMM = 12.7;
    EXPECT_NEAR(print.PrintRect().left(), 96, 0.01);
    EXPECT_NEAR(print.PrintRect().top(), 48, 0.01);
}

TEST(RVPrintTest, LongDocumentPaginatesAndDrawsTheSameEveryTime)
{
    const RVDocument doc = TopicsDocument(200, 4);
    RVDocument header, footer;
    header.AddNL(QStringLiteral("Quorvane Manual"), 0, 0);
    footer.AddNL(QStringLiteral("Printed page"), 0, 0);

    // Shared by both runs, so it collects the page numbers of every prepaint call in the test.
    std::vector<int> numbered;
    // Each run builds its own RVPrint from the same document, so equal results can't come from a
    // pagination kept from the run before.
    auto run = [&](std::vector<int> &firsts) {
        RVPrint print;
        print.SetPageSizeIndex(2);
        print.AssignSource(doc);
        print.SetHeader(header);
        print.SetFooter(footer);
        // The number is drawn 20 units below the print rectangle, in the bottom margin, so it does
        // not count as body text in the dark pixel check.
        print.OnPagePrepaint = [&](RVPrint &, int pageNo, QPainter &painter, bool, const QRectF &, const QRectF &printRect) {
            numbered.push_back(pageNo);
            painter.drawText(QPointF(printRect.left(), printRect.bottom() + 20), QStringLiteral("Page %1").arg(pageNo));
        };
        const int pages = print.FormatPages();
        EXPECT_EQ(pages, print.PagesCount());
        for (int p = 1; p <= pages; ++p)
            firsts.push_back(print.GetFirstItemOnPage(p));
        // The same page is drawn twice from one pagination; drawing must not change anything that
        // a later drawing depends on.
        const QImage a = print.PageImage(137), b = print.PageImage(137);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(HasDarkPixel(a, print.PrintRect().toRect()));
        return pages;
    };
    std::vector<int> first1, first2;
    const int pages1 = run(first1);
    const int pages2 = run(first2);
    EXPECT_EQ(pages1, 200); // one page per topic
    EXPECT_EQ(pages1, pages2);
    EXPECT_EQ(first1, first2);
    // Every page starts with its topic's title: title, 4 paragraphs, break.
    for (int p = 0; p < pages1; ++p)
        ASSERT_EQ(first1[size_t(p)], p * 6) << "page " << p + 1;
    // Two images per run and two runs make four calls. No other page number appears, so formatting
    // the pages does not call the prepaint handler.
    EXPECT_EQ(numbered, (std::vector<int>{137, 137, 137, 137}));
}

TEST(RVPrintTest, ManyTablesPaginateTheSameLaidOutInOnePassOrInSteps)
{
    // Topics as the compiled documents have them: paragraphs, a table, a link, and a page
    // break with an empty paragraph before it on every third topic, the rest running on.
    // Long enough to take many of Qt's layout steps when laid out from a page-size change.
    auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVDocument doc(style);
    const QString words = QStringLiteral("Every page of the manual holds a table of its settings and a link on. ");
    // The counts below depend on t with different periods, so neighbouring topics differ in
    // paragraph length, table rows and cell text, while the document stays the same on every run.
    for (int t = 0; t < 90; ++t) {
        doc.AddNL(QStringLiteral("Topic %1").arg(t + 1), 0, 0);
        for (int p = 0; p < 2; ++p)
            doc.AddNL(words.repeated(2 + (t + p) % 5), 0, 0);
        // Tables have 2, 3 or 4 rows in turn and always 3 columns, and use the same style object
        // as the document around them.
        auto table = std::make_unique<RVTable>(2 + t % 3, 3, style);
        table->BorderWidth = 1;
        table->CellBorderWidth = 1;
        for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < 3; ++c) {
                RVTableCell *cell = table->Cell(r, c);
                // Clearing first leaves the cell with just the one paragraph added next.
                cell->Doc.Clear();
                // The cell text takes 10 to 59 characters of the sentence. For t = 8, r = 1, c = 2
                // it is 10 + (56 + 3) % 50 = 19 characters, so columns wrap differently from row
                // to row.
                cell->Doc.AddNL(QStringLiteral("r%1c%2 ").arg(r).arg(c) + words.left(10 + (t * 7 + r + c) % 50), 0, 0);
            }
        doc.AddTable(std::move(table), 0);
        doc.AddNL(QStringLiteral("See "), 0, 0);
        doc.AddNL(QStringLiteral("Topic %1").arg(t + 2), 4, -1);
        // The tag goes to the last item, so this must directly follow the AddNL that made the
        // link; anything added in between would receive the tag instead.
        doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("#topic%1").arg(t + 2);
        // This holds for t = 2, 5, up to 89, so 30 breaks are added and the document itself ends
        // with one.
        if (t % 3 == 2) {
            doc.AddNL(QString(), 0, 0);
            doc.AddPageBreak(0);
        }
    }

    // What one way of laying out produced: where each page starts, how wide each table came out,
    // and how each page looks. A difference in the first two helps to explain a difference in the
    // images.
    struct Laid {
        // Item and offset together, because a page can start in the middle of an item and the item
        // number alone would not show a shifted line.
        std::vector<std::pair<int, int>> firsts;
        std::vector<double> tableWidths;
        std::vector<QImage> images;
    };
    // The page's size known when the document is assigned (one pass), or changed after it
    // (Qt's steps, taken by the pagination).
    auto layOut = [&](bool sizeAfter) {
        Laid out;
        RVPrint print;
        // Both ways end with size 2; the stepped one starts from size 1 so that the call after
        // AssignSource is a real change of size.
        print.SetPageSizeIndex(sizeAfter ? 1 : 2);
        print.AssignSource(doc);
        if (sizeAfter)
            print.SetPageSizeIndex(2);
        const int pages = print.FormatPages();
        for (int p = 1; p <= pages; ++p) {
            int item = 0, offset = 0;
            print.GetFirstItemOnPageEx(p, item, offset);
            out.firsts.push_back({item, offset});
            // Twice the resolution, so that a third of a pixel shows.
            out.images.push_back(print.PageImage(p, 2 * kRVPrintDpi));
        }
        // Widths are read after FormatPages, when the layout is complete for both ways. The item
        // numbers of the source document are used to ask the print object.
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemStyle(i) == rvsTable)
                out.tableWidths.push_back(print.TableLaidOutWidth(i));
        return out;
    };
    const Laid once = layOut(false), stepped = layOut(true);
    // The breaks alone split the topics into 30 groups, so fewer pages would mean that breaks were
    // lost. It also keeps the comparisons below from passing on empty lists.
    ASSERT_GE(once.firsts.size(), 30u);
    EXPECT_EQ(once.firsts, stepped.firsts);
    // The widths are compared exactly, with no tolerance, as even a fraction of a pixel would move
    // the drawn borders.
    EXPECT_EQ(once.tableWidths, stepped.tableWidths);
    // Equal counts are required before the loop, which indexes both lists with the same p.
    ASSERT_EQ(once.images.size(), stepped.images.size());
    for (size_t p = 0; p < once.images.size(); ++p)
        EXPECT_TRUE(once.images[p] == stepped.images[p]) << "page " << p + 1 << " is drawn differently";
}

TEST(RVPrintTest, TheDocumentsOwnMarginDoesNotNarrowThePrintArea)
{
    // The editor's margin of a document is the screen's; printed, its lines take the
    // whole print area, whatever the margin when the document was handed over.
    RVDocument plain = TopicsDocument(1, 150); // no breaks: the wrapping places the pages
    plain.Layout.LeftMargin = 0;
    RVDocument margined = TopicsDocument(1, 150);
    // The margin is set before AssignSource, so the document already carries it when it is handed
    // over. Were it added to the print margins, lines would wrap earlier and the page starts would
    // move.
    margined.Layout.LeftMargin = 300;
    // Fills starts with the item and offset of each page and returns the image of the last page,
    // where differences in wrapping on earlier pages would have added up.
    auto paginate = [](const RVDocument &doc, std::vector<std::pair<int, int>> &starts) {
        RVPrint print;
        print.SetPageSizeIndex(2);
        print.AssignSource(doc);
        const int pages = print.FormatPages();
        for (int p = 1; p <= pages; ++p) {
            int item = 0, offset = 0;
            print.GetFirstItemOnPageEx(p, item, offset);
            starts.push_back({item, offset});
        }
        return print.PageImage(pages);
    };
    std::vector<std::pair<int, int>> a, b;
    const QImage lastA = paginate(plain, a), lastB = paginate(margined, b);
    // With only a page or two, equal starts would say little about the wrapping.
    ASSERT_GT(a.size(), 5u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(lastA, lastB);
}

TEST(RVPrintTest, TextRunningOverAPageBreakCountsForTheNextPage)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("Start"), 0, 0);
    // Item 1 is one paragraph long enough to cover several pages, so pages after the first start
    // inside it and only the offset tells them apart.
    doc.AddNL(QStringLiteral("A long run of words that wraps over many lines. ").repeated(400), 0, 0);
    doc.AddNL(QStringLiteral("End"), 0, 0);
    RVPrint print;
    print.AssignSource(doc);
    const int pages = print.FormatPages();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(print.GetFirstItemOnPage(1), 0);
    int lastOffset = 0;
    for (int p = 2; p <= pages; ++p) {
        // Starting from -1 makes the checks below fail if the call leaves its outputs unset.
        int item = -1, offset = -1;
        print.GetFirstItemOnPageEx(p, item, offset);
        // The last page may start with "End" itself if the long paragraph happens to fill the page
        // before it; there is then no offset left to compare.
        if (item == 2)
            break;
        EXPECT_EQ(item, 1);
        // Strictly greater, so no page repeats the start of another and each moves on through the
        // paragraph.
        EXPECT_GT(offset, lastOffset) << "page " << p;
        lastOffset = offset;
    }
    EXPECT_EQ(print.GetPageNoForItem(0), 1);
    // An item belongs to the page where it begins, so the long paragraph is on page 1 although it
    // runs on to later ones.
    EXPECT_EQ(print.GetPageNoForItem(1), 1);
    EXPECT_EQ(print.GetPageNoForItem(2), pages);
    // The document has items 0 to 2; an item number past the end throws instead of returning a
    // page.
    EXPECT_THROW(print.GetPageNoForItem(3), Exception);
}

TEST(RVPrintTest, TablesAndPicturesTallerThanAPage)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("Before"), 0, 0);
    doc.AddPicture(QStringLiteral("tall"), RVPicture::FromData(test::PngBytes(40, 2600, qRgb(0, 0, 255)), "png"), 0);
    doc.AddNL(QStringLiteral("After"), 0, 0);
    RVPrint print;
    print.AssignSource(doc);
    const int pages = print.FormatPages();
    ASSERT_GE(pages, 3);
    // The pages the picture fills belong to it.
    for (int p = 2; p <= pages; ++p)
        EXPECT_EQ(print.GetFirstItemOnPage(p), 1) << "page " << p;
    // "After" is on the last page, yet the loop above found the picture as that page's first item:
    // the rest of the picture comes first and the text follows below it.
    EXPECT_EQ(print.GetPageNoForItem(2), pages);

    const RVDocument full = test::MakeFullDocument();
    // The same print object takes a second document, and its pages must come from the new one
    // alone.
    print.AssignSource(full);
    ASSERT_EQ(print.FormatPages(), 2); // the full document holds one page break
    EXPECT_EQ(print.GetFirstItemOnPage(1), 0);
    const int second = print.GetFirstItemOnPage(2);
    // The next line looks at the item before this one, so 0 or -1 must stop the test here.
    ASSERT_GT(second, 0);
    EXPECT_EQ(full.GetItemStyle(second - 1), rvsPageBreak);
}

TEST(RVPrintTest, CoverPagesHaveNoHeaderOrFooter)
{
    struct Row {
        int pages;
        bool noFirst, noLast;
        std::vector<bool> bands; // header and footer drawn, per page
    };
    // With three pages each flag affects only its own end. A single page is both first and last,
    // so either flag alone is enough to leave out its header and footer.
    const Row rows[] = {
        {3, false, false, {true, true, true}},
        {3, true, false, {false, true, true}},
        {3, false, true, {true, true, false}},
        {3, true, true, {false, true, false}},
        {1, true, true, {false}},
        {1, false, true, {false}},
        {1, true, false, {false}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.pages << " pages, first " << r.noFirst << ", last " << r.noLast);
        RVPrint print;
        // One short paragraph per topic fits on a page, so the number of topics is the number of
        // pages.
        print.AssignSource(TopicsDocument(r.pages, 1));
        print.SetHeader(PictureDocument(200, 20));
        print.SetFooter(PictureDocument(200, 20));
        print.NoHeaderFooterOnFirstPage = r.noFirst;
        print.NoHeaderFooterOnLastPage = r.noLast;
        ASSERT_EQ(print.FormatPages(), r.pages);
        const QRectF pr = print.PrintRect();
        for (int p = 1; p <= r.pages; ++p) {
            const QImage img = print.PageImage(p);
            const QRect headerBand(0, 0, img.width(), int(pr.top()) - 1);
            // The height is the whole image's and reaches past its bottom edge; HasDarkPixel clips
            // it. Both bands keep a pixel or so away from the print rectangle, so body text does
            // not count.
            const QRect footerBand(0, int(pr.bottom()) + 1, img.width(), img.height());
            EXPECT_EQ(HasDarkPixel(img, headerBand), r.bands[size_t(p - 1)]) << "header, page " << p;
            EXPECT_EQ(HasDarkPixel(img, footerBand), r.bands[size_t(p - 1)]) << "footer, page " << p;
        }
    }
}

// The four margins all differ, so a mix-up of two sides shows in the rectangle passed to the
// handler.
TEST(RVPrintTest, PrepaintAndDrawingIntoAnyRectangle)
{
    RVPrint print;
    print.SetPageSizeIndex(2);
    print.LeftMarginMM = 10;
    print.RightMarginMM = 30;
    print.TopMarginMM = 15;
    print.BottomMarginMM = 25;
    print.AssignSource(TopicsDocument(2, 2));
    ASSERT_EQ(print.FormatPages(), 2);
    int calls = 0;
    print.OnPagePrepaint = [&](RVPrint &sender, int pageNo, QPainter &painter, bool preview, const QRectF &page,
                               const QRectF &printRect) {
        ++calls;
        EXPECT_EQ(&sender, &print);
        EXPECT_EQ(pageNo, 2);
        EXPECT_TRUE(preview);
        EXPECT_NEAR(page.width(), 210 * 96 / 25.4, 0.01);
        EXPECT_NEAR(page.height(), 297 * 96 / 25.4, 0.01);
        EXPECT_NEAR(printRect.left(), 10 * 96 / 25.4, 0.01);
        // The right edge is the page width less the right margin, 210 - 30 = 180 mm, and the
        // bottom edge below is 297 - 25 = 272 mm.
        EXPECT_NEAR(printRect.right(), 180 * 96 / 25.4, 0.01);
        EXPECT_NEAR(printRect.top(), 15 * 96 / 25.4, 0.01);
        EXPECT_NEAR(printRect.bottom(), 272 * 96 / 25.4, 0.01);
        // The painter is in page units whatever the target: a mark in the right margin.
        painter.fillRect(QRectF(page.right() - 40, 100, 20, 20), Qt::red);
    };
    // Half size, off the origin of a larger image; what lies outside the rectangle stays.
    const QSizeF half = print.PageRect().size() / 2;
    // The image is 100 pixels larger each way than the half-size page. Drawn at (50, 50), the page
    // leaves a green frame of about 50 pixels on every side.
    QImage img((half + QSizeF(100, 100)).toSize(), QImage::Format_RGB32);
    img.fill(Qt::green);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        print.DrawPage(2, p, QRectF(QPointF(50, 50), half), true);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(img.width() - 10, img.height() - 10), qRgb(0, 255, 0));
    // Pixel (60, 60) is 10 pixels into the rectangle, 20 page units at half size. That lies within
    // the left and top margins, so only the white page background shows.
    EXPECT_EQ(img.pixel(60, 60), qRgb(255, 255, 255));
    // The middle of the red mark, 30 units from the right edge and 110 from the top, halved for
    // the scale and moved by the 50 pixel offset. For A4 this is about pixel (431, 105).
    EXPECT_EQ(img.pixel(int(50 + (half.width() * 2 - 30) / 2), int(50 + 110 / 2)), qRgb(255, 0, 0));
    EXPECT_TRUE(HasDarkPixel(img, QRect(50, 50, int(half.width()), int(half.height())))); // the text

    QImage dummy(10, 10, QImage::Format_RGB32);
    QPainter p(&dummy);
    // Pages count from 1, so for two pages both 0 and 3 are out of range and throw.
    for (int bad : {0, 3, -1})
        EXPECT_THROW(print.DrawPage(bad, p, QRectF(0, 0, 10, 10)), Exception);
    EXPECT_THROW(print.GetFirstItemOnPage(3), Exception);

    // No source and an empty source differ: without a document there are no pages, while an empty
    // document still gives one page, whose first item is -1 because there is none.
    RVPrint empty;
    EXPECT_EQ(empty.FormatPages(), 0);
    EXPECT_EQ(empty.PagesCount(), 0);
    empty.AssignSource(RVDocument());
    EXPECT_EQ(empty.FormatPages(), 1);
    EXPECT_EQ(empty.GetFirstItemOnPage(1), -1);
}

TEST(RVPrintTest, FormattingProgressAndChangesDropThePagination)
{
    RVPrint print;
    print.AssignSource(TopicsDocument(3, 1));
    std::vector<std::pair<int, RVPrintFormattingStep>> steps;
    print.OnFormatting = [&](int page, RVPrintFormattingStep step) { steps.emplace_back(page, step); };
    ASSERT_EQ(print.FormatPages(), 3);
    ASSERT_FALSE(steps.empty());
    // The first report carries page 0, before any page is made, and the last one carries the
    // number of pages.
    EXPECT_EQ(steps.front(), std::make_pair(0, rvpsStarting));
    EXPECT_EQ(steps.back(), std::make_pair(3, rvpsFinished));
    // A new orientation makes the old page breaks useless, so the count falls to 0 until
    // FormatPages runs again.
    print.SetOrientation(QPageLayout::Landscape);
    EXPECT_EQ(print.PagesCount(), 0);
    // Clear drops the source as well, so formatting again gives 0 pages, as for an object that
    // never had a document.
    print.Clear();
    EXPECT_EQ(print.FormatPages(), 0);
}

class RVPrintOutputTest : public test::TempDirTest {};

TEST_F(RVPrintOutputTest, PrintsEveryPageThroughThePrinter)
{
    RVPrint print;
    print.SetPageSizeIndex(1);
    print.AssignSource(TopicsDocument(4, 2));
    QStringList seen;
    // Adds "p" to the number when the call is for a preview, so the plain "2", "3", "4" expected
    // below also show that printing does not pass itself off as one.
    print.OnPagePrepaint = [&](RVPrint &, int pageNo, QPainter &, bool preview, const QRectF &, const QRectF &) {
        seen << QStringLiteral("%1%2").arg(pageNo).arg(preview ? "p" : "");
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PathOf(QStringLiteral("out.pdf")));
    // Printing starts at page 2, and 0 as the last page means up to the end. Print is called
    // without FormatPages before it.
    print.Print(printer, 2, 0);
    EXPECT_EQ(seen, (QStringList{"2", "3", "4"}));
    // The printer was given no page size here; it takes Letter from the print object.
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    const QByteArray pdf = ReadFile(PathOf(QStringLiteral("out.pdf")));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" is part of the search, so the "/Type /Pages" node of the page
    // tree is not counted. Four pages without the first leave 3.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 3);
}

TEST(RVPrintPreviewTest, PreviewGoesThroughTheModalDialogs)
{
    test::AnswererScope answerer;
    RVPrint print;
    print.AssignSource(TopicsDocument(3, 1));
    int painted = 0;
    print.OnPagePrepaint = [&](RVPrint &, int, QPainter &, bool preview, const QRectF &, const QRectF &) {
        EXPECT_TRUE(preview);
        ++painted;
    };
    // Stays -1 if the dialog handler never runs, which then fails the page count check.
    int previewPages = -1;
    // The answer is registered before Preview is called, because the modal dialog does not return
    // until it has been answered.
    answerer->ExpectDialog(QStringLiteral("QPrintPreviewDialog"), [&](QDialog &d) {
        auto *w = d.findChild<QPrintPreviewWidget *>();
        EXPECT_NE(w, nullptr);
        if (w) {
            // The preview is brought up to date before its pages are counted, which also paints
            // them through the prepaint handler.
            w->updatePreview();
            previewPages = w->pageCount();
        }
        return mrOk;
    });
    EXPECT_EQ(print.Preview(nullptr, QStringLiteral("Printable Document")), mrOk);
    EXPECT_EQ(previewPages, 3);
    // At least 3, not exactly, as the preview widget may paint its pages more than once.
    EXPECT_GE(painted, 3);
}

TEST(RVPrintTest, PageBreakMarksAreNotPrinted)
{
    // Both documents have the same first page, except that one goes on with a break. Equal images
    // then mean that the break leaves no mark on the page it ends.
    RVDocument alone, broken;
    alone.AddNL(QStringLiteral("First page"), 0, 0);
    broken.AddNL(QStringLiteral("First page"), 0, 0);
    broken.AddPageBreak(0);
    broken.AddNL(QStringLiteral("Second page"), 0, 0);
    RVPrint a, b;
    a.AssignSource(alone);
    b.AssignSource(broken);
    ASSERT_EQ(a.FormatPages(), 1);
    ASSERT_EQ(b.FormatPages(), 2);
    EXPECT_EQ(a.PageImage(1), b.PageImage(1));
}

TEST(RVPrintTest, EachPageReportsItsOwnLinkRunsInDocumentOrder)
{
    RVDocument doc;
    // The link style is a copy of style 0 with Jump turned on. It is added to the document's own
    // styles, and the index returned by Add is what the items and the handler's check use.
    RVTextStyle link = doc.Style().TextStyles[0];
    link.Jump = true;
    const int linkStyle = doc.Style().TextStyles.Add(link);
    const int topics = 4;
    for (int t = 1; t <= topics; ++t) {
        doc.AddNL(QStringLiteral("Topic %1 links to ").arg(t), 0, 0);
        for (const char *which : {"a", "b", "c"}) {
            RVItem item = RVItem::MakeText(QStringLiteral("target%1%2").arg(t).arg(QLatin1String(which)), linkStyle, 0, false);
            // The tag is topic number and letter, such as "3b", so a report shows both the page it
            // should belong to and its place in the order.
            item.Tag = QStringLiteral("%1%2").arg(t).arg(QLatin1String(which));
            doc.AddItem(std::move(item));
            doc.AddItem(RVItem::MakeText(QStringLiteral(" then "), 0, 0, false));
        }
        if (t < topics)
            doc.AddPageBreak(0);
    }
    RVPrint print;
    print.AssignSource(doc);
    ASSERT_EQ(print.FormatPages(), topics);
    std::vector<std::pair<int, QString>> reported;
    print.OnHyperlinkRun = [&](int pageNo, const QRectF &, const QString &tag, int styleNo) {
        EXPECT_EQ(styleNo, linkStyle);
        reported.emplace_back(pageNo, tag);
    };
    // The page is squeezed into 100 by 100 pixels; the test looks at the reported runs and not at
    // the image, and the three links are still expected.
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    // Out of order: a page's runs are its own whatever was drawn before.
    for (int page : {3, 1, 4, 2, 3}) {
        // Cleared before each drawing, so the list holds the runs of this page alone. Page 3 comes
        // up twice and must report the same three both times.
        reported.clear();
        print.DrawPage(page, p, QRectF(0, 0, 100, 100));
        const std::vector<std::pair<int, QString>> expected{{page, QStringLiteral("%1a").arg(page)},
                                                            {page, QStringLiteral("%1b").arg(page)},
                                                            {page, QStringLiteral("%1c").arg(page)}};
        EXPECT_EQ(reported, expected) << page;
    }
}
