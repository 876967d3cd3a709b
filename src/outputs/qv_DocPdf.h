#pragma once
// Routines of the PDF output stage that stand on their own: the font substitution, the
// mapping of link rectangles and the outline's parent rule.

#include <QRectF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

struct DocCompileState;
struct TContentsEntry;

// A font name the PDF writer is given another font for: it holds a character other than a
// blank, "-", a digit or one of the codes 65 ("A") to 122 ("z").
bool PdfFontNeedsReplacement(const QString &fontName);
// The replacement: the preferred font when installed, else the first installed of "MS
// Song", "SimSun" and "Mingliu", else "Arial".
QString PdfReplacementFont(const QString &preferred, const QStringList &installedFamilies);
// Gives every text style of rvAll whose font needs it the replacement; the count changed.
int SubstitutePdfFonts(DocCompileState &st);

// Copies the PDF settings into the document object and begins the document; false when
// the first page came out too small to draw on (the document is then aborted).
bool SetPdfOptions(DocCompileState &st);

// A rectangle of a paginated page (page units) on the PDF canvas where that page is drawn
// into drawRect.
QRectF MapPageRectToCanvas(const QRectF &run, const QRectF &pageRect, const QRectF &drawRect);

// The outline entry each node goes under: the entry in the slot of its nearest ancestor
// that has one, -1 (the top level) when none has.
int OutlineParentEntry(const std::vector<TContentsEntry> &nodes, int node, const std::vector<int> &entrySlots);

// The value of a "name=value" list for a name, names compared without letter case as a
// string list's lookup compares them; empty when the list has none.
QString ListValue(const QStringList &list, const QString &name);
// The same look-up for many names in one list: the list is read once.
class TListValues {
public:
    explicit TListValues(const QStringList &list);
    QString Value(const QString &name) const;

private:
    QHash<QString, QString> m_values; // by the name folded to one case; the first of a name
};

} // namespace qv
