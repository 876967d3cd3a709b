#pragma once
// A page that uses every feature the RTF and HTML formats carry, for the tests that hand our
// files to other programs and read theirs back.

#include "platform/richtext/RVDocument.h"

namespace qv::test {

// Run formats (bold, italic, underline, colour on a background, superscript after text and
// two in a row, subscript), Greek, Cyrillic and Chinese text, centred and right-aligned and
// indented paragraphs, a tab, a bulleted list, a numbered list interrupted by a note, two PNG
// pictures, a line, a page break, a bordered 3x3 table with a cell merged across and one
// merged down, an external link and a link to a checkpoint.
RVDocument MakeFeaturePage();

// The texts of the page, each of which every reader must keep.
QStringList FeaturePageTexts();

// A 2x2 table as LibreOffice writes it in HTML: no table border, the cell borders in CSS.
// A1 has its top, bottom and left sides, B1 all four (so A1 and B1 share one line), A2 only
// a red bottom, B2 none.
QByteArray BorderedCellsHtml();
struct CellSides {
    const char *text;
    int sides;  // rvcb bits
    int color;  // of the visible sides
};
inline const CellSides kBorderedCells[] = {
    {"A1", 1 | 2 | 8, 0x000000}, {"B1", 15, 0x000000}, {"A2", 8, 0x0000FF}, {"B2", 0, 0x000000}};

} // namespace qv::test
