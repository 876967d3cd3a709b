#pragma once
// Pagination, printing and preview of page documents. A document (with an optional header
// and footer document) is laid out over QTextDocument at a fixed resolution, so that page
// breaks never depend on the screen or the printer; pages are then drawn into any painter,
// scaled to the rectangle asked for. No printer is needed to paginate.
//
// Page units: pixels at kRVPrintDpi (96 per inch). Page and print rectangles handed to the
// pre-paint callback are in these units, with the painter transformed to match.

#include "platform/richtext/RVDocument.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace qv {

struct RVMappedItem;

class RVTextMapping;

constexpr int kRVPrintDpi = 96;

// The 19 page sizes of the printed-document options, by their position 1 .. 19, as platform
// paper codes (1 Letter, 9 A4, ...); 0 for other positions.
int PaperCodeForPageSizeIndex(int index);
// The page size of a platform paper code; false (and `size` unchanged) for a code not known.
bool PageSizeForPaperCode(int paperCode, QPageSize &size);

enum RVPrintFormattingStep { rvpsStarting, rvpsProceeding, rvpsFinished };

class RVPrint;
// Raised for every page drawn, before its header, footer and body: page number from 1, the
// painter (in page units), whether the page goes to a preview, the whole page and the print
// area (the page less its margins).
using RVPagePrepaintHandler = std::function<void(RVPrint &sender, int pageNo, QPainter &painter, bool preview,
                                                 const QRectF &pageRect, const QRectF &printRect)>;
// Raised while paginating: the page just completed (0 when starting) and the step.
using RVPrintFormattingHandler = std::function<void(int pageCompleted, RVPrintFormattingStep step)>;
// Raised while a page is drawn, once per line of every run of text in a hyperlink (Jump)
// style on it, body and table cells alike: the run's rectangle in page units, the item's
// tag and text style.
using RVHyperlinkRunHandler = std::function<void(int pageNo, const QRectF &rect, const QString &tag, int styleNo)>;

class RVPrint {
public:
    RVPrint();
    ~RVPrint();
    RVPrint(const RVPrint &) = delete;
    RVPrint &operator=(const RVPrint &) = delete;

    // Paper. A size change drops the pagination (FormatPages lays out again).
    void SetPageSize(const QPageSize &size);
    QPageSize PageSize() const { return m_pageSize; }
    // A platform paper code; false (nothing changed) for a code not known.
    bool SetPaperCode(int paperCode);
    // A position 1 .. 19 of the page-size list; false (nothing changed) for others.
    bool SetPageSizeIndex(int index);
    void SetOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation Orientation() const { return m_orientation; }

    // Margins and the distances of header and footer from the page's top and bottom edge,
    // in millimetres (negative values count as 0; margins that leave no print area are cut).
    double LeftMarginMM = 20, RightMarginMM = 20, TopMarginMM = 20, BottomMarginMM = 20;
    double HeaderYMM = 10, FooterYMM = 10;

    // Cover pages: no header and no footer on the first page, on the last page. The
    // pre-paint callback is still raised there; it decides about its own page numbers.
    bool NoHeaderFooterOnFirstPage = false;
    bool NoHeaderFooterOnLastPage = false;

    RVPagePrepaintHandler OnPagePrepaint;
    RVPrintFormattingHandler OnFormatting;
    RVHyperlinkRunHandler OnHyperlinkRun;

    // The program-wide rule for header and footer, asked for every page of every print
    // besides the two flags above: false leaves the page without them.
    using HeaderFooterRule = std::function<bool(int pageNo)>;
    static void SetHeaderFooterRule(HeaderFooterRule rule);
    // Whether page pageNo gets its header and footer.
    bool HasHeaderFooter(int pageNo) const;

    // Forgets the source, header, footer and pagination.
    void Clear();
    // The documents to print; copied into the layout (the callers' documents may change or
    // go afterwards). An empty header or footer document means none.
    void AssignSource(const RVDocument &doc);
    void SetHeader(const RVDocument &doc);
    void SetFooter(const RVDocument &doc);

    // Lays the source out into pages and returns the page count (0 without a source).
    int FormatPages();
    // The page count of the last FormatPages (0 before).
    int PagesCount() const { return int(m_firstItems.size()); }
    // The top-level item the first line of a page belongs to (an item that runs on from the
    // page before counts for this page too). Pages from 1; raises qv::Exception outside.
    int GetFirstItemOnPage(int pageNo) const;
    // The same with the character offset in that item where the page begins.
    void GetFirstItemOnPageEx(int pageNo, int &itemNo, int &offsetInItem) const;
    // The page on which a top-level item begins (from 1); raises qv::Exception outside.
    int GetPageNoForItem(int itemNo) const;
    // The width a top-level table item took in the last FormatPages, in pixels at dpi (page
    // units at kRVPrintDpi); -1 for an item that is no table or before a pagination.
    double TableLaidOutWidth(int itemNo, double dpi = kRVPrintDpi) const;

    // Page and print rectangles in page units.
    QRectF PageRect() const;
    QRectF PrintRect() const;

    // Draws page pageNo (from 1) scaled into target of the painter: white page, pre-paint
    // callback, header, footer, body. Raises qv::Exception for a page that does not exist.
    void DrawPage(int pageNo, QPainter &painter, const QRectF &target, bool preview = false);
    // A page as an image at the given resolution (dots per inch).
    QImage PageImage(int pageNo, int dpi = kRVPrintDpi);

    // Prints pages fromPage .. toPage (toPage 0: to the end) through the printer, whose
    // paper and orientation become this layout's. Paginates first when not done yet.
    // Raises qv::Exception when the printer cannot be started.
    void Print(QPrinter &printer, int fromPage = 1, int toPage = 0, bool preview = false);
    // The print preview, shown modally; returns its modal result.
    int Preview(QWidget *parent = nullptr, const QString &title = QString());

private:
    struct Part;
    void Invalidate();
    void ApplyPageGeometry();
    void ApplyGeometry(Part &part, bool body);
    void DrawBand(QPainter &painter, QTextDocument &doc, const QPointF &at) const;
    void ReportHyperlinkRuns(int pageNo) const;
    void RequirePage(int pageNo) const;
    // The pagination's item answers turned from the laid-out positions to the assigned
    // document's item numbers.
    void ToSourceItems(const std::vector<RVMappedItem> &where);
    QSizeF PageSizeUnits() const;

    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QImage m_device; // fixed-resolution paint device of all layouts
    std::unique_ptr<Part> m_body, m_header, m_footer;
    bool m_formatted = false;
    // Per page: first item and offset in it.
    std::vector<std::pair<int, int>> m_firstItems;
    std::vector<int> m_itemPages; // per top-level item: page it begins on (from 1)
    std::vector<double> m_tableWidths; // per top-level item: laid-out width (page units), -1 for no table
    std::vector<bool> m_sourceParaStarts; // per item of the assigned document: it starts a paragraph
    struct LinkRun {
        int Page = 0;
        QRectF Rect; // page units
        QString Tag;
        int StyleNo = 0;
    };
    struct LinkRunPageOrder {
        bool operator()(const LinkRun &a, int page) const { return a.Page < page; }
        bool operator()(int page, const LinkRun &a) const { return page < a.Page; }
    };
    // Found on the first page drawn with links asked for; by page, in document order within one.
    mutable std::vector<LinkRun> m_linkRuns;
    mutable bool m_linkRunsFound = false;
    // Paragraphs that began on an earlier page and reach into a page (per page, from 1),
    // with their lines that stand on it: the layout's own drawing would paint a line above
    // the page with them, which a PDF keeps as text, so they are drawn line by line.
    struct CarriedBlock {
        int Block = 0;          // block number in the body document
        std::vector<int> Lines; // line numbers drawn on the page
    };
    mutable std::vector<std::vector<CarriedBlock>> m_carried;
    // Per page: where the layout's drawing of it ends, above a line whose top stands on it
    // but whose text (its baseline) is on the next page.
    mutable std::vector<double> m_drawnTo;
    mutable bool m_carriedFound = false;
    void FindCarriedBlocks() const;
    void DrawBody(QPainter &painter, int pageNo, double pageH, double width) const;
};

} // namespace qv
