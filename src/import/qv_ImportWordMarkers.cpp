/*
 * Marks where topics begin in an imported document and later reads the pages back from those
 * marks. PlaceTopicMarkers scans the item list, gets each title from FindTopicTitle and puts in a
 * panel through InsertTopicMarker. The markers are items of the document itself, so ImportPagesOf
 * needs no separate list: it takes titles and page bounds from the panels as they stand, retitled
 * or ignored ones included. Inserting or removing an item shifts the numbers behind it, so page
 * ranges hold only until the next such change.
 */
#include "import/qv_ImportWordMarkers.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "editor/zelButtonPanel.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItem.h"

#include <QFont>
#include <QFontMetrics>

namespace qv {

namespace {

// The low byte is red and the high byte blue, so yellow is 0x00FFFF and not 0xFFFF00.
constexpr qlonglong kClYellow = 0x00FFFF;
constexpr int kMaxParagraphs = 30;
constexpr int kPageBreakSearchItems = 1000;
const char *const kUnknownTitle = "Unknown Title";

// Used for measuring only: size and weight must match the Font.Size and Font.Style set in
// MakeTopicMarker, or the width no longer fits the caption.
QFont MarkerFont()
{
    QFont f;
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

// Trimmed of blanks and control characters at both ends.
QString TrimmedTitle(const QString &text)
{
    int a = 0, b = int(text.size());
    while (a < b && (text[a].isSpace() || text[a].category() == QChar::Other_Control))
        ++a;
    // On a text of blanks alone the first loop has already moved a to the end, so b > a stops this
    // one at once; the result is empty and FindTopicTitle passes over it.
    while (b > a && (text[b - 1].isSpace() || text[b - 1].category() == QChar::Other_Control))
        --b;
    return text.mid(a, b - a);
}

} // namespace

QString IgnoreTopicText() { return LoadStrWDef(QStringLiteral("IDS_IGNORE_THIS_TOPIC"), QStringLiteral("Ignore this Topic")); }

QString TopicMarkerCaption(const QString &title)
{
    return QStringLiteral("<") + LoadStrWDef(QStringLiteral("IDS_TOPIC_MARKER_BEGIN_PAGE"), QStringLiteral("BEGIN TOPIC")) +
           QStringLiteral("> \"") + title + QLatin1Char('"');
}

int TopicMarkerWidth(const QString &caption) { return QFontMetrics(MarkerFont()).horizontalAdvance(caption) + 6; }

void SetTopicMarkerTitle(TzelButtonPanel &marker, const QString &title)
{
    // The line holds the bare title, which ImportPagesOf reads back and compares with the ignore
    // text.
    marker.SetLines({title});
    const QString caption = TopicMarkerCaption(title);
    marker.SetCaption(caption);
    marker.SetWidth(TopicMarkerWidth(caption));
    marker.SetHeight(kTopicMarkerHeight);
}

std::unique_ptr<TzelButtonPanel> MakeTopicMarker(const QString &title)
{
    auto m = std::make_unique<TzelButtonPanel>();
    // TopicMarkerAt knows a marker by this value; a panel without it would neither begin a page
    // nor be removed.
    m->SetProperty(QStringLiteral("HHType"), QStringLiteral("TAG"));
    m->SetProperty(QStringLiteral("Font.Size"), qlonglong(12));
    m->SetProperty(QStringLiteral("Font.Style"), QStringLiteral("[fsBold]"));
    m->SetColor(kClYellow);
    m->SetProperty(QStringLiteral("BevelInner"), QStringLiteral("bvRaised"));
    m->SetBevelOuter(QStringLiteral("bvLowered"));
    SetTopicMarkerTitle(*m, title);
    return m;
}

TzelButtonPanel *TopicMarkerAt(RVDocument &doc, int itemNo)
{
    if (itemNo < 0 || itemNo >= doc.ItemCount() || doc.GetItemStyle(itemNo) != rvsControl)
        return nullptr;
    auto *m = dynamic_cast<TzelButtonPanel *>(doc.GetControl(itemNo));
    return m && m->HHType() == QLatin1String("TAG") ? m : nullptr;
}

void InsertTopicMarker(RVDocument &doc, int itemNo, const QString &title)
{
    RVItem item;
    item.StyleNo = rvsControl;
    item.Text = QStringLiteral("TAG");
    item.VAlign = rvvaBaseline;
    item.Control = MakeTopicMarker(title);
    if (itemNo < doc.ItemCount()) {
        // The item becomes a continuation of the marker's paragraph. Its flags are copied and
        // cleared before InsertItem, while itemNo still names it.
        RVItem &next = doc.GetItem(itemNo);
        item.ParaNo = next.ParaNo;
        item.ParaStart = next.ParaStart || itemNo == 0;
        item.LineBreak = next.LineBreak;
        next.ParaStart = false;
        next.LineBreak = false;
    } else {
        // No item follows whose paragraph start could be taken over, so the marker opens a
        // paragraph of its own, numbered like the last item's, or 0 in an empty document.
        item.ParaNo = doc.IsEmpty() ? 0 : doc.GetItem(doc.ItemCount() - 1).ParaNo;
        item.ParaStart = true;
    }
    doc.InsertItem(itemNo, std::move(item));
}

QString FindTopicTitle(const RVDocument &doc, int fromItem, int maxItems, bool firstMarker)
{
    // The paragraph of fromItem is already counted here, so only later items that start a
    // paragraph add to it.
    int paragraphs = 1;
    const int end = maxItems < 0 ? doc.ItemCount() : std::min(doc.ItemCount(), fromItem + maxItems);
    for (int i = std::max(0, fromItem); i < end; ++i) {
        const RVItem &item = doc.GetItem(i);
        if (item.IsText() && doc.Style().TextStyles.IsValid(item.StyleNo) && doc.Style().TextStyles[item.StyleNo].IsBold()) {
            const QString text = TrimmedTitle(item.Text);
            LogMessage(QStringLiteral("Item is Bold - could be the heading: %1=%2").arg(i).arg(text));
            if (!text.isEmpty())
                return text;
        }
        if (item.ParaStart && i > fromItem && ++paragraphs > kMaxParagraphs) {
            LogMessage(firstMarker ? QStringLiteral("Exceeded 30 paragraphs looking for a bold heading")
                                   : QStringLiteral("Exceeded 30 paragraphs while looking for a bold heading"));
            break;
        }
    }
    return QLatin1String(kUnknownTitle);
}

int PlaceTopicMarkers(RVDocument &doc)
{
    LogMessage(QStringLiteral("Looking for a title"));
    InsertTopicMarker(doc, 0, FindTopicTitle(doc, 0, -1, true));
    int added = 1;
    // The document grows as markers go in: the scan goes over all of it and steps over each
    // marker it has placed.
    for (int i = 1; i < doc.ItemCount(); ++i) {
        if (doc.GetItemStyle(i) != rvsPageBreak || i + 1 >= doc.ItemCount())
            continue;
        LogMessage(QStringLiteral("Found a PageBreakBefore %1").arg(i + 1));
        LogMessage(QStringLiteral("Looking for a title"));
        // The new page's first item is usually its heading: the search starts there.
        InsertTopicMarker(doc, i + 1, FindTopicTitle(doc, i + 1, kPageBreakSearchItems, false));
        ++added;
        // With a break at item 5 the marker goes in at 6; this step and the loop's own lead to 7,
        // the item that used to follow the break.
        ++i;
    }
    LogMessage(QStringLiteral("iAdded=%1").arg(added));
    return added;
}

std::vector<TImportPage> ImportPagesOf(RVDocument &doc)
{
    std::vector<TImportPage> pages;
    const QString ignored = IgnoreTopicText();
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (doc.GetItemStyle(i) == rvsControl)
            LogMessage(QStringLiteral("Component"));
        TzelButtonPanel *m = TopicMarkerAt(doc, i);
        if (!m)
            continue;
        const QStringList lines = m->Lines();
        const QString title = lines.isEmpty() ? QString() : lines.first();
        // An ignored marker ends no page, so its text stays with the page before. With markers at
        // 0, 5 and 9 in 12 items and the one at 5 ignored, the pages are 0 to 8 and 9 to 11.
        if (title == ignored)
            continue;
        if (!pages.empty())
            pages.back().Last = i - 1;
        // The end is provisional until the next kept marker pulls it back. First is the marker
        // item itself.
        pages.push_back({title, i, doc.ItemCount() - 1});
    }
    return pages;
}

int RemoveTopicMarkers(RVDocument &doc)
{
    int removed = 0;
    for (int i = 0; i < doc.ItemCount();) {
        if (TopicMarkerAt(doc, i)) {
            // i stays where it is, because the following item moves into this place.
            doc.DeleteItems(i, 1);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

} // namespace qv
