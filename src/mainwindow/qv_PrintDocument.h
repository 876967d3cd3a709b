#pragma once
// What printing a page makes of it: the two regions of the page as one document, with the
// embedded controls turned into what paper can show. Page numbers are drawn as the compile
// draws them (outputs/qv_PrintPages.h).

#include "outputs/qv_PrintPages.h"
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

} // namespace qv
