#pragma once
// Replace All in pages that are not open: a stored page's documents are searched and changed
// as the page editor's search and typing change them in the editors, so that a page without a
// match is never loaded and a changed one is stored without a trip through the editors.
//
// Only documents of plain text items are changed here (no tables, pictures, controls, tabs,
// protected styles); for anything else, and for the few matches whose replacement the editor
// would give another item (a whole item replaced, text typed against a neighbour of the same
// style), the walk loads the page into the editors as before. (In qv_Find.cpp.)

#include "platform/richtext/RVDocument.h"

#include <QString>

namespace qv {

// Whether one text item of the document (table cells included) holds the text, letter case
// ignored unless matchCase: the editor finds nothing in a document without one.
bool StoredTextMayMatch(const RVDocument &doc, const QString &find, bool matchCase);

// Whether the document holds only what ReplaceInStoredText follows exactly.
bool StoredTextReplaceable(const RVDocument &doc);

struct TStoredReplace {
    int Count = 0;
    // False when a match needs the editor (the document is then left half changed: work on a
    // copy).
    bool Followed = true;
};

// Every match from the document's start on, replaced as TfrmFind replaces them in an editor:
// the editor's text search (rvseoMatchCase, rvseoWholeWord; a match lies inside one text
// item) and its typing of the replacement in the matched item's place.
TStoredReplace ReplaceInStoredText(RVDocument &doc, const QString &find, const QString &with, int options);

} // namespace qv
