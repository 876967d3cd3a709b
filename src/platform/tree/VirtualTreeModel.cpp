/*
 * Answers the questions Qt's view asks about the tree by reading the nodes in place. Going down
 * uses a node's children list and going up uses its parent and index fields, so index must match
 * the node's position in that list. The root is never shown: an invalid index stands for it.
 * Texts, icons and colours are fetched from the tree and its handlers at each request, so nothing
 * here goes stale. While the model is frozen, lookups come back empty and row changes are not
 * announced.
 */
#include "platform/tree/VirtualTreeModel.h"

#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QPalette>

namespace qv {

// As the QObject parent, the tree also deletes the model.
VirtualTreeModel::VirtualTreeModel(VirtualTree &tree) : QAbstractItemModel(&tree), m_tree(tree) {}

// Does not test m_frozen itself; index() and rowCount() do so before they call it.
VirtualNode *VirtualTreeModel::ParentNodeOf(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_tree.m_root;
    return static_cast<VirtualNode *>(parent.internalPointer());
}

QModelIndex VirtualTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_frozen || row < 0 || column < 0 || column >= columnCount())
        return {};
    // Only column 0 has children, as is usual for Qt tree models; rowCount() keeps to the same
    // rule.
    if (parent.isValid() && parent.column() != 0)
        return {};
    VirtualNode *p = ParentNodeOf(parent);
    if (row >= int(p->children.size()))
        return {};
    return createIndex(row, column, p->children[std::size_t(row)]);
}

QModelIndex VirtualTreeModel::parent(const QModelIndex &child) const
{
    if (m_frozen || !child.isValid())
        return {};
    auto *node = static_cast<VirtualNode *>(child.internalPointer());
    VirtualNode *p = node->parent;
    // Children of the root are top-level rows, whose parent is the invalid index.
    if (!p || p == m_tree.m_root)
        return {};
    return createIndex(p->index, 0, p);
}

int VirtualTreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_frozen || (parent.isValid() && parent.column() != 0))
        return 0;
    return int(ParentNodeOf(parent)->children.size());
}

int VirtualTreeModel::columnCount(const QModelIndex &) const
{
    // At least one column, so that a tree without header columns still shows its nodes.
    return std::max(1, m_tree.Header.ColumnCount());
}

bool VirtualTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex VirtualTreeModel::IndexOf(VirtualNode *node, int column) const
{
    // A node of another tree has a row number that means nothing here, so it gets no index.
    if (m_frozen || !node || node == m_tree.m_root || node->owner != &m_tree)
        return {};
    return createIndex(node->index, column, node);
}

VirtualNode *VirtualTreeModel::NodeOf(const QModelIndex &index) const
{
    // An index from another model carries a pointer that need not be a node.
    if (m_frozen || !index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<VirtualNode *>(index.internalPointer());
}

QVariant VirtualTreeModel::data(const QModelIndex &index, int role) const
{
    VirtualNode *node = NodeOf(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_tree.Text(node, column);
    case Qt::DecorationRole: {
        QIcon icon = m_tree.IconFor(node, column);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::CheckStateRole:
        // Only column 0 carries the check box, which is where CheckBoxRect looks for it.
        if (column != 0 || node->checkType == std::uint8_t(CheckType::None))
            return {};
        switch (CheckState(node->checkState)) {
        case CheckState::Checked: return Qt::Checked;
        case CheckState::Mixed: return Qt::PartiallyChecked;
        default: return Qt::Unchecked;
        }
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!m_tree.OnPaintText)
            return {};
        // The handler starts from the tree's font and text colour and changes what it wants. It
        // runs separately for the font and for the colour, so it must give the same answer each
        // time.
        TreeTextStyle style{m_tree.font(), m_tree.palette().color(QPalette::Text)};
        m_tree.OnPaintText(&m_tree, style, node, column);
        if (role == Qt::FontRole)
            return style.Font;
        return style.FontColor.isValid() ? QVariant(style.FontColor) : QVariant();
    }
    case Qt::BackgroundRole: {
        QColor color;
        if (m_tree.OnBeforeCellPaint)
            m_tree.OnBeforeCellPaint(&m_tree, node, column, color);
        // The first valid colour wins: the cell handler's, then the row handler's, then the
        // column's own.
        if (!color.isValid() && m_tree.OnBeforeItemErase)
            m_tree.OnBeforeItemErase(&m_tree, node, color);
        if (!color.isValid())
            color = m_tree.Header.ColumnColor(column);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (m_tree.Header.ColumnCount() == 0)
            return {};
        return QVariant::fromValue(m_tree.Header.ColumnAlignment(column) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant VirtualTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Tests the real column count, not columnCount(), whose minimum of one would ask for a column
    // that does not exist.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_tree.Header.ColumnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_tree.Header.ColumnText(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_tree.Header.ColumnAlignment(section) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags VirtualTreeModel::flags(const QModelIndex &index) const
{
    if (!NodeOf(index))
        return Qt::NoItemFlags;
    // Not marked as user checkable: the tree's own mouse and key handlers change the check state.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void VirtualTreeModel::RowChanged(VirtualNode *node)
{
    // IndexOf gives invalid indexes while frozen, so no signal is sent then.
    if (m_frozen || !node || node == m_tree.m_root)
        return;
    emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1));
}

void VirtualTreeModel::AllChanged()
{
    if (m_frozen)
        return;
    // The view asks for data whenever it paints, so a repaint shows every record change.
    m_tree.viewport()->update();
}

void VirtualTreeModel::HeaderChanged()
{
    // Covers texts and alignment only; Qt does not learn of added or removed columns from this
    // signal.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace qv
