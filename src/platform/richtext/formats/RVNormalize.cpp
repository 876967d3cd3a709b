/*
 * Two passes over a document's items. The first walks the source list, sends table cells through
 * the same routine, drops empty text items after handing their marks to the next item, and appends
 * or joins the rest into a new list. The second settles paragraph marks on that list, which then
 * replaces the old one. One result collects the counts of all nested documents.
 */
#include "platform/richtext/formats/RVNormalize.h"

#include "platform/richtext/RVTable.h"

namespace qv {

namespace {

bool Joinable(const RVItem &prev, const RVItem &item)
{
    return prev.IsText() && item.IsText() && prev.StyleNo == item.StyleNo && !item.FromNewLine() && !item.Checkpoint &&
           prev.Tag == item.Tag && prev.ExtraInt == item.ExtraInt && prev.ExtraStr == item.ExtraStr;
}

// Whether item i is an empty text item that may go: something else in its paragraph takes
// its place, and its checkpoint (if any) can pass on.
bool Droppable(const std::vector<RVItem> &items, size_t i)
{
    const RVItem &item = items[i];
    if (!item.IsText() || !item.Text.isEmpty())
        return false;
    const bool nextInPara = i + 1 < items.size() && !items[i + 1].ParaStart && items[i + 1].StyleNo != rvsTable;
    const bool prevInPara = !item.ParaStart && i > 0;
    if (!nextInPara && !prevInPara)
        return false; // an empty paragraph
    // The next item has room for one checkpoint, so an item whose successor already carries one
    // stays.
    if (item.Checkpoint)
        return nextInPara && !items[i + 1].Checkpoint;
    if (item.FromNewLine() && !nextInPara)
        return false; // an empty line inside a paragraph
    return true;
}

void Normalize(RVDocument &doc, RVNormalizeResult &result)
{
    std::vector<RVItem> &items = doc.Items();
    std::vector<RVItem> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        RVItem &item = items[i];
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        Normalize(cell->Doc, result);
        // Marks go to the item not yet visited, so a chain of empties settles itself: of two empty
        // items forming one paragraph, the first goes and gives its paragraph start to the second,
        // which is then alone and stays.
        if (Droppable(items, i)) {
            RVItem &next = items[i + 1 < items.size() ? i + 1 : i];
            if (&next != &item && !next.ParaStart && next.StyleNo != rvsTable) {
                // The next item takes the place: its line start and checkpoint.
                next.ParaStart = item.ParaStart;
                if (item.ParaStart)
                    next.ParaNo = item.ParaNo;
                next.LineBreak = !item.ParaStart && (item.LineBreak || next.LineBreak);
                if (item.Checkpoint)
                    next.Checkpoint = std::move(item.Checkpoint);
            }
            ++result.DroppedItems;
            continue;
        }
        // Compares with the last item kept, not the last one read: "a", an empty item and "b" can
        // end as "ab", counted as one dropped and one merged.
        if (!out.empty() && Joinable(out.back(), item)) {
            out.back().Text += item.Text;
            ++result.MergedItems;
            continue;
        }
        out.push_back(std::move(item));
    }
    // Paragraph marks.
    for (size_t i = 0; i < out.size(); ++i) {
        // Runs forward because a continuing item copies the style of the one before, which must
        // already be settled. Index 0 is forced to start a paragraph, so i - 1 is not read there.
        RVItem &item = out[i];
        if (i == 0 || item.StyleNo == rvsTable || item.StyleNo == rvsPageBreak || out[i - 1].StyleNo == rvsTable ||
            out[i - 1].StyleNo == rvsPageBreak)
            item.ParaStart = true;
        if (item.ParaStart)
            item.LineBreak = false;
        else
            item.ParaNo = out[i - 1].ParaNo;
    }
    items = std::move(out);
}

} // namespace

RVNormalizeResult RVNormalize(RVDocument &doc)
{
    RVNormalizeResult result;
    Normalize(doc, result);
    return result;
}

} // namespace qv
