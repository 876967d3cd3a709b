/*
 * Finds, renames and removes anchors and links in a page, and works out the addresses links lead
 * to. The document functions share one recursive walk that visits items in order and passes each
 * with the document that holds it and its path from the page. Callbacks must index into that
 * holding document, while the path leads back to the outermost table. The other functions are
 * plain text rules for anchor hints and addresses.
 */
#include "editor/qv_LinkModel.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <algorithm>

namespace qv {

namespace {
constexpr int kMaxAnchorMenuEntries = 31;

// The path grows by item, row and column for each table level: an item in row 0, column 1 of a
// table that is item 3 of the page gets the path 3, 0, 1. It is empty for items of the page
// itself. An item is passed to fn before the contents of its table.
void Walk(RVDocument &doc, QList<int> &path, const std::function<void(RVDocument &, int, const QList<int> &)> &fn)
{
    for (int i = 0; i < doc.ItemCount(); ++i) {
        fn(doc, i, path);
        RVItem &item = doc.GetItem(i);
        if (!item.Table)
            continue;
        RVTable &table = *item.Table;
        for (int r = 0; r < table.RowCount(); ++r)
            for (int c = 0; c < table.ColCount(); ++c)
                if (RVTableCell *cell = table.Cell(r, c)) {
                    path << i << r << c;
                    Walk(cell->Doc, path, fn);
                    // Takes back the three numbers added above, so the next cell starts from the
                    // same path.
                    path.resize(path.size() - 3);
                }
    }
}

// Needs an item with a control; callers test IsAnchorItem first.
QString HintOf(const RVItem &item) { return item.Control->StringProp(QStringLiteral("Hint")); }
} // namespace

bool IsAnchorItem(const RVItem &item)
{
    return item.StyleNo == rvsControl && item.Control && item.Control->ClassName() == AnchorControlClass;
}

void ForEachItem(RVDocument &doc, const std::function<void(RVDocument &, int, const QList<int> &)> &fn)
{
    QList<int> path;
    Walk(doc, path, fn);
}

void CollectAnchorNames(const RVDocument &doc, QStringList &list)
{
    // The walk takes a changeable document; the cast is sound because this callback only reads.
    ForEachItem(const_cast<RVDocument &>(doc), [&](RVDocument &d, int i, const QList<int> &) {
        if (IsAnchorItem(d.GetItem(i)))
            list << HintOf(d.GetItem(i));
    });
}

void CollectAnchorMenuNames(const RVDocument &doc, QStringList &list)
{
    QStringList hints;
    CollectAnchorNames(doc, hints);
    // Copied by value, so the cut that turns "Intro [20]" into "Intro" leaves the collected hints
    // alone.
    for (QString h : hints) {
        const qsizetype cut = h.indexOf(QLatin1String(" ["));
        if (cut >= 0)
            h.truncate(cut);
        list << h;
    }
}

QStringList AnchorMenuEntries(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Cut after sorting, so the names dropped are the last in the alphabet.
    if (names.size() > kMaxAnchorMenuEntries)
        names.resize(kMaxAnchorMenuEntries);
    return names;
}

// The two lists run in parallel, and the whole hint must match, help ID included. Each anchor is
// looked up once by its old hint, so swapping two names in one call works. An old text without a
// partner in newTexts is skipped.
int RenameAnchorsInDocument(RVDocument &doc, const QStringList &oldTexts, const QStringList &newTexts)
{
    int changed = 0;
    ForEachItem(doc, [&](RVDocument &d, int i, const QList<int> &path) {
        RVItem &item = d.GetItem(i);
        if (!IsAnchorItem(item))
            return;
        const qsizetype at = oldTexts.indexOf(HintOf(item));
        if (at < 0 || at >= newTexts.size())
            return;
        item.Control->SetProperty(QStringLiteral("Hint"), newTexts.at(at));
        ++changed;
        // Cells measured again on the next load of the document.
        if (!path.isEmpty())
            if (RVTable *t = doc.GetTable(path.first()))
                t->Changed = true;
    });
    return changed;
}

// "Intro [20]" splits into "Intro" and "20", and plain "Intro" gives the help ID "0". The first "
// [" decides, so a name that contains one itself is cut there. AnchorHint joins the parts again.
void SplitAnchorHint(const QString &hint, QString &name, QString &helpId)
{
    const qsizetype cut = hint.indexOf(QLatin1String(" ["));
    if (cut < 0) {
        name = hint;
        helpId = QStringLiteral("0");
        return;
    }
    name = hint.left(cut);
    helpId = hint.mid(cut + 2);
    if (helpId.endsWith(QLatin1Char(']')))
        helpId.chop(1);
}

QString AnchorHint(const QString &name, const QString &helpId)
{
    if (helpId.isEmpty() || helpId == QLatin1String("0"))
        return name;
    return name + QStringLiteral(" [") + helpId + QLatin1Char(']');
}

TItemRef FindAnchor(RVDocument &doc, const QString &hint)
{
    TItemRef found;
    ForEachItem(doc, [&](RVDocument &d, int i, const QList<int> &path) {
        // The walk cannot be stopped early, so the test of found keeps the first match from being
        // overwritten by later ones.
        if (!found && IsAnchorItem(d.GetItem(i)) && HintOf(d.GetItem(i)) == hint) {
            found.Doc = &d;
            found.ItemNo = i;
            found.Path = path;
        }
    });
    return found;
}

// Returns the number of a style that looks like styleNo without its link, adding one only if no
// equal style exists. This keeps the style sheet from growing with each unlinked item. An invalid
// styleNo starts from a default style.
int UnlinkedStyle(RVDocument &doc, int styleNo, int color)
{
    RVStyle &st = doc.Style();
    RVTextStyle plain = st.TextStyles.IsValid(styleNo) ? st.TextStyles[styleNo] : RVTextStyle();
    plain.Jump = false;
    plain.Style &= ~fsUnderline;
    plain.Color = color;
    plain.HoverColor = kColorNone;
    plain.Standard = false;
    for (int s = 0; s < st.TextStyles.Count(); ++s)
        if (st.TextStyles[s] == plain)
            return s;
    return st.TextStyles.Add(plain);
}

// A link item is known by its tag, the link's number as decimal text, together with a Jump style;
// text with the same tag in an ordinary style is left alone. The text itself stays.
int UnlinkInDocument(RVDocument &doc, int linkId)
{
    const QString tag = QString::number(linkId);
    int count = 0;
    ForEachItem(doc, [&](RVDocument &d, int i, const QList<int> &path) {
        RVItem &item = d.GetItem(i);
        if (!item.IsText() || item.Tag != tag || !d.Style().TextStyles.IsValid(item.StyleNo) ||
            !d.Style().TextStyles[item.StyleNo].Jump)
            return;
        item.Tag.clear();
        // Uses the style sheet of the holding document d, because the style number is an index
        // into that sheet.
        item.StyleNo = UnlinkedStyle(d, item.StyleNo, kColorBlack);
        ++count;
        if (!path.isEmpty())
            if (RVTable *t = doc.GetTable(path.first()))
                t->Changed = true;
    });
    return count;
}

QString OpenableAddress(const QString &target)
{
    const QString t = target.trimmed();
    // Checked after trimming, so only line breaks inside the text reject it.
    if (t.isEmpty() || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
        return QString();
    // The length test refuses a bare scheme with nothing after it.
    for (const char *scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (t.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) && t.size() > int(qstrlen(scheme)))
            return t;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive) && t.size() > 4)
        return QStringLiteral("http://") + t;
    return QString();
}

// For the topic "Setup" with the bookmark "Step2" and the extension ".htm", the result is
// "Setup.htm#Step2", or just "#Step2" when the current topic is "Setup" in any letter case.
// Without a bookmark it is "Setup.htm" even from the same topic.
QString LinkExportUrl(const QString &tag, const TLinkUrlRow &row, const QString &currentContextString,
                      const QString &htmlExtension)
{
    if (!row.Found)
        return tag;
    if (row.LinkType.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) {
        if (row.Bookmark.isEmpty())
            return row.LinkToCS + htmlExtension;
        if (row.LinkToCS.compare(currentContextString, Qt::CaseInsensitive) == 0)
            return QLatin1Char('#') + row.Bookmark;
        return row.LinkToCS + htmlExtension + QLatin1Char('#') + row.Bookmark;
    }
    // An exported internet link must reach its address, not the number of its row.
    if (row.LinkType.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0 && !row.LinkToCS.isEmpty())
        return row.LinkToCS;
    // Reached by other link types and by an internet link with an empty target.
    return tag;
}

} // namespace qv
