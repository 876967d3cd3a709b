/*
 * A tree widget that keeps its own linked nodes under a hidden root and mirrors them into a
 * QTreeView through a model. Changes go to the nodes first or between paired model calls, and the
 * Sync, Resync and Rebuild methods then copy expansion, selection and focus from the nodes to the
 * view. Inside BeginUpdate and EndUpdate the first structural change freezes the model, and the
 * last EndUpdate thaws it with a single reset. Handlers may delete nodes while a method runs, so
 * methods hold node pointers in NodeGuards, which ForgetNode sets to null.
 */
#include "platform/tree/VirtualTree.h"

#include "platform/system/Exception.h"
#include "platform/tree/VirtualTreeModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace qv {

namespace {
// The view lays out expanded rows recursively, one call per level: a chain of expanded nodes
// much deeper than this would exhaust the stack, so deeper levels stay collapsed on screen
// (the nodes keep their expanded state).
constexpr int kMaxViewExpansionLevel = 1000;
} // namespace

// Shared by MoveTo and CopyTo, so both refuse a target inside the node's own subtree with the same
// words.
QString TargetInsideMovedNodeText()
{
    return QStringLiteral("Target node cannot be a child node of the node to be moved.");
}

// ---- header ----------------------------------------------------------------------------

const VirtualTreeHeader::Column *VirtualTreeHeader::At(int column) const
{
    // A column out of range gives null instead of an error, so the getters fall back to a default
    // and the setters do nothing. With three columns, 0 to 2 are accepted and -1 or 3 give null.
    if (column < 0 || column >= int(m_columns.size()))
        return nullptr;
    return &m_columns[std::size_t(column)];
}

VirtualTreeHeader::Column *VirtualTreeHeader::At(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return nullptr;
    return &m_columns[std::size_t(column)];
}

// Appends a visible column and returns its index, so the first call on an empty header gives 0.
// HeaderChanged is called before the return to bring the view's sections in step with the list.
int VirtualTreeHeader::AddColumn(const QString &text, int width, Qt::Alignment alignment, const QColor &color)
{
    m_columns.push_back(Column{text, width, alignment, color, true});
    m_tree.HeaderChanged();
    return int(m_columns.size()) - 1;
}

void VirtualTreeHeader::ClearColumns()
{
    m_columns.clear();
    // The old sort column would point into the emptied list, so it is reset before HeaderChanged
    // reads it.
    m_sortColumn = NoColumn;
    m_tree.HeaderChanged();
}

QString VirtualTreeHeader::ColumnText(int column) const
{
    const Column *c = At(column);
    return c ? c->text : QString();
}

void VirtualTreeHeader::SetColumnText(int column, const QString &text)
{
    if (Column *c = At(column)) {
        c->text = text;
        m_tree.HeaderChanged();
    }
}

int VirtualTreeHeader::ColumnWidth(int column) const
{
    const Column *c = At(column);
    if (!c)
        return 0;
    // The header's live size wins over the stored one. A hidden section reports 0, and then the
    // stored width is returned, so a column of width 120 still answers 120 while hidden.
    const int live = m_tree.header()->sectionSize(column);
    return live > 0 ? live : c->width;
}

void VirtualTreeHeader::SetColumnWidth(int column, int width)
{
    if (Column *c = At(column)) {
        // HeaderChanged sizes the sections from the stored widths, so the value is kept here as
        // well as applied to the header.
        c->width = width;
        m_tree.header()->resizeSection(column, width);
    }
}

Qt::Alignment VirtualTreeHeader::ColumnAlignment(int column) const
{
    const Column *c = At(column);
    return c ? c->alignment : Qt::Alignment(Qt::AlignLeft);
}

void VirtualTreeHeader::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    if (Column *c = At(column)) {
        c->alignment = alignment;
        m_tree.HeaderChanged();
    }
}

QColor VirtualTreeHeader::ColumnColor(int column) const
{
    const Column *c = At(column);
    return c ? c->color : QColor();
}

void VirtualTreeHeader::SetColumnColor(int column, const QColor &color)
{
    if (Column *c = At(column)) {
        c->color = color;
        m_tree.viewport()->update();
    }
}

bool VirtualTreeHeader::ColumnVisible(int column) const
{
    const Column *c = At(column);
    return c && c->visible;
}

void VirtualTreeHeader::SetColumnVisible(int column, bool visible)
{
    if (Column *c = At(column)) {
        // The flag is stored too, because HeaderChanged applies it again whenever the header is
        // refreshed.
        c->visible = visible;
        m_tree.setColumnHidden(column, !visible);
    }
}

void VirtualTreeHeader::SetSortColumn(int column)
{
    // The lower bound of one column lets column 0 be chosen while no columns are defined, since
    // the view shows one column even then. Other values out of range switch sorting off.
    if (column < NoColumn || column >= std::max(1, ColumnCount()))
        column = NoColumn;
    if (column == m_sortColumn)
        return;
    m_sortColumn = column;
    m_tree.HeaderChanged();
    if (m_tree.AutoSort() && m_sortColumn != NoColumn)
        m_tree.SortTree(m_sortColumn, m_sortDirection);
}

void VirtualTreeHeader::SetSortDirection(qv::SortDirection direction)
{
    if (direction == m_sortDirection)
        return;
    m_sortDirection = direction;
    m_tree.HeaderChanged();
    // Without a sort column the direction is only remembered, and it takes effect once
    // SetSortColumn picks one.
    if (m_tree.AutoSort() && m_sortColumn != NoColumn)
        m_tree.SortTree(m_sortColumn, m_sortDirection);
}

void VirtualTreeHeader::SetVisible(bool visible)
{
    m_visible = visible;
    m_tree.header()->setVisible(visible);
}

void VirtualTreeHeader::SetShowSortGlyphs(bool show)
{
    m_sortGlyphs = show;
    m_tree.HeaderChanged();
}

void VirtualTreeHeader::SetColumnsMovable(bool on)
{
    m_tree.header()->setSectionsMovable(on);
}

void VirtualTreeHeader::SetColumnsResizable(bool on)
{
    m_tree.header()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// ---- construction --------------------------------------------------------------------

VirtualTree::NodeGuard::NodeGuard(VirtualTree &tree, PVirtualNode n) : node(n), m_tree(tree)
{
    m_tree.m_guards.push_back(&node);
}

VirtualTree::NodeGuard::~NodeGuard()
{
    auto &g = m_tree.m_guards;
    // Guards usually end in reverse order of creation, so the search starts at the back. It goes
    // by address, so guards that end in another order are removed correctly too. A reverse
    // iterator's base is one element further on, hence the std::next before the erase.
    auto it = std::find(g.rbegin(), g.rend(), &node);
    if (it != g.rend())
        g.erase(std::next(it).base());
}

VirtualTree::VirtualTree(QWidget *parent) : QTreeView(parent), Header(*this), m_root(new VirtualNode)
{
    // The root is never shown and is not counted in m_totalCount. It is set up before the model is
    // made, as the model is given this tree.
    m_root->owner = this;
    m_root->Set(VirtualNode::Expanded, true);
    m_model = new VirtualTreeModel(*this);
    setModel(m_model);
    // Equal row heights let the view measure one row instead of asking for the height of all of
    // them.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAutoScroll(false);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setAllColumnsShowFocus(false);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    header()->setVisible(false);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->viewport()->installEventFilter(this);

    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Hiding a column sizes its section to 0; the column keeps its width for when it shows.
        if (size == 0)
            return;
        if (auto *c = Header.At(section))
            c->width = size;
    });
    // The view expands on its own only in corner cases; keep the node flags in step.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // While the tree itself is pushing node flags into the view, the view's signals are only
        // an echo and must not write back to the nodes.
        if (!m_syncingView)
            if (PVirtualNode n = NodeOf(index))
                n->Set(VirtualNode::Expanded, true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_syncingView)
            if (PVirtualNode n = NodeOf(index))
                n->Set(VirtualNode::Expanded, false);
    });
}

VirtualTree::~VirtualTree()
{
    // No free events here: the form that set the handlers may already be half destroyed,
    // and the records free their own members.
    m_model->SetFrozen(true);
    // The view lets go of the model before the nodes are freed, so it has nothing left to ask
    // about them.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // FreeSubtree empties the root but does not delete it, hence the separate delete below.
    FreeSubtree(m_root, false);
    delete m_root;
    m_root = nullptr;
}

// ---- records -------------------------------------------------------------------------

void VirtualTree::SetRecordType(const NodeRecordType *type)
{
    if (m_recordType == type || (m_recordType && type && m_recordType->Type == type->Type))
        return;
    if (m_recordType && m_totalCount > 0)
        throw Exception(QStringLiteral("The node record type of a tree that holds nodes cannot be changed."));
    m_recordType = type;
}

// Returns the node's record, creating it on first use. A tree without a record type adopts the one
// passed in and keeps a pointer to it, so the descriptor must outlive the tree. A different Type
// gives null, so a caller never gets a record of another layout.
void *VirtualTree::NodeData(PVirtualNode node, const NodeRecordType &type)
{
    if (!node || node == m_root || node->owner != this)
        return nullptr;
    if (!m_recordType)
        m_recordType = &type;
    else if (m_recordType->Type != type.Type)
        return nullptr;
    if (!node->data)
        node->data = m_recordType->Create();
    return node->data;
}

// ---- structure -----------------------------------------------------------------------

PVirtualNode VirtualTree::NewNode()
{
    auto *node = new VirtualNode;
    node->owner = this;
    if (m_recordType)
        node->data = m_recordType->Create();
    return node;
}

// Null and the root pass, because the callers treat both as the top level or return early for
// them. The operation name goes into the exception text.
void VirtualTree::CheckOwned(PVirtualNode node, const char *operation) const
{
    if (node && node != m_root && node->owner != this)
        throw Exception(QStringLiteral("%1: the node does not belong to this tree.").arg(QLatin1String(operation)));
}

QModelIndex VirtualTree::IndexOf(PVirtualNode node, int column) const
{
    return m_model->IndexOf(node, column);
}

PVirtualNode VirtualTree::NodeOf(const QModelIndex &index) const
{
    return m_model->NodeOf(index);
}

// Restores the rule that a node's index equals its place in the parent's list. Sibling lookups,
// Detach and the model signals depend on it. The cost grows with the number of siblings from the
// given position on, so appending is cheap and inserting at the front is not.
void VirtualTree::RenumberFrom(PVirtualNode parent, int from)
{
    auto &c = parent->children;
    for (std::size_t i = std::size_t(std::max(0, from)); i < c.size(); ++i)
        c[i]->index = int(i);
}

// Only links the node in; the count, the model signals and the view are the caller's work. The
// node must not be in another child list at this point. Inserting at position 1 of two children
// gives the new node index 1 and moves the old second child to index 2.
void VirtualTree::Attach(PVirtualNode node, PVirtualNode parent, int position)
{
    auto &c = parent->children;
    position = std::clamp(position, 0, int(c.size()));
    c.insert(c.begin() + position, node);
    node->parent = parent;
    RenumberFrom(parent, position);
}

// Unlinks the node with its whole subtree and leaves the count alone. The erase goes by the stored
// index, which must be right. A node without a parent is left as it is.
void VirtualTree::Detach(PVirtualNode node)
{
    PVirtualNode parent = node->parent;
    if (!parent)
        return;
    auto &c = parent->children;
    c.erase(c.begin() + node->index);
    RenumberFrom(parent, node->index);
    node->parent = nullptr;
}

// Called after a structural change inside an update. The first such change freezes the model
// within a reset, so the view drops its rows before it could ask about nodes that are changing;
// later ones find it frozen already. Outside an update it does nothing, since the callers there
// signal the model themselves.
void VirtualTree::StructureChanged()
{
    if (m_updateCount > 0) {
        m_dirtyDuringUpdate = true;
        if (!m_frozen) {
            m_model->BeginReset();
            m_model->SetFrozen(true);
            m_frozen = true;
            m_model->EndReset();
        }
    }
}

PVirtualNode VirtualTree::AddChild(PVirtualNode parent)
{
    CheckOwned(parent, "AddChild");
    PVirtualNode p = parent ? parent : m_root;
    return InsertNode(p, AttachMode::AddChildLast);
}

// Creates a node relative to the given one; a null node stands for the root in the two child
// modes. NoWhere, or a sibling mode without a real sibling, creates nothing and returns null.
PVirtualNode VirtualTree::InsertNode(PVirtualNode node, AttachMode mode)
{
    CheckOwned(node, "InsertNode");
    PVirtualNode parent = nullptr;
    int position = 0;
    switch (mode) {
    case AttachMode::NoWhere:
        return nullptr;
    case AttachMode::InsertBefore:
    case AttachMode::InsertAfter:
        if (!node || node == m_root)
            return nullptr;
        parent = node->parent;
        position = node->index + (mode == AttachMode::InsertAfter ? 1 : 0);
        break;
    case AttachMode::AddChildFirst:
        parent = node ? node : m_root;
        position = 0;
        break;
    case AttachMode::AddChildLast:
        parent = node ? node : m_root;
        position = int(parent->children.size());
        break;
    }
    PVirtualNode created = NewNode();
    if (m_updateCount == 0) {
        // The model is told the position before the list changes and again after it, so Attach and
        // the count must stay between the two calls.
        m_model->BeginInsert(IndexOf(parent, 0), position, position);
        Attach(created, parent, position);
        ++m_totalCount;
        m_model->EndInsert();
        // A node can be marked expanded while it has no children. The view is told when the first
        // child arrives.
        if (parent != m_root && parent->Has(VirtualNode::Expanded) && parent->children.size() == 1)
            SyncViewExpansion(parent);
    } else {
        Attach(created, parent, position);
        ++m_totalCount;
        StructureChanged();
    }
    // Raised once the node is in place, so a handler can already ask for its parent or level. For
    // a top-level node the handler gets null instead of the hidden root.
    if (OnInitNode)
        OnInitNode(this, parent == m_root ? nullptr : parent, created);
    if (m_updateCount == 0)
        AutoSortChildren(parent);
    return created;
}

// Clears whatever this tree remembers about a node that is about to be freed or handed to another
// tree: guards, focus, anchor, hot, pressed and drop nodes, and its share of the selected count. A
// new member that stores a node pointer must be cleared here too, or it would dangle.
void VirtualTree::ForgetNode(PVirtualNode node)
{
    for (PVirtualNode *g : m_guards)
        if (*g == node)
            *g = nullptr;
    if (m_focused == node)
        m_focused = nullptr;
    if (m_anchor == node)
        m_anchor = nullptr;
    if (m_hot == node)
        m_hot = nullptr;
    if (m_pressNode == node)
        m_pressNode = nullptr;
    if (m_dropTarget == node)
        m_dropTarget = nullptr;
    if (node->Has(VirtualNode::Selected)) {
        node->Set(VirtualNode::Selected, false);
        --m_selectedCount;
    }
}

// Frees a subtree that the caller has already detached, or the contents of the root. Each freed
// node lowers m_totalCount by one. Records are destroyed by the tree's current record type.
void VirtualTree::FreeSubtree(PVirtualNode top, bool raiseFree)
{
    // Iterative post-order: children are freed before their parent, deep trees do not
    // exhaust the stack.
    std::vector<std::pair<PVirtualNode, std::size_t>> stack;
    stack.emplace_back(top, 0);
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next < node->children.size()) {
            // The counter is advanced before the push, because emplace_back may move the stack's
            // memory and leave both references invalid.
            PVirtualNode child = node->children[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        PVirtualNode done = node;
        stack.pop_back();
        // The root is reached last when the whole tree is freed. It is emptied and kept, and it
        // does not lower the count.
        if (done == m_root) {
            done->children.clear();
            break;
        }
        if (raiseFree && OnFreeNode) {
            try {
                OnFreeNode(this, done);
            } catch (...) {
                // A failing free handler must not leak the rest of the tree.
            }
        }
        // Comes after the free event, so the handler still sees the node's selection and focus,
        // and before the delete, so no guard keeps its address.
        ForgetNode(done);
        if (done->data && m_recordType)
            m_recordType->Destroy(done->data);
        done->children.clear();
        delete done;
        --m_totalCount;
    }
}

void VirtualTree::DeleteNode(PVirtualNode node)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "DeleteNode");
    // The selected count is compared before and after, so OnChange is raised only if the deleted
    // subtree held a selected node.
    const int selectedBefore = m_selectedCount;
    PVirtualNode parent = node->parent;
    if (m_updateCount == 0) {
        m_model->BeginRemove(IndexOf(parent, 0), node->index, node->index);
        // The node leaves the list between the model's two calls and is freed only afterwards, so
        // the view has already dropped the row when the free handlers run.
        Detach(node);
        m_model->EndRemove();
    } else {
        Detach(node);
        StructureChanged();
    }
    FreeSubtree(node, true);
    if (m_selectedCount != selectedBefore) {
        SyncViewSelection();
        if (OnChange)
            OnChange(this, nullptr);
    }
}

void VirtualTree::DeleteChildren(PVirtualNode node)
{
    CheckOwned(node, "DeleteChildren");
    PVirtualNode p = node ? node : m_root;
    if (p == m_root) {
        Clear();
        return;
    }
    // Taken from the back, so no sibling has to be renumbered. The list is read again on each turn
    // because DeleteNode shortens it.
    while (!p->children.empty())
        DeleteNode(p->children.back());
}

void VirtualTree::Clear()
{
    if (m_root->children.empty())
        return;
    // A frozen model has already dropped its rows, so only an unfrozen one needs the reset around
    // the freeing. OnChange is not raised here, even if selected nodes go.
    const bool announce = !m_frozen;
    if (announce)
        m_model->BeginReset();
    FreeSubtree(m_root, true);
    m_root->children.clear();
    m_totalCount = 0;
    m_selectedCount = 0;
    m_focused = m_anchor = m_hot = m_pressNode = m_dropTarget = nullptr;
    if (announce)
        m_model->EndReset();
    if (m_updateCount > 0)
        m_dirtyDuringUpdate = true;
}

// Brackets may nest: with two open, the first EndUpdate only lowers the count and the second one
// refreshes the view. Each call needs its own EndUpdate, on error paths too.
void VirtualTree::BeginUpdate()
{
    ++m_updateCount;
}

void VirtualTree::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    if (--m_updateCount > 0)
        return;
    // Read before the thaw below clears m_frozen, as the last step needs to know whether the
    // structure had changed.
    const bool structural = m_frozen;
    // Sorted while the model is still frozen, so SortChildren sends no layout signals and the
    // reset below shows the rows already in order.
    if (m_autoSort && m_dirtyDuringUpdate && Header.SortColumn() != NoColumn && m_frozen)
        SortChildren(m_root, Header.SortColumn(), Header.SortDirection(), true);
    if (m_frozen) {
        // The reset makes the view start over, so the scroll position is taken before it and put
        // back once the rows are laid out again.
        const int scroll = verticalScrollBar()->value();
        m_model->BeginReset();
        m_model->SetFrozen(false);
        m_frozen = false;
        m_model->EndReset();
        ResyncView();
        verticalScrollBar()->setValue(scroll);
    } else {
        // Records changed inside the update are shown now, as the list paints again at the
        // end of every update (a status picture or title set on a node's record).
        m_model->AllChanged();
    }
    m_dirtyDuringUpdate = false;
    // After a structural update the sort has been done above. Otherwise changed records may still
    // call for a new order, so a deferred sort is queued.
    if (!structural && m_autoSort)
        AutoSortChildren(m_root);
}

// Copies expansion, selection and focus from the nodes to the view, after a reset or after a
// subtree has come in from another tree. It does nothing while the model is frozen, and EndUpdate
// runs it after the thaw.
void VirtualTree::ResyncView()
{
    if (m_frozen)
        return;
    m_syncingView = true;
    // With a layout pending the view only records each expansion; otherwise every one would
    // search and grow its row list, quadratic in the number of expanded nodes.
    scheduleDelayedItemsLayout();
    std::vector<std::pair<PVirtualNode, int>> stack;
    for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        // Children are pushed in reverse, so nodes are visited in tree order and a parent is
        // expanded before its children.
        const auto [n, level] = stack.back();
        stack.pop_back();
        if (n->Has(VirtualNode::Expanded) && !n->children.empty() && level < kMaxViewExpansionLevel)
            setExpanded(IndexOf(n, 0), true);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.emplace_back(*it, level + 1);
    }
    m_syncingView = false;
    // Runs the pending layout now, so that selection, focus and scrolling work on finished rows.
    doItemsLayout();
    SyncViewSelection();
    SyncViewCurrent();
}

void VirtualTree::RebuildView()
{
    // The nodes hold the whole state, so the view can be rebuilt from them at any time;
    // setting expansions right after a reset costs no layout per node.
    if (m_frozen)
        return;
    const int scroll = verticalScrollBar()->value();
    m_model->BeginReset();
    m_model->EndReset();
    ResyncView();
    verticalScrollBar()->setValue(scroll);
}

// Replaces the view's selection by the one in the node flags. A selected node inside a collapsed
// branch keeps its flag but is left out of the view's selection until this runs again with the
// branch open. With full-row selection the range spans all columns, otherwise only column 0.
void VirtualTree::SyncViewSelection()
{
    if (m_frozen || !selectionModel())
        return;
    QItemSelection selection;
    if (m_selectedCount > 0) {
        const int last = m_fullRowSelect ? m_model->columnCount() - 1 : 0;
        // Counts down the selected nodes still to be found, so the walk ends at the last of them
        // instead of at the end of the tree.
        int left = m_selectedCount;
        for (PVirtualNode n = GetFirst(); n && left > 0; n = GetNext(n)) {
            if (!n->Has(VirtualNode::Selected))
                continue;
            --left;
            if (IsFullyVisible(n))
                selection.select(IndexOf(n, 0), IndexOf(n, last));
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void VirtualTree::SyncViewCurrent()
{
    if (m_frozen || !selectionModel())
        return;
    // NoUpdate moves only the current index; the selection has its own sync and must not change
    // with the focus.
    selectionModel()->setCurrentIndex(IndexOf(m_focused, 0), QItemSelectionModel::NoUpdate);
}

void VirtualTree::SyncViewExpansion(PVirtualNode node)
{
    if (m_frozen || !node || node == m_root)
        return;
    // An expansion below the depth limit stays in the node's flag only. Collapsing is passed on at
    // any depth.
    if (node->Has(VirtualNode::Expanded) && GetNodeLevel(node) >= kMaxViewExpansionLevel)
        return;
    m_syncingView = true;
    // The view's expanded and collapsed signals arrive during this call, so the flag around it
    // keeps them from writing to the node.
    setExpanded(IndexOf(node, 0), node->Has(VirtualNode::Expanded));
    m_syncingView = false;
}

// Walks the subtree in tree order without a stack, clears this tree's memory of each node and
// hands it to the target. The node must already be detached, and the selected flags are lost on
// the way.
void VirtualTree::PrepareSubtreeForOtherTree(PVirtualNode node, VirtualTree &target)
{
    for (PVirtualNode n = node; n; ) {
        ForgetNode(n);
        n->owner = &target;
        // Next node of the subtree in tree order.
        if (!n->children.empty()) {
            n = n->children.front();
            continue;
        }
        // Climbs while the current node is the last child, but not above the subtree's top.
        // Arriving back at the top means that the subtree is done.
        while (n != node && n->index + 1 >= int(n->parent->children.size()))
            n = n->parent;
        n = (n == node) ? nullptr : n->parent->children[std::size_t(n->index + 1)];
    }
}

// Moves a node with its subtree, within this tree or into the tree that owns the target. A null
// target means this tree's root for the child modes, and does nothing for the sibling modes. The
// steps up to the position are checks only, so a refused move has changed nothing.
void VirtualTree::MoveTo(PVirtualNode node, PVirtualNode target, AttachMode mode)
{
    if (!node || node == m_root || mode == AttachMode::NoWhere)
        return;
    CheckOwned(node, "MoveTo");
    VirtualTree *destTree = this;
    if (target && target->owner != this) {
        destTree = target->owner;
        if (!destTree)
            throw Exception(QStringLiteral("MoveTo: the target node belongs to no tree."));
    }
    if ((mode == AttachMode::InsertBefore || mode == AttachMode::InsertAfter) && (!target || target == m_root))
        return;
    if (destTree == this) {
        if (target == node && (mode == AttachMode::InsertBefore || mode == AttachMode::InsertAfter))
            return;
        // Hanging a node below itself would cut the branch off from the root and close it into a
        // loop.
        if (target == node || HasAsParent(target, node))
            throw Exception(TargetInsideMovedNodeText());
    } else if (!(!m_recordType || !destTree->m_recordType || m_recordType->Type == destTree->m_recordType->Type)) {
        throw Exception(QStringLiteral("MoveTo: the two trees carry different node records."));
    }

    PVirtualNode newParent = nullptr;
    int position = 0;   // in the destination's children before the node is taken out
    switch (mode) {
    case AttachMode::InsertBefore:
    case AttachMode::InsertAfter:
        newParent = target->parent;
        position = target->index + (mode == AttachMode::InsertAfter ? 1 : 0);
        break;
    case AttachMode::AddChildFirst:
        newParent = target ? target : destTree->m_root;
        position = 0;
        break;
    case AttachMode::AddChildLast:
        newParent = target ? target : destTree->m_root;
        position = int(newParent->children.size());
        break;
    case AttachMode::NoWhere:
        return;
    }

    if (destTree == this) {
        PVirtualNode oldParent = node->parent;
        const int oldIndex = node->index;
        // Positions count the list with the node still in it, so both its own index and the one
        // after it mean the same place. For a node at index 2, positions 2 and 3 change nothing.
        if (oldParent == newParent && (position == oldIndex || position == oldIndex + 1))
            return;   // already there
        // Taking the node out shifts later siblings down by one. Moving index 1 to position 4 in
        // the same parent therefore attaches it at 3, while a move to another parent keeps the
        // position.
        const int finalPosition = (oldParent == newParent && position > oldIndex) ? position - 1 : position;
        bool signal = m_updateCount == 0;
        bool rebuild = false;
        // The model gets the position as counted before the removal, as Qt's row moves expect. If
        // it turns the move down, the nodes are moved anyway and the view is rebuilt from them.
        if (signal && !m_model->BeginMove(IndexOf(oldParent, 0), oldIndex, IndexOf(newParent, 0), position)) {
            signal = false;
            rebuild = true;
        }
        Detach(node);
        Attach(node, newParent, finalPosition);
        if (rebuild) {
            RebuildView();
        } else if (signal) {
            m_model->EndMove();
            if (newParent != m_root && newParent->Has(VirtualNode::Expanded))
                SyncViewExpansion(newParent);
            SyncViewSelection();
            SyncViewCurrent();
        } else {
            StructureChanged();
        }
        return;
    }

    // Into another tree: the subtree keeps its nodes and records; this tree forgets them.
    int moved = 0;
    {
        // Counts the nodes of the subtree, as both trees' totals change by that number.
        std::vector<PVirtualNode> stack{node};
        while (!stack.empty()) {
            PVirtualNode n = stack.back();
            stack.pop_back();
            ++moved;
            for (PVirtualNode c : n->children)
                stack.push_back(c);
        }
    }
    const int selectedBefore = m_selectedCount;
    if (m_updateCount == 0) {
        m_model->BeginRemove(IndexOf(node->parent, 0), node->index, node->index);
        Detach(node);
        m_model->EndRemove();
    } else {
        Detach(node);
        StructureChanged();
    }
    // Must come before the attach, so that the nodes already name the destination as owner when
    // its model and view first see them.
    PrepareSubtreeForOtherTree(node, *destTree);
    m_totalCount -= moved;
    // The moved records stay as they are, so a destination without a record type takes over this
    // tree's type and can destroy them later.
    if (!destTree->m_recordType)
        destTree->m_recordType = m_recordType;
    if (destTree->m_updateCount == 0) {
        destTree->m_model->BeginInsert(destTree->IndexOf(newParent, 0), position, position);
        destTree->Attach(node, newParent, position);
        destTree->m_totalCount += moved;
        destTree->m_model->EndInsert();
        // The whole view state is synced because the moved subtree brings its own expanded flags,
        // which the destination's view has not seen.
        destTree->ResyncView();
    } else {
        destTree->Attach(node, newParent, position);
        destTree->m_totalCount += moved;
        destTree->StructureChanged();
    }
    if (m_selectedCount != selectedBefore) {
        SyncViewSelection();
        if (OnChange)
            OnChange(this, nullptr);
    }
}

// Copies a node with its subtree and returns the top copy, or null if nothing was placed. Text,
// image, check settings and the expanded flag are carried over; selection and focus are not. The
// two trees may be the same.
PVirtualNode VirtualTree::CopyTo(PVirtualNode node, VirtualTree &targetTree, PVirtualNode target, AttachMode mode)
{
    if (!node || node == m_root || mode == AttachMode::NoWhere)
        return nullptr;
    CheckOwned(node, "CopyTo");
    targetTree.CheckOwned(target, "CopyTo");
    // Copying below itself would make the source grow while it is being walked. Placing the copy
    // beside the node is allowed.
    if (&targetTree == this && (target == node || HasAsParent(target, node))
        && (mode == AttachMode::AddChildFirst || mode == AttachMode::AddChildLast))
        throw Exception(TargetInsideMovedNodeText());
    if (m_recordType && targetTree.m_recordType && m_recordType->Type != targetTree.m_recordType->Type)
        throw Exception(QStringLiteral("CopyTo: the two trees carry different node records."));
    if (m_recordType && !m_recordType->Copy)
        throw Exception(QStringLiteral("CopyTo: the node records cannot be copied."));
    if (!targetTree.m_recordType)
        targetTree.m_recordType = m_recordType;

    // Opened on the target, so the copies appear in one refresh. The catch below closes the
    // bracket again before the exception goes on.
    targetTree.BeginUpdate();
    PVirtualNode copy = nullptr;
    try {
        // Pairs of (source, parent of its copy); the first copy is placed by the mode.
        std::vector<std::pair<PVirtualNode, PVirtualNode>> stack{{node, nullptr}};
        while (!stack.empty()) {
            auto [src, copyParent] = stack.back();
            stack.pop_back();
            PVirtualNode made = copyParent ? targetTree.NewNode() : nullptr;
            if (!copyParent) {
                // Only the top copy goes through InsertNode, so it is placed by the mode and
                // raises OnInitNode; the nodes below it are attached directly and raise no event.
                // Without a target, a sibling mode falls back to the last top-level place.
                made = targetTree.InsertNode(target ? target : nullptr, target ? mode
                                              : (mode == AttachMode::AddChildFirst ? AttachMode::AddChildFirst
                                                                                   : AttachMode::AddChildLast));
                if (!made)
                    break;
                copy = made;
            } else {
                targetTree.Attach(made, copyParent, int(copyParent->children.size()));
                ++targetTree.m_totalCount;
            }
            // NewNode may have created an empty record. It is destroyed before the pointer is
            // overwritten, or it would leak.
            if (made->data && targetTree.m_recordType)
                targetTree.m_recordType->Destroy(made->data);
            made->data = (src->data && m_recordType) ? m_recordType->Copy(src->data) : nullptr;
            made->text = src->text;
            made->imageIndex = src->imageIndex;
            made->checkType = src->checkType;
            made->checkState = src->checkState;
            made->Set(VirtualNode::Expanded, src->Has(VirtualNode::Expanded));
            // Pushed in reverse so that they are popped in order; each copy is appended, so the
            // order of popping becomes the order of the children.
            for (auto it = src->children.rbegin(); it != src->children.rend(); ++it)
                stack.emplace_back(*it, made);
        }
    } catch (...) {
        targetTree.EndUpdate();
        throw;
    }
    targetTree.EndUpdate();
    return copy;
}

int VirtualTree::ChildCount(PVirtualNode node) const
{
    const PVirtualNode p = node ? node : m_root;
    return int(p->children.size());
}

// Counts the ancestors below the hidden root: a top-level node has level 0, its child 1. Null and
// the root give -1.
int VirtualTree::GetNodeLevel(PVirtualNode node) const
{
    if (!node || node == m_root)
        return -1;
    int level = 0;
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent)
        ++level;
    return level;
}

// Gives null for a top-level node, so callers never get hold of the hidden root.
PVirtualNode VirtualTree::NodeParent(PVirtualNode node) const
{
    if (!node || !node->parent || node->parent == m_root)
        return nullptr;
    return node->parent;
}

// The node itself does not count as its own ancestor, so MoveTo and CopyTo test for equality
// separately.
bool VirtualTree::HasAsParent(PVirtualNode node, PVirtualNode ancestor) const
{
    if (!node || !ancestor)
        return false;
    for (PVirtualNode p = node->parent; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// Counts nodes in tree order from the start, collapsed branches included, so the cost grows with
// the node's place in the tree.
int VirtualTree::AbsoluteIndex(PVirtualNode node) const
{
    if (!node || node == m_root || node->owner != this)
        return -1;
    int i = 0;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n), ++i)
        if (n == node)
            return i;
    return -1;
}

// ---- walks -----------------------------------------------------------------------------

PVirtualNode VirtualTree::GetFirst() const
{
    return m_root->children.empty() ? nullptr : m_root->children.front();
}

// The deepest last descendant. A node without children is its own answer, and only an empty tree
// gives null.
PVirtualNode VirtualTree::GetLast(PVirtualNode node) const
{
    PVirtualNode n = node ? node : m_root;
    while (!n->children.empty())
        n = n->children.back();
    return n == m_root ? nullptr : n;
}

// Tree order: first child, else next sibling, else the next sibling of the nearest ancestor that
// has one. Expansion plays no part. The node must still be linked, as the step depends on its
// parent and index.
PVirtualNode VirtualTree::GetNext(PVirtualNode node) const
{
    if (!node || node == m_root)
        return nullptr;
    if (!node->children.empty())
        return node->children.front();
    for (PVirtualNode n = node; n && n != m_root; n = n->parent) {
        PVirtualNode p = n->parent;
        if (!p)
            return nullptr;
        if (n->index + 1 < int(p->children.size()))
            return p->children[std::size_t(n->index + 1)];
    }
    return nullptr;
}

// The reverse of GetNext: the deepest last node under the previous sibling, or the parent if there
// is none.
PVirtualNode VirtualTree::GetPrevious(PVirtualNode node) const
{
    if (!node || node == m_root || !node->parent)
        return nullptr;
    if (node->index > 0) {
        PVirtualNode n = node->parent->children[std::size_t(node->index - 1)];
        while (!n->children.empty())
            n = n->children.back();
        return n;
    }
    return node->parent == m_root ? nullptr : node->parent;
}

PVirtualNode VirtualTree::GetFirstChild(PVirtualNode node) const
{
    const PVirtualNode p = node ? node : m_root;
    return p->children.empty() ? nullptr : p->children.front();
}

PVirtualNode VirtualTree::GetLastChild(PVirtualNode node) const
{
    const PVirtualNode p = node ? node : m_root;
    return p->children.empty() ? nullptr : p->children.back();
}

PVirtualNode VirtualTree::GetNextSibling(PVirtualNode node) const
{
    if (!node || !node->parent)
        return nullptr;
    const auto &c = node->parent->children;
    return node->index + 1 < int(c.size()) ? c[std::size_t(node->index + 1)] : nullptr;
}

PVirtualNode VirtualTree::GetPreviousSibling(PVirtualNode node) const
{
    if (!node || !node->parent || node->index == 0)
        return nullptr;
    return node->parent->children[std::size_t(node->index - 1)];
}

// Looks only at the ancestors. The node's own expanded flag does not matter, and neither does the
// scroll position.
bool VirtualTree::IsFullyVisible(PVirtualNode node) const
{
    if (!node || node == m_root)
        return false;
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent)
        if (!p->Has(VirtualNode::Expanded))
            return false;
    return true;
}

PVirtualNode VirtualTree::GetFirstVisible() const
{
    return GetFirst();
}

PVirtualNode VirtualTree::GetLastVisible() const
{
    PVirtualNode n = m_root;
    while (!n->children.empty() && (n == m_root || n->Has(VirtualNode::Expanded)))
        n = n->children.back();
    return n == m_root ? nullptr : n;
}

PVirtualNode VirtualTree::GetNextVisible(PVirtualNode node) const
{
    if (!node || node == m_root)
        return nullptr;
    // A node inside a collapsed branch continues after the outermost collapsed ancestor.
    PVirtualNode from = node;
    // The loop goes on after a hit, so the collapsed ancestor nearest the top wins. If A is
    // collapsed over A1 and B follows A, the row after A1 is B.
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent)
        if (!p->Has(VirtualNode::Expanded))
            from = p;
    if (from == node && node->Has(VirtualNode::Expanded) && !node->children.empty())
        return node->children.front();
    for (PVirtualNode n = from; n && n != m_root; n = n->parent) {
        PVirtualNode p = n->parent;
        if (n->index + 1 < int(p->children.size()))
            return p->children[std::size_t(n->index + 1)];
    }
    return nullptr;
}

PVirtualNode VirtualTree::GetPreviousVisible(PVirtualNode node) const
{
    if (!node || node == m_root || !node->parent)
        return nullptr;
    // A hidden node goes back to its outermost collapsed ancestor, which is the row that stands
    // for it on screen.
    PVirtualNode outer = nullptr;
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent)
        if (!p->Has(VirtualNode::Expanded))
            outer = p;
    if (outer)
        return outer;
    if (node->index > 0) {
        PVirtualNode n = node->parent->children[std::size_t(node->index - 1)];
        while (n->Has(VirtualNode::Expanded) && !n->children.empty())
            n = n->children.back();
        return n;
    }
    return node->parent == m_root ? nullptr : node->parent;
}

PVirtualNode VirtualTree::GetLastVisibleChild(PVirtualNode node) const
{
    if (!node || node == m_root)
        return GetLastChild(nullptr);
    if (!node->Has(VirtualNode::Expanded) || !(IsFullyVisible(node)))
        return nullptr;
    return GetLastChild(node);
}

PVirtualNode VirtualTree::GetFirstSelected() const
{
    if (m_selectedCount == 0)
        return nullptr;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (n->Has(VirtualNode::Selected))
            return n;
    return nullptr;
}

PVirtualNode VirtualTree::GetNextSelected(PVirtualNode node) const
{
    if (m_selectedCount == 0)
        return nullptr;
    for (PVirtualNode n = GetNext(node); n; n = GetNext(n))
        if (n->Has(VirtualNode::Selected))
            return n;
    return nullptr;
}

// Calls back for the nodes of a subtree in tree order, with or without the top itself; null means
// the whole tree. The callback can end the walk by setting its last argument.
void VirtualTree::IterateSubtree(PVirtualNode node, const IterateCallback &callback, bool childNodesOnly)
{
    if (!callback)
        return;
    CheckOwned(node, "IterateSubtree");
    PVirtualNode top = node ? node : m_root;
    // The end of the subtree: the node after it in tree order.
    PVirtualNode stop = nullptr;
    // Found before the walk: the nearest next sibling of the top or of one of its ancestors. Null
    // means that the subtree reaches the end of the tree.
    if (top != m_root) {
        for (PVirtualNode n = top; n && n != m_root; n = n->parent) {
            PVirtualNode p = n->parent;
            if (n->index + 1 < int(p->children.size())) {
                stop = p->children[std::size_t(n->index + 1)];
                break;
            }
        }
    }
    NodeGuard stopGuard(*this, stop);
    PVirtualNode n = (top == m_root || childNodesOnly) ? GetFirstChild(top == m_root ? nullptr : top) : top;
    bool abort = false;
    while (n && n != stopGuard.node && !abort) {
        NodeGuard current(*this, n);
        callback(this, n, abort);
        if (!current.node)
            break;   // the callback deleted the node it was given
        // Fetched only after the callback, so children that it added to the node are visited too.
        n = GetNext(n);
    }
}

// ---- focus and selection ---------------------------------------------------------------

void VirtualTree::SelectSilently(PVirtualNode node, bool selected)
{
    // Changes the flag and the count together and returns when the flag is already right, which
    // keeps m_selectedCount equal to the number of selected nodes. The view and the events are
    // left to the caller.
    if (!node || node == m_root || node->Has(VirtualNode::Selected) == selected)
        return;
    node->Set(VirtualNode::Selected, selected);
    m_selectedCount += selected ? 1 : -1;
}

void VirtualTree::ClearSelectionSilently()
{
    if (m_selectedCount == 0)
        return;
    for (PVirtualNode n = GetFirst(); n && m_selectedCount > 0; n = GetNext(n))
        SelectSilently(n, false);
    m_selectedCount = 0;
}

void VirtualTree::SetSelected(PVirtualNode node, bool selected)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "Selected");
    if (Selected(node) == selected)
        return;
    // In single selection the old node is dropped without an event of its own, so the handler
    // hears of the change once, with the new node.
    if (selected && !m_multiSelect)
        ClearSelectionSilently();
    SelectSilently(node, selected);
    SyncViewSelection();
    if (OnChange && m_focusChanging == 0)
        OnChange(this, node);
}

void VirtualTree::ClearSelection()
{
    if (m_selectedCount == 0)
        return;
    ClearSelectionSilently();
    SyncViewSelection();
    if (OnChange && m_focusChanging == 0)
        OnChange(this, nullptr);
}

void VirtualTree::SelectAll()
{
    // Equal counts mean that the whole tree is selected already, so neither the view nor the
    // handler is bothered.
    if (!m_multiSelect || m_selectedCount == m_totalCount)
        return;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        SelectSilently(n, true);
    SyncViewSelection();
    if (OnChange)
        OnChange(this, nullptr);
}

// The one path by which focus moves. It asks OnFocusChanging, moves the focus, selects the node if
// wanted, and then reports. It returns false if the handler refused or the node was deleted
// meanwhile, and the focus then stays where it was.
bool VirtualTree::ChangeFocus(PVirtualNode node, int column, bool selectAfterMove)
{
    NodeGuard target(*this, node);
    bool allowed = true;
    if (OnFocusChanging) {
        // A handler that refuses puts the old selection back itself ("deselect the new node,
        // select the old one"); that is no change of the author's, and raising OnChange for it
        // would run the save question of the page being left a second time.
        ++m_focusChanging;
        try {
            OnFocusChanging(this, m_focused, node, m_focusedColumn, column, allowed);
        } catch (...) {
            --m_focusChanging;
            throw;
        }
        --m_focusChanging;
    }
    if (!allowed || (node && !target.node))
        return false;
    m_focused = node;
    m_focusedColumn = column;
    SyncViewCurrent();
    if (selectAfterMove && node && !Selected(node)) {
        if (!m_multiSelect)
            ClearSelectionSilently();
        SelectSilently(node, true);
        SyncViewSelection();
        if (OnChange)
            OnChange(this, node);
        // The focus did move, so the answer is true, but a node deleted by the OnChange handler
        // must not be passed on.
        if (!target.node)
            return true;
    }
    if (OnFocusChanged)
        OnFocusChanged(this, node, column);
    return true;
}

bool VirtualTree::SetFocusedNode(PVirtualNode node)
{
    if (node == m_root)
        node = nullptr;
    CheckOwned(node, "FocusedNode");
    if (node == m_focused)
        return true;
    return ChangeFocus(node, m_focusedColumn, false);
}

bool VirtualTree::SetFocusedColumn(int column)
{
    // With three columns, 7 becomes 2 and -1 becomes 0. Without columns the result is 0.
    column = std::clamp(column, 0, std::max(0, Header.ColumnCount() - 1));
    if (column == m_focusedColumn)
        return true;
    return ChangeFocus(m_focused, column, false);
}

// Replaces the selection by the visible rows between the two nodes, both included, in either
// direction. Nodes hidden in collapsed branches between them stay unselected. OnChange is left to
// the caller.
void VirtualTree::SelectRange(PVirtualNode from, PVirtualNode to)
{
    ClearSelectionSilently();
    if (!from)
        from = to;
    bool forward = AbsoluteIndex(from) <= AbsoluteIndex(to);
    for (PVirtualNode n = from; n; n = forward ? GetNextVisible(n) : GetPreviousVisible(n)) {
        SelectSilently(n, true);
        if (n == to)
            break;
    }
    SyncViewSelection();
}

// Ctrl toggles the node and makes it the anchor. Shift selects from the anchor, which stays, so a
// second Shift click starts from the same end. A plain click selects only this node. After each
// step that can run handlers, the guard tells whether the node still exists.
void VirtualTree::ClickNode(PVirtualNode node, int column, Qt::KeyboardModifiers modifiers)
{
    if (!node)
        return;
    NodeGuard clicked(*this, node);
    if (m_multiSelect && (modifiers & Qt::ControlModifier)) {
        SetSelected(node, !Selected(node));
        if (clicked.node && clicked.node != m_focused)
            ChangeFocus(clicked.node, column, false);
        m_anchor = clicked.node;
        return;
    }
    if (m_multiSelect && (modifiers & Qt::ShiftModifier)) {
        if (node != m_focused && !ChangeFocus(node, column, false))
            return;
        if (!clicked.node)
            return;
        SelectRange(m_anchor ? m_anchor : node, clicked.node);
        if (OnChange)
            OnChange(this, nullptr);
        return;
    }

    // Kept so that a refused move can put the selection back exactly as it was.
    std::vector<std::unique_ptr<NodeGuard>> before;
    // The guards are held by pointer because they register their own address, which a growing
    // vector would otherwise change. A node deleted meanwhile turns null, and SelectSilently skips
    // it.
    for (PVirtualNode n = GetFirstSelected(); n; n = GetNextSelected(n))
        before.push_back(std::make_unique<NodeGuard>(*this, n));

    // Clicking the only selected node must not clear and reselect it, which would raise OnChange
    // without a change.
    const bool soleSelection = Selected(node) && m_selectedCount == 1;
    if (!soleSelection)
        ClearSelection();
    if (!clicked.node)
        return;
    if (clicked.node != m_focused || column != m_focusedColumn) {
        if (!ChangeFocus(clicked.node, column, true)) {
            ClearSelectionSilently();
            for (auto &g : before)
                SelectSilently(g->node, true);
            SyncViewSelection();
            return;
        }
    } else if (!Selected(clicked.node)) {
        SetSelected(clicked.node, true);
    }
    m_anchor = clicked.node;
}

bool VirtualTree::MakeCurrent(PVirtualNode node)
{
    if (!node || node == m_root)
        return false;
    CheckOwned(node, "MakeCurrent");
    NodeGuard target(*this, node);
    ClickNode(node, m_focusedColumn, Qt::NoModifier);
    // The focus is compared afterwards, since a handler may have refused the move, deleted the
    // node or sent the focus elsewhere.
    return target.node && m_focused == target.node;
}

void VirtualTree::ScrollIntoView(PVirtualNode node, bool center)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "ScrollIntoView");
    std::vector<PVirtualNode> chain;
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent)
        chain.push_back(p);
    // Opened from the outermost ancestor inwards. SetExpanded raises its events for them, and a
    // handler may refuse.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        SetExpanded(*it, true);
    if (m_frozen)
        return;
    scrollTo(IndexOf(node, 0), center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

// Changes one node's state after asking the handler, then tells the view and raises the closing
// event. The flag is kept for a node without children too, and InsertNode shows it when the first
// child comes.
void VirtualTree::SetExpanded(PVirtualNode node, bool expanded)
{
    if (!node || node == m_root || Expanded(node) == expanded)
        return;
    CheckOwned(node, "Expanded");
    bool allowed = true;
    if (expanded && OnExpanding)
        OnExpanding(this, node, allowed);
    else if (!expanded && OnCollapsing)
        OnCollapsing(this, node, allowed);
    if (!allowed)
        return;
    node->Set(VirtualNode::Expanded, expanded);
    SyncViewExpansion(node);
    m_model->RowChanged(node);
    if (expanded && OnExpanded)
        OnExpanded(this, node);
    else if (!expanded && OnCollapsed)
        OnCollapsed(this, node);
}

// Sets the flags of the whole subtree first and rebuilds the view once, instead of once per node.
// OnExpanding can refuse single nodes. OnExpanded follows after the rebuild, when the view shows
// the final state.
void VirtualTree::FullExpand(PVirtualNode node)
{
    CheckOwned(node, "FullExpand");
    std::vector<PVirtualNode> expanded;
    IterateSubtree(node, [&](VirtualTree *, PVirtualNode n, bool &) {
        if (!n->children.empty() && !n->Has(VirtualNode::Expanded)) {
            bool allowed = true;
            if (OnExpanding)
                OnExpanding(this, n, allowed);
            if (allowed) {
                n->Set(VirtualNode::Expanded, true);
                expanded.push_back(n);
            }
        }
    });
    if (expanded.empty())
        return;
    RebuildView();
    if (OnExpanded)
        for (PVirtualNode n : expanded)
            OnExpanded(this, n);
}

void VirtualTree::FullCollapse(PVirtualNode node)
{
    CheckOwned(node, "FullCollapse");
    std::vector<PVirtualNode> collapsed;
    // Leaves that carry the flag are included, so children added to them later start out
    // collapsed.
    IterateSubtree(node, [&](VirtualTree *, PVirtualNode n, bool &) {
        if (n->Has(VirtualNode::Expanded)) {
            bool allowed = true;
            if (OnCollapsing)
                OnCollapsing(this, n, allowed);
            if (allowed) {
                n->Set(VirtualNode::Expanded, false);
                collapsed.push_back(n);
            }
        }
    });
    if (collapsed.empty())
        return;
    RebuildView();
    if (OnCollapsed)
        for (PVirtualNode n : collapsed)
            OnCollapsed(this, n);
}

// ---- texts, images, check boxes ------------------------------------------------------

QString VirtualTree::Text(PVirtualNode node, int column) const
{
    if (!node || node == m_root)
        return {};
    // The stored text belongs to the main column only; the others start empty. The handler gets
    // that value and may replace it, and a negative column counts as the main one.
    QString text = column <= 0 ? node->text : QString();
    if (OnGetText)
        OnGetText(const_cast<VirtualTree *>(this), node, std::max(0, column), text);
    return text;
}

void VirtualTree::SetText(PVirtualNode node, const QString &text)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "Text");
    node->text = text;
    m_model->RowChanged(node);
}

int VirtualTree::ImageIndex(PVirtualNode node, ImageKind kind, int column) const
{
    if (!node || node == m_root)
        return -1;
    // The stored image serves the main column, for the normal and selected kinds alike. Other
    // kinds and columns start at -1, and the handler may then choose an index.
    int index = (column <= 0 && (kind == ImageKind::Normal || kind == ImageKind::Selected)) ? node->imageIndex : -1;
    bool ghosted = false;
    if (OnGetImageIndex)
        OnGetImageIndex(const_cast<VirtualTree *>(this), node, kind, std::max(0, column), ghosted, index);
    return index;
}

void VirtualTree::SetImageIndex(PVirtualNode node, int index)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "ImageIndex");
    node->imageIndex = index;
    m_model->RowChanged(node);
}

void VirtualTree::SetImages(const QList<QIcon> &images)
{
    m_images = images;
    // Cached icons were painted from the old lists, so they must go when either list changes.
    m_iconCache.clear();
    viewport()->update();
}

void VirtualTree::SetStateImages(const QList<QIcon> &images)
{
    m_stateImages = images;
    m_iconCache.clear();
    // Widens the icon for two pictures side by side with a gap of 2: a height of 16 gives 34 by
    // 16. Only the height is used, so a second call does not widen it again.
    const QSize size = iconSize().isValid() && iconSize().width() > 0 ? iconSize() : QSize(16, 16);
    if (!m_stateImages.isEmpty())
        setIconSize(QSize(size.height() * 2 + 2, size.height()));
    viewport()->update();
}

QIcon VirtualTree::IconFor(PVirtualNode node, int column) const
{
    if (m_images.isEmpty() && m_stateImages.isEmpty())
        return {};
    const ImageKind kind = Selected(node) ? ImageKind::Selected : ImageKind::Normal;
    const int normal = ImageIndex(node, kind, column);
    const int state = m_stateImages.isEmpty() ? -1 : ImageIndex(node, ImageKind::State, column);
    const bool hasNormal = normal >= 0 && normal < m_images.size();
    const bool hasState = state >= 0 && state < m_stateImages.size();
    if (m_stateImages.isEmpty())
        return hasNormal ? m_images[normal] : QIcon();
    if (!hasNormal && !hasState)
        return {};
    // State index in the upper 32 bits, normal index in the lower. State 2 with normal 5 gives 2 *
    // 4294967296 + 5 = 8589934597. The unsigned cast keeps a missing normal picture, -1, from
    // spreading its sign over the state half.
    const qint64 key = (qint64(hasState ? state : -1) << 32) | quint32(hasNormal ? normal : -1);
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd())
        return *it;
    // State picture to the left of the node's picture, in one icon.
    const int h = iconSize().height() > 0 ? iconSize().height() : 16;
    QPixmap pixmap(h * 2 + 2, h);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        if (hasState)
            m_stateImages[state].paint(&p, QRect(0, 0, h, h));
        if (hasNormal)
            m_images[normal].paint(&p, QRect(h + 2, 0, h, h));
    }
    QIcon icon(pixmap);
    m_iconCache.insert(key, icon);
    return icon;
}

qv::CheckType VirtualTree::CheckType(PVirtualNode node) const
{
    return (node && node != m_root) ? qv::CheckType(node->checkType) : qv::CheckType::None;
}

void VirtualTree::SetCheckType(PVirtualNode node, qv::CheckType type)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "CheckType");
    node->checkType = std::uint8_t(type);
    m_model->RowChanged(node);
}

qv::CheckState VirtualTree::CheckState(PVirtualNode node) const
{
    return (node && node != m_root) ? qv::CheckState(node->checkState) : qv::CheckState::Unchecked;
}

// Sets the state of this node alone: no events, no spreading to children or parents, and no look
// at the check type.
void VirtualTree::SetCheckStateDirect(PVirtualNode node, qv::CheckState state)
{
    if (!node || node == m_root)
        return;
    CheckOwned(node, "CheckState");
    node->checkState = std::uint8_t(state);
    m_model->RowChanged(node);
}

// The node itself is left out. Nodes without a check box are passed over, but those below them
// still take the state.
void VirtualTree::PropagateCheckDown(PVirtualNode node, qv::CheckState state)
{
    IterateSubtree(node, [&](VirtualTree *, PVirtualNode n, bool &) {
        if (n->checkType != std::uint8_t(qv::CheckType::None))
            n->checkState = std::uint8_t(state);
    }, true);
}

// Works upwards from the node's parent and stops at the first ancestor that is not a tri-state
// box. Children without a check box do not count.
void VirtualTree::UpdateParentChecks(PVirtualNode node)
{
    for (PVirtualNode p = node->parent; p && p != m_root; p = p->parent) {
        if (p->checkType != std::uint8_t(qv::CheckType::TriStateCheckBox))
            break;
        int checked = 0, unchecked = 0, total = 0;
        for (PVirtualNode c : p->children) {
            if (c->checkType == std::uint8_t(qv::CheckType::None))
                continue;
            ++total;
            if (c->checkState == std::uint8_t(qv::CheckState::Checked))
                ++checked;
            else if (c->checkState == std::uint8_t(qv::CheckState::Unchecked))
                ++unchecked;
        }
        if (total == 0)
            break;
        // With three boxes, three checked gives Checked, none checked gives Unchecked and two
        // checked give Mixed. A child that is Mixed is in neither count, so it makes the parent
        // Mixed as well.
        const qv::CheckState state = checked == total ? qv::CheckState::Checked
                                     : unchecked == total ? qv::CheckState::Unchecked
                                                          : qv::CheckState::Mixed;
        // If this parent stays the same, its own parent has nothing new to add up.
        if (p->checkState == std::uint8_t(state))
            break;
        p->checkState = std::uint8_t(state);
    }
}

// Asks OnChecking, sets the state, and spreads it down from a tri-state box and then up. Only this
// node raises events; the nodes that change along with it do not. Returns false for a node without
// a check box or on refusal.
bool VirtualTree::SetCheckState(PVirtualNode node, qv::CheckState state)
{
    if (!node || node == m_root)
        return false;
    CheckOwned(node, "CheckState");
    if (CheckType(node) == qv::CheckType::None)
        return false;
    bool allowed = true;
    if (OnChecking)
        OnChecking(this, node, state, allowed);
    if (!allowed)
        return false;
    NodeGuard guard(*this, node);
    node->checkState = std::uint8_t(state);
    if (CheckType(node) == qv::CheckType::TriStateCheckBox && state != qv::CheckState::Mixed)
        PropagateCheckDown(node, state);
    UpdateParentChecks(node);
    // Ancestors and descendants may have changed too, so all rows are refreshed instead of one.
    m_model->AllChanged();
    if (OnChecked && guard.node)
        OnChecked(this, node);
    return true;
}

void VirtualTree::InvalidateNode(PVirtualNode node)
{
    m_model->RowChanged(node);
    // New record contents can change the node's place, so a deferred sort is queued. Inside an
    // update this is left to EndUpdate.
    if (m_autoSort && node && node != m_root && m_updateCount == 0)
        AutoSortChildren(node->parent);
}

void VirtualTree::Invalidate()
{
    m_model->AllChanged();
}

// ---- sorting -----------------------------------------------------------------------------

int VirtualTree::CompareNodes(PVirtualNode a, PVirtualNode b, int column)
{
    int result = 0;
    if (OnCompareNodes)
        OnCompareNodes(this, a, b, column, result);
    else
        result = Text(a, column).compare(Text(b, column), Qt::CaseInsensitive);
    return result;
}

// Sorts one child list, or with recursive also those below it. Unless the model is frozen, the
// work is wrapped in a layout change, so the view keeps its expanded rows and current index.
void VirtualTree::SortChildren(PVirtualNode parent, int column, qv::SortDirection direction, bool recursive)
{
    if (!parent)
        parent = m_root;
    const bool signal = !m_frozen;
    QModelIndexList before;
    // An index holds a row number, which the sort changes. The node and column are noted instead,
    // and the new index is worked out from them afterwards.
    std::vector<std::pair<PVirtualNode, int>> persistent;
    if (signal) {
        m_model->BeginLayout();
        before = m_model->Persistent();
        persistent.reserve(std::size_t(before.size()));
        for (const QModelIndex &i : before)
            persistent.emplace_back(NodeOf(i), i.column());
    }
    const bool descending = direction == qv::SortDirection::Descending;
    auto less = [&](PVirtualNode a, PVirtualNode b) {
        // Descending swaps the two nodes instead of reversing the answer, so equal nodes still
        // compare as equal and the stable sort keeps their order in both directions.
        return descending ? CompareNodes(b, a, column) < 0 : CompareNodes(a, b, column) < 0;
    };
    std::exception_ptr failure;
    std::vector<PVirtualNode> stack{parent};
    while (!stack.empty()) {
        PVirtualNode p = stack.back();
        stack.pop_back();
        if (p->children.size() > 1) {
            // Sorted on a copy: a compare handler that throws leaves the order untouched.
            std::vector<PVirtualNode> sorted = p->children;
            try {
                std::stable_sort(sorted.begin(), sorted.end(), less);
            } catch (...) {
                // Kept until the layout bracket has been closed, then thrown on. Child lists
                // sorted before the failure keep their new order.
                failure = std::current_exception();
                break;
            }
            p->children.swap(sorted);
            RenumberFrom(p, 0);
        }
        if (recursive)
            for (PVirtualNode c : p->children)
                if (!c->children.empty())
                    stack.push_back(c);
    }
    if (signal) {
        QModelIndexList after;
        after.reserve(before.size());
        for (const auto &[node, col] : persistent)
            after.push_back(IndexOf(node, col));
        m_model->ChangePersistent(before, after);
        m_model->EndLayout();
        SyncViewSelection();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void VirtualTree::SortTree(int column, qv::SortDirection direction)
{
    SortChildren(m_root, column, direction, true);
}

// Sorts the direct children only, while SortTree goes through all levels.
void VirtualTree::Sort(PVirtualNode node, int column, qv::SortDirection direction)
{
    CheckOwned(node, "Sort");
    SortChildren(node ? node : m_root, column, direction, false);
}

void VirtualTree::SetAutoSort(bool on)
{
    m_autoSort = on;
    if (on && Header.SortColumn() != NoColumn)
        SortTree(Header.SortColumn(), Header.SortDirection());
}

// The parent is only tested for null; the queued call sorts the whole tree.
void VirtualTree::AutoSortChildren(PVirtualNode parent)
{
    if (!m_autoSort || Header.SortColumn() == NoColumn || m_updateCount > 0 || !parent)
        return;
    // Deferred, once for any number of changes: a node just added has an empty record
    // until its caller fills it.
    if (m_sortQueued)
        return;
    m_sortQueued = true;
    // Queued on the tree itself, so Qt drops the call if the tree is destroyed first. The
    // conditions are checked again when it runs, because sorting may have been switched off or an
    // update opened since; in the latter case EndUpdate looks after the order.
    QMetaObject::invokeMethod(this, [this] {
        m_sortQueued = false;
        if (m_autoSort && Header.SortColumn() != NoColumn && m_updateCount == 0)
            SortTree(Header.SortColumn(), Header.SortDirection());
    }, Qt::QueuedConnection);
}

// ---- header and options --------------------------------------------------------------

void VirtualTree::HeaderChanged()
{
    // The view keeps one column even when none is defined, so the nodes' main texts still show. If
    // the number of sections differs, the view is rebuilt first, as the widths and hidden flags
    // below need the sections to exist.
    const int wanted = std::max(1, Header.ColumnCount());
    if (wanted != header()->count())
        RebuildView();
    m_model->HeaderChanged();
    for (int i = 0; i < Header.ColumnCount(); ++i) {
        header()->resizeSection(i, Header.m_columns[std::size_t(i)].width);
        setColumnHidden(i, !Header.m_columns[std::size_t(i)].visible);
    }
    header()->setSortIndicatorShown(Header.ShowSortGlyphs() && Header.SortColumn() != NoColumn);
    header()->setSortIndicator(Header.SortColumn(),
                               Header.SortDirection() == qv::SortDirection::Ascending ? Qt::AscendingOrder
                                                                                      : Qt::DescendingOrder);
    header()->setVisible(Header.Visible());
    viewport()->update();
}

void VirtualTree::SetFullRowSelect(bool on)
{
    m_fullRowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(on);
    // The selected range is one cell or the whole row depending on this option, so it is built
    // again from the nodes.
    SyncViewSelection();
}

void VirtualTree::SetGridLines(bool on)
{
    m_gridLines = on;
    viewport()->update();
}

void VirtualTree::SetHotTrack(bool on)
{
    viewport()->setAttribute(Qt::WA_Hover, on);
}

void VirtualTree::SetColor(const QColor &color)
{
    QPalette p = palette();
    // Base is the palette role that item views paint their background with.
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor VirtualTree::Color() const
{
    return palette().color(QPalette::Base);
}

} // namespace qv
