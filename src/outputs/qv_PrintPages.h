#pragma once
// Page numbers of printed documents and the pagination set-up of the printable document.
// The compile (PDF, RTF, printable) and the main window's print commands paginate and
// number pages through these, so the preview shows the pages the contents name.

#include "common/qv_Colors.h"

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace qv {

class DataSet;
class RVPrint;

struct TPageNumberStyle {
    QString Format;   // "[PAGE_NO]" and "[PAGE_TOTAL]" are replaced, the first of each
    QString FontName;
    int Size = 10;    // points
    TColor Color = 0;
    bool Bold = false, Italic = false, Underline = false;
    int Alignment = 0; // 0 left, 1 centre, 2 right of the print area; others at 0
    bool InHeader = false;
    int HeaderSpacing = 0, FooterSpacing = 0;
    int FooterNumberOffset = 150; // project property 151: below the print area's bottom
};

// The text of one page's number: the first "[PAGE_NO]" is the page, the first
// "[PAGE_TOTAL]" the page count.
QString PageNumberText(const QString &format, int pageNo, int pageCount);
// Draws page pageNo's number unless it is a cover page; the painter is in page units.
// The text is kept on the page, whatever the spacing says. Returns the text drawn, empty
// on a cover page.
QString DrawPageNumber(QPainter &painter, int pageNo, int pageCount, bool frontCover, bool backCover,
                       const TPageNumberStyle &style, const QRectF &pageRect, const QRectF &printRect);
// Draws a page number's text, already made, in the style's font at its place.
void DrawPageNumberText(QPainter &painter, const QString &text, const TPageNumberStyle &style, const QRectF &pageRect,
                        const QRectF &printRect);

// How the printed document is paginated: paper, margins and the header and footer distance
// in millimetres (the Documentation row's LeftM .. FooterSpacing), covers and page numbers.
struct TDocPageSetup {
    int PageSizeIndex = 2; // position 1 .. 19 of the page-size list (2 is A4)
    int Orientation = 0;   // 1 landscape
    // Below 0 (a field not set): the layout keeps its own.
    double LeftMM = -1, RightMM = -1, TopMM = -1, BottomMM = -1, HeaderMM = -1, FooterMM = -1;
    bool FrontCover = false, BackCover = false;
    bool PageNumbers = false;
    TPageNumberStyle Numbers;
};

// The set-up from the Documentation row (a missing row or field reads as empty), the paper
// and property 151.
TDocPageSetup DocPageSetupOf(DataSet *documentation, int pageSizeIndex, int orientation, int footerNumberOffset);
// The footer offset of property 151: 150 when it is not a number.
int FooterNumberOffsetOf(const QString &property151);

// Paper, orientation and margins onto a pagination.
void ApplyPageGeometry(RVPrint &print, const TDocPageSetup &setup);
// The geometry, the cover rules and the page-number pre-paint, which draws with the
// globals BO_DOC_FRONT_COVER, BO_DOC_BACK_COVER and I_DOC_PAGE_COUNT as they are when a
// page is drawn. onPageRect, when given, receives every drawn page's rectangle first.
void ApplyDocPageSetup(RVPrint &print, const TDocPageSetup &setup,
                       std::function<void(const QRectF &pageRect)> onPageRect = {});

} // namespace qv
