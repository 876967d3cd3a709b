#pragma once
// Tidies a document read from another format (HTML, RTF) before it is used: text items of
// one style that follow each other in a line are joined, empty text items are dropped, and
// the paragraph marks the model relies on are put right. What the reader got stays: text,
// styles, tags, checkpoints, empty paragraphs and every non-text item.

#include "platform/richtext/RVDocument.h"

namespace qv {

struct RVNormalizeResult {
    int MergedItems = 0;  // text items joined to the one before
    int DroppedItems = 0; // empty text items removed
    bool operator==(const RVNormalizeResult &) const = default;
};

// Works on the document and, recursively, on the documents of its table cells.
//  - A text item joins the text item before it when both have the same style, tag and extra
//    properties, it continues the same line and carries no checkpoint.
//  - An empty text item goes unless it is all its paragraph holds (an empty paragraph); its
//    paragraph start or line break and its checkpoint pass to the item after it, and an item
//    whose checkpoint could go nowhere stays.
//  - The first item, the item after a table, tables and page breaks start paragraphs; the
//    items of a paragraph share its paragraph style.
RVNormalizeResult RVNormalize(RVDocument &doc);

} // namespace qv
