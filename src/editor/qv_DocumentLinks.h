#pragma once
// Whether a document (a selection saved as one) holds a link: a text item whose style is a
// hyperlink, table cells included. Applying a text style over such text removes the links,
// so the style boxes ask first.

namespace qv {

class RVDocument;

bool DocumentHoldsLinks(const RVDocument &doc);

} // namespace qv
