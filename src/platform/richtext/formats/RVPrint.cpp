#include "platform/richtext/formats/RVPrint.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVTextMapping.h"
#include "platform/system/Exception.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct PaperEntry {
    int code;
    QPageSize::PageSizeId id;
};
// Platform paper codes and the sizes they stand for.
constexpr PaperEntry kPapers[] = {
    {1, QPageSize::Letter},          {5, QPageSize::Legal},           {7, QPageSize::ExecutiveStandard},
    {8, QPageSize::A3},              {9, QPageSize::A4},              {11, QPageSize::A5},
    {12, QPageSize::JisB4},          {13, QPageSize::JisB5},          {14, QPageSize::Folio},
    {18, QPageSize::Note},           {19, QPageSize::Envelope9},      {20, QPageSize::Envelope10},
    {21, QPageSize::Envelope11},     {27, QPageSize::EnvelopeDL},     {28, QPageSize::EnvelopeC5},
    {31, QPageSize::EnvelopeC6},     {33, QPageSize::EnvelopeB4},     {34, QPageSize::EnvelopeB5},
    {37, QPageSize::EnvelopeMonarch},
};
// Positions 1 .. 19 of the page-size list.
constexpr int kIndexCodes[] = {1, 9, 8, 5, 13, 28, 18, 12, 11, 14, 7, 33, 34, 31, 27, 37, 19, 20, 21};

constexpr double kUnitsPerMM = kRVPrintDpi / 25.4;
// The layout rounds positions to 1/64 pixel; a line never starts this close above a page end.
constexpr double kEpsilon = 0.1;

// Draws objects as the mapping does, but leaves out the page-break marks the editor shows.
class PrintObjectHandler : public RVObjectHandler {
public:
    PrintObjectHandler(RVTextMapping &mapping, QObject *parent) : RVObjectHandler(mapping, parent), m_map(mapping) {}
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int pos, const QTextFormat &format) override
    {
        const RVItem *item = m_map.StoredItem(format.intProperty(rvfpItemId));
        if (item && item->StyleNo == rvsPageBreak)
            return;
        RVObjectHandler::drawObject(painter, rect, doc, pos, format);
    }

private:
    RVTextMapping &m_map;
};

// The layout counts in 1/64 pixel: page n begins at n times the page height so rounded.
double LayoutHeight(double h) { return std::round(h * 64) / 64; }

double Units(double mm) { return std::max(0.0, mm) * kUnitsPerMM; }

// Top of the line that holds a position, in document coordinates.
double LineTop(QTextDocument &doc, int pos, double *height = nullptr)
{
    const QTextBlock block = doc.findBlock(pos);
    if (!block.isValid())
        return 0;
    const QRectF br = doc.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
    if (!line.isValid()) {
        if (height)
            *height = br.height();
        return br.top();
    }
    if (height)
        *height = line.height();
    return br.top() + line.y();
}

// Links print as text: left as anchors, the PDF writer would add a link to the item's tag
// over every one of them.
void DropAnchors(QTextDocument &doc)
{
    std::vector<std::pair<int, int>> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() || f.hasProperty(QTextFormat::AnchorHref))
                runs.push_back({it.fragment().position(), it.fragment().length()});
        }
    if (runs.empty())
        return;
    // One edit block: the layout follows once, not once per link.
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const auto &[pos, len] : runs) {
        c.setPosition(pos);
        c.setPosition(pos + len, QTextCursor::KeepAnchor);
        QTextCharFormat f = c.charFormat();
        f.setAnchor(false);
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearProperty(QTextFormat::AnchorName);
        c.setCharFormat(f);
    }
    c.endEditBlock();
}

// A page break is a paragraph of its own that ends its page. Printed, it takes no height,
// nor do the empty paragraphs just before it, which show nothing at the foot of a page:
// with their lines' height they did not fit below a page that the text before them had
// filled, went to the top of the next page, and the break ended that one, which then
// printed empty.
void FlattenPageBreaks(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.beginEditBlock();
    auto flatten = [&](const QTextBlock &b) {
        QTextBlockFormat f = b.blockFormat();
        f.setLineHeight(0, QTextBlockFormat::FixedHeight);
        f.setTopMargin(0);
        f.setBottomMargin(0);
        c.setPosition(b.position());
        c.setBlockFormat(f);
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) ||
            b.text() != QString(QChar::ObjectReplacementCharacter))
            continue;
        flatten(b);
        for (QTextBlock e = b.previous(); e.isValid() && e.text().isEmpty() && !QTextCursor(e).currentTable() &&
                                          !(e.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
             e = e.previous())
            flatten(e);
    }
    c.endEditBlock();
}

// Qt lays a document out in steps. Asked for the page count at once it takes them all in
// its first size, 1,000 characters, and every step walks all the tables of the document, so
// that a document of many tables costs the square of its size. Left to its timer, the steps
// grow (they double, up to 200,000 characters): the timer's steps are taken here at once,
// without waiting for it. Whatever is left, the page count lays out as before.
void LayOutInGrowingSteps(QTextDocument &doc)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(layout->thread());
    if (!dispatcher)
        return;
    // The step timer is the layout's one of 10 ms; it stops when the layout is done.
    constexpr qint64 kStepInterval = 10;
    for (int step = 0; step < 100000; ++step) {
        int timer = -1;
        for (const QAbstractEventDispatcher::TimerInfo &t : dispatcher->registeredTimers(layout))
            if (t.interval == kStepInterval)
                timer = t.timerId;
        if (timer < 0)
            return;
        QTimerEvent event(timer);
        QCoreApplication::sendEvent(layout, &event);
    }
}

} // namespace

int PaperCodeForPageSizeIndex(int index)
{
    return index >= 1 && index <= int(std::size(kIndexCodes)) ? kIndexCodes[index - 1] : 0;
}

bool PageSizeForPaperCode(int paperCode, QPageSize &size)
{
    for (const auto &p : kPapers)
        if (p.code == paperCode) {
            size = QPageSize(p.id);
            return true;
        }
    return false;
}

// A table's frame keeps to the line, but what its cells hold (a wide picture, a nested
// table) may run past it: the width is the frame's or, when wider, up to the rightmost
// line of its cells.
static double LaidOutWidth(QTextDocument &doc, QTextTable &table, const QRectF &frame)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    double right = frame.right();
    const QTextTableFormat format = table.format();
    const double trailing = format.cellPadding() + format.border() + format.cellSpacing();
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const QTextBlock last = cell.lastCursorPosition().block();
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                const QRectF br = layout->blockBoundingRect(b);
                if (const QTextLayout *tl = b.layout())
                    for (int l = 0; l < tl->lineCount(); ++l) {
                        const QTextLine line = tl->lineAt(l);
                        right = std::max(right, br.left() + line.x() + line.naturalTextWidth() + trailing);
                    }
                if (b == last)
                    break;
            }
        }
    return right - frame.left();
}

struct RVPrint::Part {
    QTextDocument doc;
    RVTextMapping mapping{&doc};
    Part()
    {
        doc.setUndoRedoEnabled(false);
        // Registered after the mapping's own handler, so it replaces it.
        doc.documentLayout()->registerHandler(kRVObjectType, new PrintObjectHandler(mapping, &doc));
    }
};

RVPrint::RVPrint() : m_pageSize(QPageSize::A4), m_device(1, 1, QImage::Format_RGB32)
{
    const int dpm = int(std::lround(kRVPrintDpi / 0.0254));
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

RVPrint::~RVPrint() = default;

void RVPrint::Invalidate()
{
    m_formatted = false;
    m_linkRunsFound = false;
    m_linkRuns.clear();
    m_carriedFound = false;
    m_carried.clear();
    m_firstItems.clear();
    m_itemPages.clear();
    m_tableWidths.clear();
}

void RVPrint::SetPageSize(const QPageSize &size)
{
    if (!size.isValid())
        throw Exception(QStringLiteral("The page size is not valid."));
    m_pageSize = size;
    Invalidate();
}

bool RVPrint::SetPaperCode(int paperCode)
{
    QPageSize size;
    if (!PageSizeForPaperCode(paperCode, size))
        return false;
    SetPageSize(size);
    return true;
}

bool RVPrint::SetPageSizeIndex(int index) { return SetPaperCode(PaperCodeForPageSizeIndex(index)); }

void RVPrint::SetOrientation(QPageLayout::Orientation orientation)
{
    m_orientation = orientation;
    Invalidate();
}

void RVPrint::Clear()
{
    m_body.reset();
    m_header.reset();
    m_footer.reset();
    Invalidate();
}

void RVPrint::AssignSource(const RVDocument &doc)
{
    m_body = std::make_unique<Part>();
    // The page's geometry is set on the empty document, whose layout ends at once, and the
    // build, the anchors dropped and the page breaks flattened, is one edit, which Qt lays
    // out in one pass when it ends. Set on the built document, the geometry would lay it
    // out in Qt's steps: each step walks every table of the document (the square of its
    // size with a table on every page), and a step taken up again from Qt's last mark
    // before it drew the text of a few pages of a long document a quarter of a point above
    // where every other page has its first line.
    ApplyGeometry(*m_body, true);
    m_body->mapping.Build(doc, 0, [](QTextDocument &built) {
        DropAnchors(built);
        FlattenPageBreaks(built);
    });
    m_sourceParaStarts.clear();
    m_sourceParaStarts.reserve(doc.Items().size());
    for (const RVItem &item : doc.Items())
        m_sourceParaStarts.push_back(item.ParaStart || item.StyleNo == rvsTable);
    Invalidate();
}

void RVPrint::SetHeader(const RVDocument &doc)
{
    m_header.reset();
    if (!doc.IsEmpty()) {
        m_header = std::make_unique<Part>();
        ApplyGeometry(*m_header, false);
        m_header->mapping.Build(doc);
    }
    Invalidate();
}

void RVPrint::SetFooter(const RVDocument &doc)
{
    m_footer.reset();
    if (!doc.IsEmpty()) {
        m_footer = std::make_unique<Part>();
        ApplyGeometry(*m_footer, false);
        m_footer->mapping.Build(doc);
    }
    Invalidate();
}

QSizeF RVPrint::PageSizeUnits() const
{
    // From the size as defined (millimetres for A4, inches for Letter): conversions to
    // other units are rounded.
    QSizeF s = m_pageSize.definitionSize();
    switch (m_pageSize.definitionUnits()) {
    case QPageSize::Millimeter: s *= kUnitsPerMM; break;
    case QPageSize::Inch: s *= kRVPrintDpi; break;
    default: s = m_pageSize.size(QPageSize::Point) * (kRVPrintDpi / 72.0); break;
    }
    if (m_orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

QRectF RVPrint::PageRect() const { return QRectF(QPointF(0, 0), PageSizeUnits()); }

QRectF RVPrint::PrintRect() const
{
    const QSizeF s = PageSizeUnits();
    // At least an inch of print area either way: margins beyond that are cut.
    const double minSide = kRVPrintDpi;
    double l = Units(LeftMarginMM), r = Units(RightMarginMM), t = Units(TopMarginMM), b = Units(BottomMarginMM);
    if (s.width() - l - r < minSide) {
        const double k = std::max(0.0, s.width() - minSide) / std::max(1.0, l + r);
        l *= k, r *= k;
    }
    if (s.height() - t - b < minSide) {
        const double k = std::max(0.0, s.height() - minSide) / std::max(1.0, t + b);
        t *= k, b *= k;
    }
    return QRectF(l, t, s.width() - l - r, s.height() - t - b);
}

void RVPrint::ApplyGeometry(Part &p, bool body)
{
    // Each setting that changes lays the document out again: only changes are made.
    const QRectF pr = PrintRect();
    QAbstractTextDocumentLayout *layout = p.doc.documentLayout();
    if (layout->paintDevice() != &m_device)
        layout->setPaintDevice(&m_device);
    if (p.doc.documentMargin() != 0)
        p.doc.setDocumentMargin(0);
    if (body) {
        const QSizeF size(pr.width(), LayoutHeight(pr.height()));
        if (p.doc.pageSize() != size)
            p.doc.setPageSize(size);
    } else if (p.doc.textWidth() != pr.width()) {
        p.doc.setTextWidth(pr.width());
    }
}

void RVPrint::ApplyPageGeometry()
{
    for (Part *p : {m_body.get(), m_header.get(), m_footer.get()})
        if (p)
            ApplyGeometry(*p, p == m_body.get());
}

int RVPrint::FormatPages()
{
    Invalidate();
    if (!m_body)
        return 0;
    if (OnFormatting)
        OnFormatting(0, rvpsStarting);
    ApplyPageGeometry();
    QTextDocument &doc = m_body->doc;
    const double pageH = LayoutHeight(PrintRect().height());
    LayOutInGrowingSteps(doc);
    const int pageCount = std::max(1, doc.pageCount());
    auto pageOf = [&](double y) { return std::clamp(int(std::floor((y + kEpsilon) / pageH)) + 1, 1, pageCount); };

    const std::vector<RVMappedItem> where = m_body->mapping.Positions();
    m_firstItems.assign(size_t(pageCount), {-1, 0});
    m_itemPages.assign(where.size(), 1);
    m_tableWidths.assign(where.size(), -1.0);
    int lastStarted = -1; // the last item that began before the page looked at
    int filledTo = 1;     // pages before this one have their first item
    auto fillTo = [&](int page) {
        // Pages no item line starts on (a tall picture, a break at the end) belong to the
        // item that began last. A page once given an item keeps it, so each page is
        // looked at once.
        if (lastStarted < 0)
            return;
        for (int p = filledTo; p < page; ++p)
            if (m_firstItems[size_t(p - 1)].first < 0)
                m_firstItems[size_t(p - 1)] = {lastStarted, std::max(0, where[size_t(lastStarted)].Length)};
        filledTo = std::max(filledTo, page);
    };
    for (size_t i = 0; i < where.size(); ++i) {
        const RVMappedItem &m = where[i];
        double startY = 0, endY = 0;
        if (m.Table) {
            const QRectF fr = doc.documentLayout()->frameBoundingRect(m.Table);
            m_tableWidths[i] = LaidOutWidth(doc, *m.Table, fr);
            startY = fr.top();
            endY = std::max(fr.top(), fr.bottom() - 1);
        } else {
            double h = 0;
            startY = LineTop(doc, m.QtStart, &h);
            endY = m.QtEnd > m.QtStart + 1 ? LineTop(doc, m.QtEnd - 1) : startY;
            if (m.QtEnd == m.QtStart + 1 && h > pageH)
                endY = startY + h - 1; // an object taller than a page runs over the next ones
        }
        const int sp = pageOf(startY), ep = std::max(sp, pageOf(endY));
        m_itemPages[i] = sp;
        fillTo(sp);
        for (int p = sp; p <= ep; ++p) {
            auto &slot = m_firstItems[size_t(p - 1)];
            if (slot.first >= 0)
                continue;
            int offset = 0;
            if (p > sp && !m.Table && m.QtEnd > m.QtStart + 1) {
                // The first character of the item on this page.
                int lo = m.QtStart, hi = m.QtEnd - 1;
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (pageOf(LineTop(doc, mid)) >= p)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                offset = lo - m.QtStart;
            }
            slot = {int(i), offset};
        }
        lastStarted = int(i);
        if (OnFormatting && sp > 1 && (i == 0 || m_itemPages[i - 1] < sp))
            OnFormatting(sp - 1, rvpsProceeding);
    }
    fillTo(pageCount + 1);
    ToSourceItems(where);
    m_formatted = true;
    if (OnFormatting) {
        OnFormatting(pageCount, rvpsProceeding);
        OnFormatting(pageCount, rvpsFinished);
    }
    return pageCount;
}

void RVPrint::ToSourceItems(const std::vector<RVMappedItem> &where)
{
    // The laid-out document is read back item by item, but an item that made no characters
    // (an empty text) is not there and the numbers after it would name the wrong items: the
    // answers go by the ids the items were built under, in the source's numbers.
    const std::vector<int> &ids = m_body->mapping.RootItemIds();
    const size_t count = ids.size();
    QHash<int, int> sourceOfId, mappedOfId;
    for (size_t s = 0; s < count; ++s)
        if (ids[s] > 0)
            sourceOfId.insert(ids[s], int(s));
    for (size_t j = 0; j < where.size(); ++j)
        if (where[j].Id > 0 && !mappedOfId.contains(where[j].Id))
            mappedOfId.insert(where[j].Id, int(j));
    // A source item that is not there lies where its paragraph goes on: with the next item
    // when it starts a paragraph, else with the item before.
    std::vector<int> mappedOf(count, -1);
    for (size_t s = 0; s < count; ++s)
        mappedOf[s] = ids[s] > 0 ? mappedOfId.value(ids[s], -1) : -1;
    for (size_t s = 0; s < count; ++s) {
        if (mappedOf[s] >= 0)
            continue;
        const bool forward = s < m_sourceParaStarts.size() && m_sourceParaStarts[s];
        int found = -1;
        if (forward)
            for (size_t k = s + 1; k < count && found < 0; ++k)
                found = mappedOf[k];
        for (size_t k = s; k-- > 0 && found < 0;)
            found = mappedOf[k];
        for (size_t k = s + 1; k < count && found < 0; ++k)
            found = mappedOf[k];
        mappedOf[s] = found;
    }
    std::vector<int> itemPages(count, 1);
    std::vector<double> tableWidths(count, -1.0);
    for (size_t s = 0; s < count; ++s) {
        const int j = mappedOf[s];
        if (j < 0 || size_t(j) >= where.size())
            continue;
        itemPages[s] = m_itemPages[size_t(j)];
        if (ids[s] > 0 && where[size_t(j)].Id == ids[s])
            tableWidths[s] = m_tableWidths[size_t(j)];
    }
    for (auto &slot : m_firstItems) {
        if (slot.first < 0 || size_t(slot.first) >= where.size())
            continue;
        // A position without an id of its own (an empty last line) belongs to the item before.
        int j = slot.first;
        while (j > 0 && !sourceOfId.contains(where[size_t(j)].Id))
            --j;
        slot.first = sourceOfId.value(where[size_t(j)].Id, slot.first);
    }
    m_itemPages = std::move(itemPages);
    m_tableWidths = std::move(tableWidths);
}

void RVPrint::RequirePage(int pageNo) const
{
    if (pageNo < 1 || pageNo > PagesCount())
        throw Exception(QStringLiteral("Page %1 does not exist (the document has %2 pages).").arg(pageNo).arg(PagesCount()));
}

int RVPrint::GetFirstItemOnPage(int pageNo) const
{
    RequirePage(pageNo);
    return m_firstItems[size_t(pageNo - 1)].first;
}

void RVPrint::GetFirstItemOnPageEx(int pageNo, int &itemNo, int &offsetInItem) const
{
    RequirePage(pageNo);
    itemNo = m_firstItems[size_t(pageNo - 1)].first;
    offsetInItem = m_firstItems[size_t(pageNo - 1)].second;
}

int RVPrint::GetPageNoForItem(int itemNo) const
{
    if (itemNo < 0 || itemNo >= int(m_itemPages.size()))
        throw Exception(QStringLiteral("Item %1 is not in the paginated document.").arg(itemNo));
    return m_itemPages[size_t(itemNo)];
}

double RVPrint::TableLaidOutWidth(int itemNo, double dpi) const
{
    if (itemNo < 0 || itemNo >= int(m_tableWidths.size()) || m_tableWidths[size_t(itemNo)] < 0)
        return -1;
    return m_tableWidths[size_t(itemNo)] * dpi / kRVPrintDpi;
}

void RVPrint::DrawBand(QPainter &painter, QTextDocument &doc, const QPointF &at) const
{
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = QRectF(QPointF(0, 0), doc.size());
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

namespace {
RVPrint::HeaderFooterRule &GlobalHeaderFooterRule()
{
    static RVPrint::HeaderFooterRule rule;
    return rule;
}
} // namespace

void RVPrint::SetHeaderFooterRule(HeaderFooterRule rule) { GlobalHeaderFooterRule() = std::move(rule); }

bool RVPrint::HasHeaderFooter(int pageNo) const
{
    if (pageNo == 1 && NoHeaderFooterOnFirstPage)
        return false;
    if (pageNo == PagesCount() && NoHeaderFooterOnLastPage)
        return false;
    return !GlobalHeaderFooterRule() || GlobalHeaderFooterRule()(pageNo);
}

void RVPrint::DrawPage(int pageNo, QPainter &painter, const QRectF &target, bool preview)
{
    RequirePage(pageNo);
    const QRectF page = PageRect(), print = PrintRect();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.width(), target.height() / page.height());
    painter.setClipRect(page, Qt::IntersectClip);
    painter.fillRect(page, Qt::white);
    if (OnPagePrepaint) {
        painter.save();
        OnPagePrepaint(*this, pageNo, painter, preview, page, print);
        painter.restore();
    }
    const bool bands = HasHeaderFooter(pageNo);
    if (bands && m_header)
        DrawBand(painter, m_header->doc, QPointF(print.left(), Units(HeaderYMM)));
    if (bands && m_footer)
        DrawBand(painter, m_footer->doc,
                 QPointF(print.left(), page.height() - Units(FooterYMM) - m_footer->doc.size().height()));

    painter.setClipRect(print, Qt::IntersectClip);
    const double pageH = LayoutHeight(print.height());
    const double top = (pageNo - 1) * pageH;
    painter.translate(print.left(), print.top() - top);
    DrawBody(painter, pageNo, pageH, print.width());
    painter.restore();
    if (OnHyperlinkRun)
        ReportHyperlinkRuns(pageNo);
}

void RVPrint::FindCarriedBlocks() const
{
    m_carriedFound = true;
    const int pages = PagesCount();
    m_carried.assign(size_t(pages), {});
    const double pageH = LayoutHeight(PrintRect().height());
    m_drawnTo.resize(size_t(pages));
    for (int p = 1; p <= pages; ++p)
        m_drawnTo[size_t(p - 1)] = p * pageH;
    QTextDocument &doc = m_body->doc;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    auto pageOf = [&](double y) { return std::clamp(int(std::floor((y + kEpsilon) / pageH)) + 1, 1, pages); };
    // Table cells' paragraphs too: the document's blocks are all of them, in order.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *tl = block.layout();
        if (!tl || tl->lineCount() == 0 || !block.isVisible())
            continue;
        const QRectF br = layout->blockBoundingRect(block);
        // The rectangle's corner is the layout's origin, which its lines are placed from.
        const double originY = br.top();
        // A line stands on the page its baseline is on: the spacing above a line may begin
        // at the foot of one page while its text is on the next. Only a line taller than a
        // page (a tall picture) runs on over the next ones.
        auto lineStarts = [&](int l) {
            const QTextLine line = tl->lineAt(l);
            return line.height() > pageH ? pageOf(originY + line.y()) : pageOf(originY + line.y() + line.ascent());
        };
        const int first = lineStarts(0);
        const int last = std::max(pageOf(br.bottom()), lineStarts(tl->lineCount() - 1));
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            const double y = originY + line.y();
            const int on = lineStarts(l);
            if (on > pageOf(y) && line.height() <= pageH) {
                // Its top is on the page before: that page's drawing ends above it.
                double &to = m_drawnTo[size_t(on - 2)];
                to = std::min(to, y);
            }
        }
        for (int page = first + 1; page <= last; ++page) {
            CarriedBlock carried;
            carried.Block = block.blockNumber();
            const double bandTop = (page - 1) * pageH;
            for (int l = 0; l < tl->lineCount(); ++l) {
                const QTextLine line = tl->lineAt(l);
                const double y = originY + line.y();
                const int on = lineStarts(l);
                if (on == page || (on < page && line.height() > pageH && y + line.height() > bandTop + kEpsilon))
                    carried.Lines.push_back(l);
            }
            m_carried[size_t(page - 1)].push_back(std::move(carried));
        }
    }
}

void RVPrint::DrawBody(QPainter &painter, int pageNo, double pageH, double width) const
{
    QTextDocument &doc = m_body->doc;
    if (!m_carriedFound)
        FindCarriedBlocks();
    const double top = (pageNo - 1) * pageH;
    const std::vector<CarriedBlock> &carried = m_carried[size_t(pageNo - 1)];
    // The paragraphs begun on an earlier page are left to the loop below: the layout's
    // drawing of a paragraph paints the line above the area asked for too. Its band ends
    // above the first line whose text is on the next page.
    std::vector<QTextBlock> hidden;
    for (const CarriedBlock &c : carried) {
        QTextBlock b = doc.findBlockByNumber(c.Block);
        if (b.isValid() && b.isVisible()) {
            b.setVisible(false);
            hidden.push_back(b);
        }
    }
    struct Unhide {
        std::vector<QTextBlock> &blocks;
        ~Unhide()
        {
            for (QTextBlock &b : blocks)
                b.setVisible(true);
        }
    } unhide{hidden};
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    const double drawnTo = std::min(m_drawnTo[size_t(pageNo - 1)], top + pageH) - kEpsilon;
    ctx.clip = QRectF(0, top - kEpsilon, width, std::max(0.0, drawnTo - (top - kEpsilon)));
    doc.documentLayout()->draw(&painter, ctx);
    // A line of a hidden paragraph draws nothing: they are shown again first.
    for (QTextBlock &b : hidden)
        b.setVisible(true);
    hidden.clear();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QRectF band(0, top, width, pageH);
    for (const CarriedBlock &c : carried) {
        const QTextBlock b = doc.findBlockByNumber(c.Block);
        if (!b.isValid())
            continue;
        const QRectF br = layout->blockBoundingRect(b);
        const QBrush bg = b.blockFormat().background();
        if (bg.style() != Qt::NoBrush && br.intersects(band))
            painter.fillRect(br.intersected(band), bg);
        if (c.Lines.empty())
            continue;
        QTextLayout *tl = b.layout();
        // Lines are placed from the layout's origin, the bounding rectangle's corner.
        const QPointF origin = br.topLeft();
        // A line draws from the shaped text, which the layout frees after each drawing:
        // a drawing of no line (the area asked for lies above the first) shapes it again
        // and keeps it for the lines drawn one by one.
        const bool cached = tl->cacheEnabled();
        tl->setCacheEnabled(true);
        painter.save();
        painter.setPen(Qt::black);
        tl->draw(&painter, origin - tl->position(), {}, QRectF(0, origin.y() + tl->lineAt(0).y() - 100, 1, 1));
        for (const int l : c.Lines)
            tl->lineAt(l).draw(&painter, origin);
        painter.restore();
        tl->setCacheEnabled(cached);
    }
}

void RVPrint::ReportHyperlinkRuns(int pageNo) const
{
    const std::shared_ptr<RVStyle> &sheet = m_body->mapping.StylePtr();
    if (!sheet)
        return;
    const QRectF print = PrintRect();
    const double pageH = LayoutHeight(print.height());
    if (!m_linkRunsFound) {
        // Once per layout: every line of every link run, with the page it stands on.
        m_linkRunsFound = true;
        m_linkRuns.clear();
        QTextDocument &doc = m_body->doc;
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            QRectF br;
            bool placed = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const QTextCharFormat f = frag.charFormat();
                if (!f.hasProperty(rvfpStyleNo))
                    continue;
                const int styleNo = f.intProperty(rvfpStyleNo);
                if (!sheet->TextStyles.IsValid(styleNo) || !sheet->TextStyles[styleNo].Jump)
                    continue;
                if (!placed) {
                    br = layout->blockBoundingRect(block);
                    placed = true;
                }
                const int from = frag.position() - block.position(), to = from + frag.length();
                for (int l = 0; l < lines->lineCount(); ++l) {
                    const QTextLine line = lines->lineAt(l);
                    const int a = std::max(from, line.textStart()), b = std::min(to, line.textStart() + line.textLength());
                    if (a >= b)
                        continue;
                    const double y = br.top() + line.y();
                    const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
                    LinkRun run;
                    run.Page = int(std::floor((y + kEpsilon) / pageH)) + 1;
                    run.Rect = QRectF(br.left() + std::min(x1, x2), y - (run.Page - 1) * pageH, std::abs(x2 - x1), line.height())
                                   .translated(print.left(), print.top());
                    run.Tag = f.stringProperty(rvfpTag);
                    run.StyleNo = styleNo;
                    m_linkRuns.push_back(std::move(run));
                }
            }
        }
        // By page, each page's runs in document order: a page finds its own without
        // reading every run of the document.
        std::stable_sort(m_linkRuns.begin(), m_linkRuns.end(), [](const LinkRun &a, const LinkRun &b) { return a.Page < b.Page; });
    }
    const auto [from, to] = std::equal_range(m_linkRuns.begin(), m_linkRuns.end(), pageNo, LinkRunPageOrder{});
    for (auto it = from; it != to; ++it)
        OnHyperlinkRun(pageNo, it->Rect, it->Tag, it->StyleNo);
}

QImage RVPrint::PageImage(int pageNo, int dpi)
{
    RequirePage(pageNo);
    dpi = std::clamp(dpi, 10, 1200);
    const QSizeF s = PageSizeUnits() * (double(dpi) / kRVPrintDpi);
    QImage img(s.toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawPage(pageNo, p, QRectF(QPointF(0, 0), QSizeF(img.size())));
    return img;
}

void RVPrint::Print(QPrinter &printer, int fromPage, int toPage, bool preview)
{
    if (!m_formatted)
        FormatPages();
    printer.setFullPage(true);
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(m_orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("The printer could not be started."));
    const int first = std::max(1, fromPage);
    const int last = toPage <= 0 ? PagesCount() : std::min(toPage, PagesCount());
    const QRectF target = printer.paperRect(QPrinter::DevicePixel);
    for (int p = first; p <= last; ++p) {
        if (p > first)
            printer.newPage();
        DrawPage(p, painter, QRectF(QPointF(0, 0), target.size()), preview);
    }
    painter.end();
}

int RVPrint::Preview(QWidget *parent, const QString &title)
{
    if (!m_formatted)
        FormatPages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(m_orientation);
    QPrintPreviewDialog dialog(&printer, parent ? parent : MainWindow());
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *pr) {
        // No exception may leave a Qt signal: a page that fails stays blank in the preview.
        try {
            Print(*pr, 1, 0, true);
        } catch (const std::exception &) {
        }
    });
    return ShowModal(dialog);
}

} // namespace qv
