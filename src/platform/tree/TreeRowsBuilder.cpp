/*
 * Turns a flat list of keyed rows into tree nodes in two stages. Order links rows into child
 * chains by key and walks them from the top with an explicit stack, giving parents before
 * children. Build replays that order inside one update bracket, so each parent node already exists
 * when its child is attached, and then lists the keys of the rows that got no node. Build changes
 * the tree's counters and root directly, without the per-node insert signals.
 */
#include "platform/tree/TreeRowsBuilder.h"

#include <QHash>

namespace qv {

std::vector<TreeOrderEntry> TreeRowsBuilder::Order(const std::vector<TreeRow> &rows)
{
    const int n = int(rows.size());

    // Row of each key; the first row with a key owns it.
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(n);
    // A row marked here is skipped by the linking pass, so it never gets a node and Build reports
    // its key.
    std::vector<char> duplicate(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        auto it = rowOfKey.constFind(rows[std::size_t(i)].Key);
        if (it == rowOfKey.constEnd())
            rowOfKey.insert(rows[std::size_t(i)].Key, i);
        else
            duplicate[std::size_t(i)] = 1;
    }

    // Children lists in row order, as first-child / next-sibling chains.
    std::vector<int> firstChild(std::size_t(n), -1), lastChild(std::size_t(n), -1), nextSibling(std::size_t(n), -1);
    int firstTop = -1, lastTop = -1;
    for (int i = 0; i < n; ++i) {
        if (duplicate[std::size_t(i)])
            continue;
        const TreeRow &row = rows[std::size_t(i)];
        if (row.ParentKey == 0 || row.ParentKey == row.Key) {
            (lastTop < 0 ? firstTop : nextSibling[std::size_t(lastTop)]) = i;
            lastTop = i;
            continue;
        }
        auto it = rowOfKey.constFind(row.ParentKey);
        if (it == rowOfKey.constEnd())
            continue;   // the parent never comes
        const int p = *it;
        (lastChild[std::size_t(p)] < 0 ? firstChild[std::size_t(p)] : nextSibling[std::size_t(lastChild[std::size_t(p)])]) = i;
        lastChild[std::size_t(p)] = i;
    }

    // Top-down from the top-level rows; whatever is not reached (a loop) is left out.
    std::vector<TreeOrderEntry> order;
    order.reserve(std::size_t(n));
    std::vector<std::pair<int, int>> stack;   // row, level
    std::vector<int> kids;
    for (int r = firstTop; r >= 0; r = nextSibling[std::size_t(r)])
        kids.push_back(r);
    // Pushed in reverse because the stack pops from its end: top rows 0, 3, 5 go in as 5, 3, 0 and
    // come out as 0, 3, 5.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [r, level] = stack.back();
        stack.pop_back();
        order.push_back({std::size_t(r), level});
        kids.clear();
        for (int c = firstChild[std::size_t(r)]; c >= 0; c = nextSibling[std::size_t(c)])
            kids.push_back(c);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, level + 1);
    }
    return order;
}

TreeBuildResult TreeRowsBuilder::Build(VirtualTree &tree, const std::vector<TreeRow> &rows, const InitRow &init)
{
    TreeBuildResult result;
    const std::vector<TreeOrderEntry> order = Order(rows);
    std::vector<char> made(rows.size(), 0);
    tree.BeginUpdate();
    try {
        tree.Clear();
        // The last node made at each level is the parent of the next one a level below.
        std::vector<PVirtualNode> path;
        for (const TreeOrderEntry &e : order) {
            // Cutting the path to the entry's level drops finished branches: for levels 0, 1, 2, 1
            // the last entry shortens it from three nodes to one, leaving the level 0 node as
            // parent.
            path.resize(std::size_t(e.Level));
            PVirtualNode parent = e.Level == 0 ? tree.m_root : path.back();
            PVirtualNode node = tree.NewNode();
            tree.Attach(node, parent, int(parent->children.size()));
            ++tree.m_totalCount;
            const TreeRow &row = rows[e.Row];
            node->text = row.Text;
            node->imageIndex = row.ImageIndex;
            made[e.Row] = 1;
            ++result.NodeCount;
            if (tree.OnInitNode)
                tree.OnInitNode(&tree, parent == tree.m_root ? nullptr : parent, node);
            if (init)
                init(tree, node, e.Row);
            path.push_back(node);
        }
        tree.StructureChanged();
    } catch (...) {
        // The bracket must close on this path too, or the update count would stay above zero and
        // the view frozen.
        tree.EndUpdate();
        throw;
    }
    tree.EndUpdate();

    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!made[i])
            result.DroppedKeys.push_back(rows[i].Key);
    return result;
}

} // namespace qv
