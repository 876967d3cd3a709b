#pragma once
// Helpers over page documents and their editors: caret placement, selecting a paragraph
// or a link, replacing text throughout a document, plain UTF-8 text in and out, and the
// removal of empty text items. The compilers run them on hidden editors and documents.

#include <QString>

namespace qv {

class RVDocument;
class RichViewEdit;

// Caret before the first item. An empty document has no such place: the failure is
// logged ("MoveCursorToBOF exception: iItem:...") and the caret stays.
void MoveCursorToBOF(RichViewEdit &editor);
// Caret after the last item; nothing happens in an empty document.
void MoveCursorToEOF(RichViewEdit &editor);

// Selects the whole paragraphs of the selection (or of the caret) in the innermost scope.
void SelectCurrentParagraph(RichViewEdit &editor);

// Selects the link text around the caret (consecutive items of link styles on one line,
// never leaving the table cell) and returns it. With the caret outside a link, or when the
// link is empty or a blank, the text of the caret's item is returned.
QString SelectCurrentLink(RichViewEdit &editor);

// Replaces every occurrence (letter case ignored, within one text item) through the
// editor, keeping the formatting; the replacement is typed in the current style. The
// search goes on after each replacement, so a replacement holding the search text ends.
// Returns the number replaced.
int ReplaceAllRv2(RichViewEdit &editor, const QString &search, const QString &replacement);

// Replaces every occurrence (letter case ignored) by rebuilding the document as plain
// text in text style 0 and paragraph style 0: all formatting is lost. Returns the number
// replaced; a document without the search text is left as it is.
int ReplaceAllPlain(RichViewEdit &editor, const QString &search, const QString &replacement);

// Writes the document's plain text (line width 80) as UTF-8 behind EF BB BF, through a
// temporary file. False (logged) when the file cannot be written.
bool SaveRvToUTF8(RichViewEdit &editor, const QString &fileName);

// Replaces the editor's content by the lines of a UTF-8 file (a byte-order mark is not
// content and is dropped), each line a paragraph in the given styles. Raises
// qv::Exception, with the editor unchanged, when the file cannot be read.
void LoadUTF8TextIntoRV(RichViewEdit &editor, const QString &fileName, int textStyleNo, int paraStyleNo);

// Replaces every occurrence of search (case counts) in the text of every text item, table
// cells included, and returns how many were replaced. The search goes on after each
// inserted replacement, so a replacement that holds the search text ends too. Tables whose
// cells changed are marked Changed. An empty search text replaces nothing.
int ReplaceTextInRVData(RVDocument &doc, const QString &search, const QString &replacement);

// Deletes the empty text items that start a paragraph, table cells included; the only
// item of a document stays.
void RemoveEmptyTextItems(RVDocument &doc);

} // namespace qv
