// Find, delete and insert on the document model itself, so that code changing many
// documents (the compilers' variable replacement) needs no editor and no layout.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

namespace qv {

RVDocument::TextMatch RVDocument::FindText(const QString &text, int fromItem, int fromOffs, bool matchCase)
{
    if (text.isEmpty())
        return {};
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = qMax(0, fromItem); i < ItemCount(); ++i) {
        RVItem &item = m_items[size_t(i)];
        const int from = i == fromItem ? qMax(0, fromOffs) : 0;
        if (item.IsText()) {
            const int at = item.Text.indexOf(text, from, cs);
            if (at >= 0)
                return {this, i, at};
        } else if (item.Table && from == 0) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        if (TextMatch m = cell->Doc.FindText(text, 0, 0, matchCase))
                            return m;
        }
    }
    return {};
}

void RVDocument::DeleteText(int itemNo, int offset, int length)
{
    RVItem &item = GetItem(itemNo);
    if (!item.IsText() || offset < 0 || length < 0 || offset + length > item.Text.size())
        throw Exception(QStringLiteral("Cannot delete %1 characters at %2 of item %3.").arg(length).arg(offset).arg(itemNo));
    item.Text.remove(offset, length);
    if (!item.Text.isEmpty())
        return;
    const bool nextStartsPara = itemNo + 1 >= ItemCount() || m_items[size_t(itemNo) + 1].ParaStart;
    // An empty paragraph keeps its one item, so that the paragraph stays.
    if (!(item.ParaStart && nextStartsPara))
        DeleteItems(itemNo, 1);
}

void RVDocument::DeleteRange(int startItem, int startOffs, int endItem, int endOffs)
{
    if (startItem < 0 || endItem >= ItemCount() || startItem > endItem || startOffs < 0 ||
        startOffs > GetItem(startItem).Length() || endOffs < 0 || endOffs > GetItem(endItem).Length() ||
        (startItem == endItem && startOffs > endOffs))
        throw Exception(QStringLiteral("Cannot delete from %1:%2 to %3:%4.").arg(startItem).arg(startOffs).arg(endItem).arg(endOffs));
    if (startItem == endItem) {
        RVItem &item = m_items[size_t(startItem)];
        if (item.IsText())
            DeleteText(startItem, startOffs, endOffs - startOffs);
        else if (startOffs == 0 && endOffs == 1)
            DeleteItems(startItem, 1);
        return;
    }
    RVItem &a = m_items[size_t(startItem)];
    RVItem &b = m_items[size_t(endItem)];
    const bool aStart = a.ParaStart, aBreak = a.LineBreak;
    const int aPara = a.ParaNo;
    // What stays of the two end items: text before the start, text after the end; an
    // object stays when the position lies after it (start) or before it (end).
    const bool keepLeft = a.IsText() ? startOffs > 0 : startOffs >= 1;
    const bool keepRight = b.IsText() ? endOffs < b.Text.size() : endOffs == 0;
    if (keepLeft && a.IsText())
        a.Text.truncate(startOffs);
    if (keepRight && b.IsText()) {
        b.Text = b.Text.mid(endOffs);
        b.Checkpoint.reset();
    }
    const int first = keepLeft ? startItem + 1 : startItem;
    const int last = keepRight ? endItem - 1 : endItem;
    if (last >= first)
        DeleteItems(first, last - first + 1);
    // The item after the cut continues the paragraph the start lay in.
    const int cut = first;
    if (cut < ItemCount()) {
        RVItem &next = m_items[size_t(cut)];
        const bool continues = keepRight || !next.ParaStart;
        if (continues) {
            next.ParaStart = keepLeft ? false : aStart;
            next.LineBreak = keepLeft ? false : aBreak;
            const int para = keepLeft ? m_items[size_t(cut) - 1].ParaNo : aPara;
            for (int i = cut; i < ItemCount() && (i == cut || !m_items[size_t(i)].ParaStart); ++i)
                m_items[size_t(i)].ParaNo = para;
        }
    }
    if (!m_items.empty())
        m_items.front().ParaStart = true;
}

int RVDocument::InsertDocument(int itemNo, int offset, const RVDocument &other, bool styleSheetsDiffer)
{
    int pos = 0;
    if (!m_items.empty()) {
        RVItem &at = GetItem(itemNo);
        if (offset < 0 || offset > at.Length())
            throw Exception(QStringLiteral("Offset %1 lies outside item %2.").arg(offset).arg(itemNo));
        if (at.IsText() && offset > 0 && offset < at.Text.size()) {
            RVItem tail = at;
            tail.Text = at.Text.mid(offset);
            tail.ParaStart = false;
            tail.LineBreak = false;
            tail.Checkpoint.reset(); // a checkpoint marks the item's start
            at.Text.truncate(offset);
            m_items.insert(m_items.begin() + itemNo + 1, std::move(tail));
            pos = itemNo + 1;
        } else {
            pos = offset == 0 ? itemNo : itemNo + 1;
        }
    } else if (itemNo != 0 || offset != 0) {
        throw Exception(QStringLiteral("Item %1 does not exist (the document has no items).").arg(itemNo));
    }

    RVDocument mapped(m_style);
    mapped.AppendDocument(other, styleSheetsDiffer);
    if (!styleSheetsDiffer)
        mapped.ClampStyles();
    std::vector<RVItem> &items = mapped.m_items;
    if (items.empty())
        return pos;

    // Only a position before an item that starts a paragraph is a paragraph start; after an
    // item (or inside it) the insertion continues that item's paragraph.
    const bool atParaStart = m_items.empty() || (pos == itemNo && offset == 0 && m_items[size_t(pos)].ParaStart);
    // An empty document has no paragraph to join: the inserted one keeps its own style.
    const int hostPara = m_items.empty() ? items.front().ParaNo
                         : atParaStart   ? m_items[size_t(pos)].ParaNo
                                         : m_items[size_t(pos) - 1].ParaNo;
    // The first inserted paragraph joins the paragraph at the position.
    if (items.front().StyleNo != rvsTable) {
        items.front().ParaStart = atParaStart;
        items.front().LineBreak = false;
        for (auto &item : items) {
            if (&item != &items.front() && item.ParaStart)
                break;
            item.ParaNo = hostPara;
        }
    }
    bool manyParas = false;
    int lastPara = hostPara;
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].ParaStart) {
            manyParas = true;
            lastPara = items[i].ParaNo;
        }
    const bool endsWithTable = items.back().StyleNo == rvsTable;
    const int n = int(items.size());
    for (auto &item : items)
        AdoptTable(item);
    m_items.insert(m_items.begin() + pos, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));

    // What followed the position in its paragraph now follows the last inserted item.
    int tail = pos + n;
    if (tail < ItemCount() && atParaStart) {
        RVItem &t = m_items[size_t(tail)];
        t.ParaStart = endsWithTable;
    }
    if (tail < ItemCount() && endsWithTable)
        m_items[size_t(tail)].ParaStart = true;
    else if (manyParas || atParaStart)
        for (int i = tail; i < ItemCount() && !m_items[size_t(i)].ParaStart; ++i)
            m_items[size_t(i)].ParaNo = manyParas ? lastPara : hostPara;
    return pos + n;
}

} // namespace qv
