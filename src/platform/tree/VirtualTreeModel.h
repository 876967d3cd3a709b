#pragma once
// The thin item model through which Qt's view shows a virtual tree. It reads the tree's own
// nodes; it never holds data of its own. Row of an index = the node's index among its
// siblings; the internal pointer is the node.

#include <QAbstractItemModel>

namespace qv {

class VirtualTree;
struct VirtualNode;

class VirtualTreeModel : public QAbstractItemModel {
public:
    explicit VirtualTreeModel(VirtualTree &tree);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex IndexOf(VirtualNode *node, int column) const;
    VirtualNode *NodeOf(const QModelIndex &index) const;

    // While frozen the model shows nothing, so a view that paints during a bulk change
    // never reads half-built rows.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool Frozen() const { return m_frozen; }

    // Wrappers so the tree can announce its own changes.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(const QModelIndex &parent, int first, int last) { beginInsertRows(parent, first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(const QModelIndex &parent, int first, int last) { beginRemoveRows(parent, first, last); }
    void EndRemove() { endRemoveRows(); }
    bool BeginMove(const QModelIndex &from, int row, const QModelIndex &to, int destination)
    {
        return beginMoveRows(from, row, row, to, destination);
    }
    void EndMove() { endMoveRows(); }
    void BeginLayout() { emit layoutAboutToBeChanged(); }
    void EndLayout() { emit layoutChanged(); }
    QModelIndexList Persistent() const { return persistentIndexList(); }
    void ChangePersistent(const QModelIndexList &from, const QModelIndexList &to) { changePersistentIndexList(from, to); }
    void RowChanged(VirtualNode *node);
    void AllChanged();
    void HeaderChanged();

private:
    VirtualNode *ParentNodeOf(const QModelIndex &parent) const;
    VirtualTree &m_tree;
    bool m_frozen = false;
};

} // namespace qv
