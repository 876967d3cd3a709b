#pragma once
// Builds a tree from table rows: each row names its own key and its parent's key.
// Shaping rules: a parent key of 0 or the row's own key makes a top-level node; children
// keep the order of their rows, also when the parent's row comes after them; a row whose
// parent never comes (or whose parent chain loops and never reaches the top level) is
// dropped together with everything below it, and reported. A repeated key is dropped
// and reported too: the first row with a key owns it.

#include "platform/tree/VirtualTree.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace qv {

struct TreeRow {
    qint64 Key = 0;
    qint64 ParentKey = 0;
    int ImageIndex = -1;
    QString Text;
};

struct TreeBuildResult {
    int NodeCount = 0;
    QList<qint64> DroppedKeys;   // in row order
};

// One row of the tree in tree order: the row's index and its depth (0 at the top).
struct TreeOrderEntry {
    std::size_t Row = 0;
    int Level = 0;
};

class TreeRowsBuilder {
public:
    // The rows the tree shows, in tree order (a parent before its children, siblings in row
    // order), by the shaping rules above; rows left out are not listed. Build makes its
    // nodes in this order, so whoever walks the rows walks the tree the author sees.
    static std::vector<TreeOrderEntry> Order(const std::vector<TreeRow> &rows);

    // Called for each node made, with the index of its row, after the tree's OnInitNode.
    using InitRow = std::function<void(VirtualTree &, PVirtualNode, std::size_t row)>;

    // Replaces the tree's nodes by the rows' tree inside one update bracket. The rows'
    // image and text become the nodes' default image and main-column text.
    static TreeBuildResult Build(VirtualTree &tree, const std::vector<TreeRow> &rows, const InitRow &init = {});
};

} // namespace qv
