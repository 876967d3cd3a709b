#pragma once
// What printing a page makes of it: the two regions of the page as one document, with the
// embedded controls turned into what paper can show, and the page numbers drawn on each
// printed page of a printable document.

#include "common/qv_Colors.h"
#include "platform/richtext/RVDocument.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

class DataSet;

// The non-scrolling region, a blank paragraph when it holds any text, then the scrolling
// region.
RVDocument AssemblePrintDocument(const RVDocument &nonscroll, const RVDocument &scroll);

struct TPrintControlSources {
    QString ImagesFolder;          // where hot images' pictures lie
    DataSet *Conditions = nullptr; // the project's conditions (ID, Use)
};

// Conditions switched off become their "[$X$IF_CON<id>]" / "[$X$END_CON<id>]" texts, other
// condition markers, buttons, button panels and expandable-paragraph markers go, hot images
// become plain pictures from the images folder, labels pictures of their caption; tables
// are walked cell by cell. False, with
// *error set and the document left part-way, when a picture cannot be read.
bool ReplaceControlsForPrinting(RVDocument &doc, const TPrintControlSources &sources, QString *error);

struct TPageNumberStyle {
    QString Format;   // "[PAGE_NO]" and "[PAGE_TOTAL]" are replaced, the first of each
    QString FontName;
    int Size = 10;    // points
    TColor Color = 0;
    bool Bold = false, Italic = false, Underline = false;
    int Alignment = 0; // 0 left, 1 centre, 2 right of the print area; others at 0
    bool InHeader = false;
    int HeaderSpacing = 0, FooterSpacing = 0;
};

// The text of one page's number.
QString PageNumberText(const QString &format, int pageNo, int pageCount);
// Draws page pageNo's number unless it is a cover page; the painter is in page units.
// The text is kept on the page, whatever the spacing says.
void DrawPageNumber(QPainter &painter, int pageNo, int pageCount, bool frontCover, bool backCover,
                    const TPageNumberStyle &style, const QRectF &pageRect, const QRectF &printRect);

} // namespace qv
