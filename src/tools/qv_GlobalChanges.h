#pragma once
// Global changes: the operations the per-page run applies to a stored page's two regions
// (the non-scrolling header and the main text). An operation changes the documents it is
// handed and says which of them changed; the run reads both regions before it and writes
// what changed in one post after it, so a page is changed whole or not at all.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace qv {

struct TPageRegions {
    RVDocument *Header = nullptr; // nullptr for a popup, which has none, or an empty region
    RVDocument *Main = nullptr;   // nullptr for an empty region
};

struct TPageChange {
    bool Header = false;
    bool Main = false;
};

using TPageOperation = std::function<TPageChange(TPageRegions &regions)>;

// A stored region: zipped or plain RVF; an empty one is an empty document. A region that
// cannot be read raises, so that the page is left as it is stored.
std::optional<RVDocument> ReadStoredRegion(const QByteArray &stored);
// A region as it is stored: RVF, zipped.
QByteArray PackRegion(const RVDocument &doc);

// Where "Add" puts its document.
enum class TGlobalAddPlacement {
    StartOfFirstParagraph = 0, // "Append to the Beginning of the First paragraph"
    EndOfLastParagraph = 1,    // "Append to the End of the Last paragraph"
    NewFirstParagraph = 2,     // "Add as a New paragraph at the Top"
    NewLastParagraph = 3,      // "Add as a New paragraph at the Bottom"
};
// The add document placed into doc, its styles merged into doc's sheet.
void AddDocument(RVDocument &doc, const RVDocument &add, TGlobalAddPlacement placement);
// "Add": the document into each checked region that has text.
TPageOperation GlobalAddOperation(RVDocument add, TGlobalAddPlacement placement, bool header, bool mainText);

// "FindTextStyles": a text style matches when every checked find value equals its own (the
// style set compares bold, italic and underline; a struck-out style never matches); each
// checked replacement value is then set. Unset values are unchecked boxes.
struct TTextStyleValues {
    std::optional<QString> FontName;
    std::optional<int> Size;
    std::optional<int> Color;
    std::optional<int> StyleSet; // fsBold | fsItalic | fsUnderline
};
// Changes doc's sheet; true when a style matched. A match of style 0 follows the style-0 rule:
// a copy of the changed style 0 is appended and every text item of style 0 (in table cells at
// any depth too) is switched to it.
bool FindTextStyles(RVDocument &doc, const TTextStyleValues &find, const TTextStyleValues &replace);
TPageOperation GlobalFindTextStylesOperation(TTextStyleValues find, TTextStyleValues replace);

// "ChangeFontTo": every text style takes the font, then the style-0 rule; both regions.
void ChangeFontTo(RVDocument &doc, const QString &fontName);
TPageOperation GlobalChangeFontOperation(QString fontName);

// "Delete": the checked regions are emptied.
TPageOperation GlobalDeleteOperation(bool header, bool mainText);

// "FindParaStyles": a paragraph style matches when every checked find value equals its own
// (the three indents are one value, spacing before, after and line spacing another); each
// checked replacement value is then set. A match of style 0 follows the style-0 rule for
// paragraphs: a copy is appended and the items of paragraph style 0 switch to it; a table of
// another paragraph style has its cells walked, one of style 0 is switched itself.
struct TParaIndents {
    int Left = 0, Right = 0, First = 0;
    bool operator==(const TParaIndents &) const = default;
};
struct TParaSpacing {
    int Before = 0, After = 0, LineSpacing = 100; // line spacing in percent
    bool operator==(const TParaSpacing &) const = default;
};
struct TParaStyleValues {
    std::optional<int> Alignment; // rvaLeft ... rvaJustify
    std::optional<int> BackColor;
    std::optional<TParaIndents> Indents;
    std::optional<TParaSpacing> Spacing;
};
bool FindParaStyles(RVDocument &doc, const TParaStyleValues &find, const TParaStyleValues &replace);
TPageOperation GlobalFindParaStylesOperation(TParaStyleValues find, TParaStyleValues replace, bool header,
                                             bool mainText);

// "ReplaceTextWithVariable": every whole-word occurrence of text (letter case ignored; in
// table cells too) becomes the token in a protected variable style of its own, appended for
// each insertion. onInserted is told of each one. Returns the number replaced.
int ReplaceTextWithVariable(RVDocument &doc, const QString &text, const QString &token,
                            const std::function<void()> &onInserted = {});
TPageOperation GlobalReplaceWithVariableOperation(QString text, QString token, bool header, bool mainText,
                                                  std::function<void()> onInserted);
// Contents titles and keywords: the first occurrence of text (letter case kept) replaced by
// the token; nullopt when the text does not occur.
std::optional<QString> ReplaceFirstOccurrence(const QString &in, const QString &text, const QString &token);

} // namespace qv
