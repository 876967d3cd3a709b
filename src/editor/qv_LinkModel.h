#pragma once
// Links and anchors in page documents, without an editor: the walks that list, rename and
// find anchor objects, unlink the items of a Links row, list the links of a page, and the
// rules that turn a Links row into a URL or an address the shell may open.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class RVDocument;
class RVControl;
struct RVItem;

// The control class and item name of anchor objects.
inline const QString AnchorControlClass = QStringLiteral("TRzToolButton");
inline const QString AnchorItemName = QStringLiteral("Bookmark");

bool IsAnchorItem(const RVItem &item);

// Every anchor object's full text (its hint), tables' cells included, in document order.
void CollectAnchorNames(const RVDocument &doc, QStringList &list);
// The anchor names for the submenu: the hint up to the first " [".
void CollectAnchorMenuNames(const RVDocument &doc, QStringList &list);
// The first 31 names, sorted: what the "Link to an Anchor on this Page" submenu offers.
QStringList AnchorMenuEntries(QStringList names);
// Anchors whose hint is in oldTexts take the new text at the same position; the number changed.
int RenameAnchorsInDocument(RVDocument &doc, const QStringList &oldTexts, const QStringList &newTexts);

// Name and help ID of an anchor's hint as the anchor click reads it. The name is cut at
// " [" (not at the first blank), so a name with blanks survives an edit; no " [" gives the
// whole hint and help ID "0".
void SplitAnchorHint(const QString &hint, QString &name, QString &helpId);
// The hint an edit makes: the name, with " [" help ID "]" unless the help ID is empty or "0".
QString AnchorHint(const QString &name, const QString &helpId);

// A document position of one item: the document that holds it (a cell's) and its number.
struct TItemRef {
    RVDocument *Doc = nullptr;
    int ItemNo = -1;
    QList<int> Path; // table item, row, column ... from the top document down to Doc
    explicit operator bool() const { return Doc != nullptr; }
};
// The first anchor object whose whole hint equals the text (cells row by row).
TItemRef FindAnchor(RVDocument &doc, const QString &hint);
// Calls fn for every item of the document and its tables' cells (a table before its cells).
void ForEachItem(RVDocument &doc, const std::function<void(RVDocument &, int itemNo, const QList<int> &path)> &fn);

// Unlinks every text item of a link style whose tag is the link ID, tables included: the
// tag goes and the item takes a copy of its style without the link flag and underline, in
// black. Pasted copies carrying the same tag are unlinked too. The number unlinked.
int UnlinkInDocument(RVDocument &doc, int linkId);
// The style an unlinked item takes (appended to the sheet unless an equal one exists).
int UnlinkedStyle(RVDocument &doc, int styleNo, int color);

// What following an internet link may open: web and mail addresses only ("www." opens as
// http). Empty when the target is refused.
QString OpenableAddress(const QString &target);

// The URL of a link exported from a page editor.
struct TLinkUrlRow {
    bool Found = false;
    QString LinkType, LinkToCS, Bookmark;
};
QString LinkExportUrl(const QString &tag, const TLinkUrlRow &row, const QString &currentContextString,
                      const QString &htmlExtension);

} // namespace qv
