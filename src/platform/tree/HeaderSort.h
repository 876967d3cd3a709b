#pragma once
// Sorting a list by a click on a column's header, as every sortable list of the program does.

#include "platform/tree/VirtualTree.h"

#include <QColor>
#include <functional>

namespace qv {

// Sorts the tree by the column, ascending, or the other way round when it already sorts by it.
// The sort column is shown in sortColor; the one sorted by before goes back to plainColor of it
// (no colour of its own when none is given).
void SortByHeaderClick(VirtualTree &tree, int column, const QColor &sortColor,
                       const std::function<QColor(int column)> &plainColor = {});

} // namespace qv
