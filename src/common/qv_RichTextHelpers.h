#pragma once
// Helpers over page documents that work on the model alone, without an editor: text
// replacement inside the raw text of items and the removal of empty text items. The
// compilers run them on the documents they build.

#include <QString>

namespace qv {

class RVDocument;

// Replaces every occurrence of search (case counts) in the text of every text item, table
// cells included, and returns how many were replaced. The search goes on after each
// inserted replacement, so a replacement that holds the search text ends too. Tables whose
// cells changed are marked Changed. An empty search text replaces nothing.
int ReplaceTextInRVData(RVDocument &doc, const QString &search, const QString &replacement);

// Deletes the empty text items that start a paragraph, table cells included; the only
// item of a document stays.
void RemoveEmptyTextItems(RVDocument &doc);

} // namespace qv
