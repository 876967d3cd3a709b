/*
 * Turns the page settings of a documentation record into the geometry of a print job and draws the
 * page numbers while it runs. DocPageSetupOf reads the record into a plain TDocPageSetup, and
 * ApplyDocPageSetup hands its margins and cover flags to the RVPrint and installs a handler that
 * paints each page's number. That handler takes the page count and the cover flags from the shared
 * I_DOC_ and BO_DOC_ values at painting time, not from the setup, so these must be set before
 * pages are painted.
 */
#include "outputs/qv_PrintPages.h"

#include "common/qv_Log.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/formats/RVPrint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

// Replaces the first occurrence of each marker, matching case; 9 and 12 are the lengths of the
// markers. "Page [PAGE_NO] of [PAGE_TOTAL]" with 3 and 12 gives "Page 3 of 12".
QString PageNumberText(const QString &format, int pageNo, int pageCount)
{
    QString text = format;
    const qsizetype no = text.indexOf(QLatin1String("[PAGE_NO]"));
    if (no >= 0)
        text.replace(no, 9, QString::number(pageNo));
    const qsizetype total = text.indexOf(QLatin1String("[PAGE_TOTAL]"));
    if (total >= 0)
        text.replace(total, 12, QString::number(pageCount));
    return text;
}

// Covers carry no number but still count, so the page after a front cover shows 2. The drawn text
// is returned for the log, and an empty result means that nothing was drawn or the format was
// empty.
QString DrawPageNumber(QPainter &painter, int pageNo, int pageCount, bool frontCover, bool backCover,
                       const TPageNumberStyle &style, const QRectF &pageRect, const QRectF &printRect)
{
    if (pageNo == 1 && frontCover)
        return QString();
    if (pageNo == pageCount && backCover)
        return QString();
    const QString text = PageNumberText(style.Format, pageNo, pageCount);
    DrawPageNumberText(painter, text, style, pageRect, printRect);
    return text;
}

void DrawPageNumberText(QPainter &painter, const QString &text, const TPageNumberStyle &style, const QRectF &pageRect,
                        const QRectF &printRect)
{
    // A size of zero or less counts as 10 points. The conversion rounds to whole units: 10 points
    // are 13.33 and become 13, 12 points become 16.
    QFont font(style.FontName.isEmpty() ? QStringLiteral("Liberation Sans") : style.FontName);
    // Points to page units (96 per inch).
    font.setPixelSize(qMax(1, int(double(style.Size > 0 ? style.Size : 10) * 96.0 / 72.0 + 0.5)));
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setUnderline(style.Underline);
    // Measured for the device being painted on, so that centred and right-aligned text matches the
    // width it is drawn with.
    const QFontMetricsF fm(font, painter.device());
    const double w = fm.horizontalAdvance(text);
    double x = 0;
    // The centre position is cut to a whole unit: edges 50 and 550 with a text 41 wide give 279.5,
    // so 279. An unknown alignment starts at 0 of the canvas, outside the print area's margin.
    switch (style.Alignment) {
    case 0: x = printRect.left(); break;
    case 1: x = double(int((printRect.left() + printRect.right() - w) / 2)); break;
    case 2: x = printRect.right() - w; break;
    default: x = 0; break;
    }
    // The header position counts from the canvas origin, the footer position from the bottom of
    // the print area. With a print area ending at 1050, spacing 30 and offset 150 the footer would
    // be at 1230; on a page 1123 high and with text 15 high it is held at 1107.
    const double top = style.InHeader ? double(style.HeaderSpacing)
                                      : printRect.bottom() + style.FooterSpacing + style.FooterNumberOffset;
    // The offsets were made for a finer canvas: a number they put off the page stays at its edge.
    const double y = qBound(pageRect.top(), top, pageRect.bottom() - fm.height() - 1);
    // Restored below, so the number's font and pen do not carry over into the page content. The
    // ascent is added because drawText at a point takes the baseline, while y is the top of the
    // text.
    painter.save();
    painter.setFont(font);
    painter.setPen(TColorToQColor(style.Color));
    painter.drawText(QPointF(x, y + fm.ascent()), text);
    painter.restore();
}

// Only text that is no number falls back to 150; "0" and negative offsets are kept.
int FooterNumberOffsetOf(const QString &property151)
{
    bool ok = false;
    const int v = property151.trimmed().toInt(&ok);
    return ok ? v : 150;
}

TDocPageSetup DocPageSetupOf(DataSet *documentation, int pageSizeIndex, int orientation, int footerNumberOffset)
{
    TDocPageSetup s;
    s.PageSizeIndex = pageSizeIndex;
    s.Orientation = orientation;
    // Set before the early return, so these three arguments hold even without a usable record;
    // everything else then keeps its default.
    s.Numbers.FooterNumberOffset = footerNumberOffset;
    if (!documentation || !documentation->Active() || documentation->IsEmpty())
        return s;
    DataSet &doc = *documentation;
    auto str = [&](const char16_t *name) {
        Field *f = doc.FindField(QStringView(name));
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    auto num = [&](const char16_t *name) {
        bool ok = false;
        const int v = str(name).trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    auto flag = [&](const char16_t *name) {
        Field *f = doc.FindField(QStringView(name));
        return f && !f->IsNull() && f->AsBoolean();
    };
    // Gives -1 for a missing or unreadable value, where num gives 0. A margin of 0 mm thus stays
    // different from one not set, which ApplyPageGeometry skips.
    auto mm = [&](const char16_t *name) {
        bool ok = false;
        const int v = str(name).trimmed().toInt(&ok);
        return ok ? double(v) : -1.0;
    };
    s.LeftMM = mm(u"LeftM");
    s.RightMM = mm(u"RightM");
    s.TopMM = mm(u"TopM");
    s.BottomMM = mm(u"BottomM");
    s.HeaderMM = mm(u"HeaderSpacing");
    s.FooterMM = mm(u"FooterSpacing");
    s.FrontCover = flag(u"IncludeFrontPage");
    s.BackCover = flag(u"IncludeBackCover");
    s.PageNumbers = flag(u"IncludePageNumbers");
    TPageNumberStyle &n = s.Numbers;
    n.Format = str(u"PageNumberFormat");
    n.FontName = str(u"PNFont");
    n.Size = num(u"PNSize");
    // Text that is no number gives 0, which is black.
    n.Color = TColor(str(u"PNColor").trimmed().toLongLong());
    n.Bold = flag(u"PNStyleBold");
    n.Italic = flag(u"PNStyleItalic");
    n.Underline = flag(u"PNStyleUnderline");
    n.Alignment = num(u"PNAlignment");
    n.InHeader = flag(u"PNShowInHeader");
    // The two spacings are read a second time as plain numbers, because the number is placed in
    // page units while HeaderMM and FooterMM go to the printer in millimetres.
    n.HeaderSpacing = num(u"HeaderSpacing");
    n.FooterSpacing = num(u"FooterSpacing");
    return s;
}

void ApplyPageGeometry(RVPrint &print, const TDocPageSetup &setup)
{
    // Index 2 is the fallback when the stored page size is refused.
    if (!print.SetPageSizeIndex(setup.PageSizeIndex))
        print.SetPageSizeIndex(2);
    print.SetOrientation(setup.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const std::pair<double, double RVPrint::*> margins[] = {
        {setup.LeftMM, &RVPrint::LeftMarginMM}, {setup.RightMM, &RVPrint::RightMarginMM},
        {setup.TopMM, &RVPrint::TopMarginMM},   {setup.BottomMM, &RVPrint::BottomMarginMM},
        {setup.HeaderMM, &RVPrint::HeaderYMM},  {setup.FooterMM, &RVPrint::FooterYMM}};
    // Negative values leave the margin the RVPrint already has.
    for (const auto &[value, member] : margins)
        if (value >= 0)
            print.*member = value;
}

// The handler runs later, during printing, so it holds copies of the style and the callback and
// does not refer to setup.
void ApplyDocPageSetup(RVPrint &print, const TDocPageSetup &setup, std::function<void(const QRectF &)> onPageRect)
{
    ApplyPageGeometry(print, setup);
    print.NoHeaderFooterOnFirstPage = setup.FrontCover;
    print.NoHeaderFooterOnLastPage = setup.BackCover;
    const bool numbers = setup.PageNumbers;
    const TPageNumberStyle style = setup.Numbers;
    print.OnPagePrepaint = [numbers, style, onPageRect](RVPrint &, int pageNo, QPainter &painter, bool, const QRectF &pageRect,
                                                        const QRectF &printRect) {
        try {
            // Called before the test for page numbers, so the callback gets the page rectangle
            // even when numbering is off.
            if (onPageRect)
                onPageRect(pageRect);
            if (!numbers)
                return;
            const QString text = DrawPageNumber(painter, pageNo, I_DOC_PAGE_COUNT, BO_DOC_FRONT_COVER, BO_DOC_BACK_COVER, style,
                                                pageRect, printRect);
            if (text.isEmpty())
                return;
            LogDebug(QStringLiteral("PAGE_NO=") + text);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("RVPrintPagePrepaint exception: ") + QString::fromUtf8(e.what()));
        }
    };
}

} // namespace qv
