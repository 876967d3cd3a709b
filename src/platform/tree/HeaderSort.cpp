#include "platform/tree/HeaderSort.h"

namespace qv {

void SortByHeaderClick(VirtualTree &tree, int column, const QColor &sortColor,
                       const std::function<QColor(int column)> &plainColor)
{
    if (column < 0)
        return;
    VirtualTreeHeader &h = tree.Header;
    const int old = h.SortColumn();
    SortDirection direction = SortDirection::Ascending;
    if (old == column)
        direction = h.SortDirection() == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
    else if (old != NoColumn)
        h.SetColumnColor(old, plainColor ? plainColor(old) : QColor());
    h.SetSortColumn(column);
    h.SetSortDirection(direction);
    h.SetColumnColor(column, sortColor);
    tree.SortTree(column, direction);
}

} // namespace qv
