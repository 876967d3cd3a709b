/*
 * Searches a document depth first for hyperlink text and stops at the first hit, descending into
 * table cells by recursion.
 */
#include "editor/qv_DocumentLinks.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

namespace qv {

bool DocumentHoldsLinks(const RVDocument &doc)
{
    const RVStyle &style = doc.Style();
    for (const RVItem &item : doc.Items()) {
        if (item.IsText()) {
            // The index is checked first because an item's style number may not exist in the style
            // sheet.
            if (style.TextStyles.IsValid(item.StyleNo) && style.TextStyles[item.StyleNo].Jump)
                return true;
        } else if (item.Table) {
            // Positions without a cell are skipped; tables nested in cells are reached too.
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c); cell && DocumentHoldsLinks(cell->Doc))
                        return true;
        }
    }
    return false;
}

} // namespace qv
