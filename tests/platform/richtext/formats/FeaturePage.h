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

} // namespace qv::test
