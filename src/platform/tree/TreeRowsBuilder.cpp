#include "platform/tree/TreeRowsBuilder.h"

#include <QHash>

namespace qv {

TreeBuildResult TreeRowsBuilder::Build(VirtualTree &tree, const std::vector<TreeRow> &rows, const InitRow &init)
{
    const int n = int(rows.size());
    TreeBuildResult result;

    // Row of each key; the first row with a key owns it.
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(n);
    std::vector<char> duplicate(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        auto it = rowOfKey.constFind(rows[std::size_t(i)].Key);
        if (it == rowOfKey.constEnd())
            rowOfKey.insert(rows[std::size_t(i)].Key, i);
        else
            duplicate[std::size_t(i)] = 1;
    }

    // Children lists in row order, as first-child / next-sibling chains.
    constexpr int kTop = -1, kNone = -2;
    std::vector<int> parentRow(std::size_t(n), kNone);
    std::vector<int> firstChild(std::size_t(n), -1), lastChild(std::size_t(n), -1), nextSibling(std::size_t(n), -1);
    std::vector<int> childCount(std::size_t(n), 0);
    int firstTop = -1, lastTop = -1, topCount = 0;
    for (int i = 0; i < n; ++i) {
        if (duplicate[std::size_t(i)])
            continue;
        const TreeRow &row = rows[std::size_t(i)];
        if (row.ParentKey == 0 || row.ParentKey == row.Key) {
            parentRow[std::size_t(i)] = kTop;
            (lastTop < 0 ? firstTop : nextSibling[std::size_t(lastTop)]) = i;
            lastTop = i;
            ++topCount;
            continue;
        }
        auto it = rowOfKey.constFind(row.ParentKey);
        if (it == rowOfKey.constEnd())
            continue;   // the parent never comes
        const int p = *it;
        parentRow[std::size_t(i)] = p;
        (lastChild[std::size_t(p)] < 0 ? firstChild[std::size_t(p)] : nextSibling[std::size_t(lastChild[std::size_t(p)])]) = i;
        lastChild[std::size_t(p)] = i;
        ++childCount[std::size_t(p)];
    }

    // Nodes are made top-down from the top-level rows; whatever is not reached is dropped.
    std::vector<char> made(std::size_t(n), 0);
    tree.BeginUpdate();
    try {
        tree.Clear();
        tree.m_root->children.reserve(std::size_t(topCount));
        std::vector<std::pair<int, PVirtualNode>> stack;   // row, parent node
        // Pushed in reverse so that nodes are made (and initialised) in tree order.
        std::vector<int> tops;
        tops.reserve(std::size_t(topCount));
        for (int r = firstTop; r >= 0; r = nextSibling[std::size_t(r)])
            tops.push_back(r);
        for (auto it = tops.rbegin(); it != tops.rend(); ++it)
            stack.emplace_back(*it, tree.m_root);
        std::vector<int> kids;
        while (!stack.empty()) {
            const auto [r, parent] = stack.back();
            stack.pop_back();
            PVirtualNode node = tree.NewNode();
            tree.Attach(node, parent, int(parent->children.size()));
            ++tree.m_totalCount;
            const TreeRow &row = rows[std::size_t(r)];
            node->text = row.Text;
            node->imageIndex = row.ImageIndex;
            node->children.reserve(std::size_t(childCount[std::size_t(r)]));
            made[std::size_t(r)] = 1;
            ++result.NodeCount;
            if (tree.OnInitNode)
                tree.OnInitNode(&tree, parent == tree.m_root ? nullptr : parent, node);
            if (init)
                init(tree, node, std::size_t(r));
            kids.clear();
            for (int c = firstChild[std::size_t(r)]; c >= 0; c = nextSibling[std::size_t(c)])
                kids.push_back(c);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.emplace_back(*it, node);
        }
        tree.StructureChanged();
    } catch (...) {
        tree.EndUpdate();
        throw;
    }
    tree.EndUpdate();

    for (int i = 0; i < n; ++i)
        if (!made[std::size_t(i)])
            result.DroppedKeys.push_back(rows[std::size_t(i)].Key);
    return result;
}

} // namespace qv
