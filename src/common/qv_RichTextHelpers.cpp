/*
 * Edits page documents directly, without an editor. Both functions walk the items of an RVDocument
 * and call themselves for the document in each table cell, so nested tables are reached at any
 * depth.
 */
#include "common/qv_RichTextHelpers.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

namespace qv {

int ReplaceTextInRVData(RVDocument &doc, const QString &search, const QString &replacement)
{
    // An empty text is found at every position and would not move the search forward, so the loop
    // below would not end.
    if (search.isEmpty())
        return 0;
    int count = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.IsText()) {
            const QString &text = item.Text;
            qsizetype at = text.indexOf(search, 0, Qt::CaseSensitive);
            if (at < 0)
                continue;
            QString out;
            qsizetype from = 0;
            // Matches do not overlap: replacing "aa" in "aaa" by "b" finds position 0, goes on at
            // 2 and gives "ba" with a count of 1.
            for (; at >= 0; at = text.indexOf(search, from, Qt::CaseSensitive)) {
                out += QStringView(text).mid(from, at - from);
                out += replacement;
                from = at + search.size();
                ++count;
            }
            out += QStringView(text).mid(from);
            doc.SetItemText(i, out);
        } else if (item.StyleNo == rvsTable && item.Table) {
            RVTable &table = *item.Table;
            int inTable = 0;
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (RVTableCell *cell = table.Cell(r, c))
                        inTable += ReplaceTextInRVData(cell->Doc, search, replacement);
            // Nested replacements are included in inTable, so a table around a changed inner table
            // is marked as well.
            if (inTable > 0)
                table.Changed = true;
            count += inTable;
        }
    }
    return count;
}

void RemoveEmptyTextItems(RVDocument &doc)
{
    // Runs backwards so that a deletion does not shift the items still to be visited.
    for (int i = doc.ItemCount() - 1; i >= 0; --i) {
        RVItem &item = doc.GetItem(i);
        if (item.StyleNo == rvsTable && item.Table) {
            RVTable &table = *item.Table;
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (RVTableCell *cell = table.Cell(r, c))
                        RemoveEmptyTextItems(cell->Doc);
        } else if (item.ParaStart && item.IsText() && item.Text.isEmpty() && doc.ItemCount() > 1) {
            doc.DeleteItems(i, 1); // an item continuing the paragraph now starts it
        }
    }
}

} // namespace qv
