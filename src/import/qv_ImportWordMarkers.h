#pragma once
// Topic markers of the Office import: the yellow "<BEGIN TOPIC> "title"" objects that the
// import places at the start of the document and at every page break, the title search that
// names them, and the pages that Finish cuts at them. All of it works on the document model,
// so that the wizard's editor only shows and edits the result.

#include <QString>
#include <memory>
#include <vector>

namespace qv {

class RVDocument;
class TzelButtonPanel;

inline constexpr int kTopicMarkerHeight = 25;
// The marker of a new page: HHType "TAG", the title as its one line, caption, bold 12 point
// font, yellow, raised inner and lowered outer bevel, measured width.
std::unique_ptr<TzelButtonPanel> MakeTopicMarker(const QString &title);
// "<BEGIN TOPIC> "title"" in the UI language.
QString TopicMarkerCaption(const QString &title);
// The caption's width in the marker's font, plus 6.
int TopicMarkerWidth(const QString &caption);
// A new title (or the ignore text): line, caption and width follow.
void SetTopicMarkerTitle(TzelButtonPanel &marker, const QString &title);
// The text of an ignored marker ("Ignore this Topic").
QString IgnoreTopicText();

// The marker the item holds, or null.
TzelButtonPanel *TopicMarkerAt(RVDocument &doc, int itemNo);
// Inserts a marker before the item (at the end for ItemCount()), taking over that item's
// paragraph start so that the marker opens the page.
void InsertTopicMarker(RVDocument &doc, int itemNo, const QString &title);

// The first bold, non-empty text from the item on, over at most maxItems items (-1: the rest
// of the document) and 30 paragraphs; "Unknown Title" when there is none.
QString FindTopicTitle(const RVDocument &doc, int fromItem, int maxItems, bool firstMarker);

// Places a marker at the start and one at the start of every page after a page break; the
// number placed. A page break at the very end starts no page.
int PlaceTopicMarkers(RVDocument &doc);

struct TImportPage {
    QString Title;
    int First = 0, Last = 0; // items of the document, both included
};
// The pages the markers that are not ignored begin: each runs to the item before the next
// such marker, the last to the end of the document. Text before the first of them belongs to
// no page.
std::vector<TImportPage> ImportPagesOf(RVDocument &doc);
// Removes every marker (ignored ones too) from the document.
int RemoveTopicMarkers(RVDocument &doc);

} // namespace qv
