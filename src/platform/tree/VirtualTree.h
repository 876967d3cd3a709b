#pragma once
// A tree and list widget whose nodes live in a structure of its own and carry one record
// of the caller's type each. Qt's model/view classes only display it, so walks, counts and
// bulk loads never go through the item model.
//
// Event order, which the page protocols rely on: a click (or a key press, or code that
// moves the focus) on another node first clears the selection, raising OnChange while the
// old node is still focused; then OnFocusChanging, which may refuse. Refused: focus and
// selection stay as they were before the click and nothing else is raised (selection
// changes that OnFocusChanging makes itself raise no OnChange). Allowed: the focus moves,
// the new node is selected (OnChange, now with the new node focused) and OnFocusChanged
// follows.

#include "platform/tree/VirtualNode.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QTreeView>
#include <functional>
#include <typeindex>
#include <vector>

class QDataStream;
class QIODevice;
class QMenu;
class QMimeData;
class QPagedPaintDevice;
class QPrinter;

namespace qv {

using PVirtualNode = VirtualNode *;

constexpr int NoColumn = -1;

enum class AttachMode { NoWhere, InsertBefore, InsertAfter, AddChildFirst, AddChildLast };
enum class DropMode { Nowhere, Above, OnNode, Below };
enum class CheckType { None, CheckBox, TriStateCheckBox };
enum class CheckState { Unchecked, Checked, Mixed };
enum class SortDirection { Ascending, Descending };
enum class ImageKind { Normal, Selected, State, Overlay };
enum class DragMode { Manual, Automatic };
enum class DragEffect { None, Copy, Move, Link };
enum class DragState { Enter, Move, Leave };
enum class IncrementalSearchMode { None, All, VisibleOnly };

// Font and colour a paint-text handler may change for one cell.
struct TreeTextStyle {
    QFont Font;
    QColor FontColor;
};

struct HeaderClickInfo {
    int Column = NoColumn;
    Qt::MouseButton Button = Qt::LeftButton;
    Qt::KeyboardModifiers Modifiers;
    QPoint Position;
};

// Describes the caller's record type so the tree can create, free, copy and stream it.
struct NodeRecordType {
    std::type_index Type;
    void *(*Create)();
    void (*Destroy)(void *);
    void *(*Copy)(const void *);                 // null when the type cannot be copied
    void (*Save)(QDataStream &, const void *);   // null unless `stream << record` exists
    void (*Load)(QDataStream &, void *);         // null unless `stream >> record` exists
};

template <class T>
const NodeRecordType &RecordTypeOf()
{
    static const NodeRecordType type{
        std::type_index(typeid(T)),
        []() -> void * { return new T(); },
        [](void *p) { delete static_cast<T *>(p); },
        []() {
            if constexpr (std::is_copy_constructible_v<T>)
                return +[](const void *p) -> void * { return new T(*static_cast<const T *>(p)); };
            else
                return static_cast<void *(*)(const void *)>(nullptr);
        }(),
        []() {
            if constexpr (requires(QDataStream &s, const T &t) { s << t; })
                return +[](QDataStream &s, const void *p) { s << *static_cast<const T *>(p); };
            else
                return static_cast<void (*)(QDataStream &, const void *)>(nullptr);
        }(),
        []() {
            if constexpr (requires(QDataStream &s, T &t) { s >> t; })
                return +[](QDataStream &s, void *p) { s >> *static_cast<T *>(p); };
            else
                return static_cast<void (*)(QDataStream &, void *)>(nullptr);
        }(),
    };
    return type;
}

class VirtualTree;

// The columns of a tree and its sort state. A tree without columns shows one main column.
class VirtualTreeHeader {
public:
    explicit VirtualTreeHeader(VirtualTree &tree) : m_tree(tree) {}
    VirtualTreeHeader(const VirtualTreeHeader &) = delete;
    VirtualTreeHeader &operator=(const VirtualTreeHeader &) = delete;

    int AddColumn(const QString &text, int width = 100, Qt::Alignment alignment = Qt::AlignLeft,
                  const QColor &color = QColor());
    void ClearColumns();
    int ColumnCount() const { return int(m_columns.size()); }
    QString ColumnText(int column) const;
    void SetColumnText(int column, const QString &text);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    Qt::Alignment ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // An invalid colour means the tree's own background.
    QColor ColumnColor(int column) const;
    void SetColumnColor(int column, const QColor &color);
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);

    int SortColumn() const { return m_sortColumn; }
    // With automatic sorting on, changing the sort column or direction sorts the tree.
    void SetSortColumn(int column);
    qv::SortDirection SortDirection() const { return m_sortDirection; }
    void SetSortDirection(qv::SortDirection direction);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ShowSortGlyphs() const { return m_sortGlyphs; }
    void SetShowSortGlyphs(bool show);
    // The user may drag columns to other places and resize them.
    void SetColumnsMovable(bool on);
    void SetColumnsResizable(bool on);

private:
    friend class VirtualTree;
    friend class VirtualTreeModel;
    struct Column {
        QString text;
        int width = 100;
        Qt::Alignment alignment = Qt::AlignLeft;
        QColor color;
        bool visible = true;
    };
    const Column *At(int column) const;
    Column *At(int column);

    VirtualTree &m_tree;
    std::vector<Column> m_columns;
    int m_sortColumn = NoColumn;
    qv::SortDirection m_sortDirection = qv::SortDirection::Ascending;
    bool m_visible = false;
    bool m_sortGlyphs = false;
};

class VirtualTreeModel;

class VirtualTree : public QTreeView {
    Q_OBJECT
public:
    explicit VirtualTree(QWidget *parent = nullptr);
    ~VirtualTree() override;

    // ---- records -------------------------------------------------------------------
    // Fixes the record type; a tree that already holds records of another type refuses.
    template <class T> void SetNodeDataType() { SetRecordType(&RecordTypeOf<T>()); }
    // The node's record, created on first use; null for a null node or a record of another
    // type. The first call on a tree without a record type fixes the type.
    template <class T> T *GetNodeData(PVirtualNode node) { return static_cast<T *>(NodeData(node, RecordTypeOf<T>())); }
    const NodeRecordType *RecordType() const { return m_recordType; }
    void SetRecordType(const NodeRecordType *type);

    // ---- structure -----------------------------------------------------------------
    PVirtualNode AddChild(PVirtualNode parent = nullptr);
    PVirtualNode InsertNode(PVirtualNode node, AttachMode mode);
    void DeleteNode(PVirtualNode node);
    void DeleteChildren(PVirtualNode node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }
    // Moves the node with its subtree; target null with the child modes means the top level.
    // A target inside the node's own subtree raises qv::Exception with the text
    // "Target node cannot be a child node of the node to be moved.". A target in another
    // tree moves the subtree there (the record types must match).
    void MoveTo(PVirtualNode node, PVirtualNode target, AttachMode mode);
    // Copies the subtree with its records into this tree or another; returns the copy.
    PVirtualNode CopyTo(PVirtualNode node, VirtualTree &targetTree, PVirtualNode target, AttachMode mode);

    int TotalCount() const { return m_totalCount; }
    int RootNodeCount() const { return int(m_root->children.size()); }
    int ChildCount(PVirtualNode node) const;
    bool HasChildren(PVirtualNode node) const { return ChildCount(node) > 0; }
    int GetNodeLevel(PVirtualNode node) const;
    PVirtualNode NodeParent(PVirtualNode node) const;   // null for top-level nodes
    int NodeIndex(PVirtualNode node) const { return node ? node->index : -1; }
    bool HasAsParent(PVirtualNode node, PVirtualNode ancestor) const;
    // Position in full tree order (0 for the first node), or -1.
    int AbsoluteIndex(PVirtualNode node) const;
    bool Owns(PVirtualNode node) const { return node && node->owner == this; }

    // ---- walks: full tree order includes children of collapsed nodes --------------
    PVirtualNode GetFirst() const;
    PVirtualNode GetLast(PVirtualNode node = nullptr) const;
    PVirtualNode GetNext(PVirtualNode node) const;
    PVirtualNode GetPrevious(PVirtualNode node) const;
    PVirtualNode GetFirstChild(PVirtualNode node) const;
    PVirtualNode GetLastChild(PVirtualNode node) const;
    PVirtualNode GetNextSibling(PVirtualNode node) const;
    PVirtualNode GetPreviousSibling(PVirtualNode node) const;
    // Visible: every ancestor expanded.
    bool IsFullyVisible(PVirtualNode node) const;
    PVirtualNode GetFirstVisible() const;
    PVirtualNode GetLastVisible() const;
    PVirtualNode GetNextVisible(PVirtualNode node) const;
    PVirtualNode GetPreviousVisible(PVirtualNode node) const;
    // The last child of an expanded, visible node; the last top-level node for null.
    PVirtualNode GetLastVisibleChild(PVirtualNode node) const;
    PVirtualNode GetFirstSelected() const;
    PVirtualNode GetNextSelected(PVirtualNode node) const;
    int SelectedCount() const { return m_selectedCount; }
    // Calls back for the node and its whole subtree (the whole tree for null) in tree
    // order; the callback may set abort to stop the walk.
    using IterateCallback = std::function<void(VirtualTree *, PVirtualNode, bool &abort)>;
    void IterateSubtree(PVirtualNode node, const IterateCallback &callback, bool childNodesOnly = false);

    // ---- focus, selection, expansion ------------------------------------------------
    PVirtualNode FocusedNode() const { return m_focused; }
    // Returns false when OnFocusChanging refused.
    bool SetFocusedNode(PVirtualNode node);
    // Code's way to open a node as a click on it does, with the click's events: OnChange
    // once with the old node focused, then OnFocusChanging; refused, focus and selection stay
    // as they were. False when refused. Selecting and focusing in separate calls raises
    // OnChange twice before the focus can be refused.
    bool MakeCurrent(PVirtualNode node);
    int FocusedColumn() const { return m_focusedColumn; }
    bool SetFocusedColumn(int column);
    bool Selected(PVirtualNode node) const { return node && node->Has(VirtualNode::Selected); }
    void SetSelected(PVirtualNode node, bool selected);
    void ClearSelection();
    void SelectAll();
    void ScrollIntoView(PVirtualNode node, bool center = false);
    bool Expanded(PVirtualNode node) const { return node && node->Has(VirtualNode::Expanded); }
    void SetExpanded(PVirtualNode node, bool expanded);
    void ToggleNode(PVirtualNode node) { SetExpanded(node, !Expanded(node)); }
    void FullExpand(PVirtualNode node = nullptr);
    void FullCollapse(PVirtualNode node = nullptr);
    PVirtualNode HotNode() const { return m_hot; }
    // Forgets that the left button is held over the tree: a modal dialog opened by a handler
    // of the press received the button-up, so no drag may start from that press.
    void ClearLeftButtonDown();
    bool LeftButtonDown() const { return m_dragPossible; }

    // ---- texts, images, check boxes --------------------------------------------------
    // The text of a cell as shown: OnGetText, starting from the node's default text.
    QString Text(PVirtualNode node, int column = 0) const;
    void SetText(PVirtualNode node, const QString &text);
    int ImageIndex(PVirtualNode node, ImageKind kind = ImageKind::Normal, int column = 0) const;
    void SetImageIndex(PVirtualNode node, int index);
    void SetImages(const QList<QIcon> &images);
    void SetStateImages(const QList<QIcon> &images);
    qv::CheckType CheckType(PVirtualNode node) const;
    void SetCheckType(PVirtualNode node, qv::CheckType type);
    qv::CheckState CheckState(PVirtualNode node) const;
    // As a click does: OnChecking may refuse; tri-state boxes pass the state down to the
    // children and up to the parents; OnChecked follows. Returns false when refused.
    bool SetCheckState(PVirtualNode node, qv::CheckState state);
    // Sets the state alone: no events, no propagation.
    void SetCheckStateDirect(PVirtualNode node, qv::CheckState state);
    void InvalidateNode(PVirtualNode node);
    void Invalidate();

    // ---- sorting and search --------------------------------------------------------
    VirtualTreeHeader Header;
    void SortTree(int column, qv::SortDirection direction);
    void Sort(PVirtualNode node, int column, qv::SortDirection direction);
    bool AutoSort() const { return m_autoSort; }
    void SetAutoSort(bool on);
    IncrementalSearchMode IncrementalSearch() const { return m_searchMode; }
    void SetIncrementalSearch(IncrementalSearchMode mode) { m_searchMode = mode; }
    int IncrementalSearchTimeout() const { return m_searchTimeout; }
    void SetIncrementalSearchTimeout(int ms) { m_searchTimeout = ms; }
    // Feeds typed text as the keyboard does; returns the node found (focused and selected).
    PVirtualNode SearchIncrementally(const QString &typed);

    // ---- nodes on screen -----------------------------------------------------------
    // Points are in the coordinates of the tree's viewport.
    PVirtualNode GetNodeAt(const QPoint &point) const;
    QRect GetDisplayRect(PVirtualNode node, int column = 0) const;
    // Where the node's check box is drawn; empty without a check box or off screen.
    QRect CheckBoxRect(PVirtualNode node) const;
    DropMode DropModeAt(const QPoint &point) const;
    PVirtualNode DropTargetNode() const { return m_dropTarget; }
    DropMode LastDropMode() const { return m_dropMode; }

    // ---- options -------------------------------------------------------------------
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetRightClickSelect(bool on) { m_rightClickSelect = on; }
    void SetFullRowSelect(bool on);
    void SetToggleOnDblClick(bool on) { m_toggleOnDblClick = on; }
    void SetGridLines(bool on);
    void SetShowRoot(bool on) { setRootIsDecorated(on); }
    void SetShowHint(bool on) { m_showHint = on; }
    void SetHotTrack(bool on);
    void SetColor(const QColor &color);
    QColor Color() const;
    qv::DragMode DragMode() const { return m_dragMode; }
    void SetDragMode(qv::DragMode mode) { m_dragMode = mode; }
    QMenu *PopupMenu = nullptr;

    // ---- streams, CSV, printing (VirtualTreeIO.cpp) -------------------------------
    // The structure (shape, check boxes, expansion, default texts and images) and, where
    // OnSaveNode is set or the record type can be streamed, the records.
    void SaveToStream(QIODevice &device, PVirtualNode node = nullptr);
    QByteArray SaveToByteArray(PVirtualNode node = nullptr);
    // Replaces the tree's nodes. A damaged stream raises qv::Exception and leaves the
    // tree as it was.
    void LoadFromStream(QIODevice &device);
    void LoadFromByteArray(const QByteArray &bytes);
    // RFC 4180 text: a header line of the visible column captions (when there are columns),
    // then one line per node in tree order (visible nodes only when asked), CR LF endings.
    QString ContentToCSV(bool visibleOnly = false) const;
    // Writes the CSV text in a code page (65001 UTF-8 by default) through a temporary file.
    // Returns false when a character did not survive the code page (written as "?").
    bool SaveToCSVFile(const QString &path, bool visibleOnly = false, int codePage = 65001) const;
    // Prints the visible nodes as the screen shows them; returns the number of pages.
    int Print(QPagedPaintDevice &device, bool printHeader = false) const;

    // ---- events --------------------------------------------------------------------
    std::function<void(VirtualTree *, PVirtualNode)> OnChange;
    std::function<void(VirtualTree *, PVirtualNode oldNode, PVirtualNode newNode, int oldColumn,
                       int newColumn, bool &allowed)> OnFocusChanging;
    std::function<void(VirtualTree *, PVirtualNode, int column)> OnFocusChanged;
    std::function<void(VirtualTree *, PVirtualNode, int column, QString &text)> OnGetText;
    std::function<void(VirtualTree *, PVirtualNode, ImageKind, int column, bool &ghosted, int &index)> OnGetImageIndex;
    std::function<void(VirtualTree *, TreeTextStyle &, PVirtualNode, int column)> OnPaintText;
    std::function<void(VirtualTree *, PVirtualNode, QColor &itemColor)> OnBeforeItemErase;
    std::function<void(VirtualTree *, PVirtualNode, int column, QColor &cellColor)> OnBeforeCellPaint;
    std::function<void(VirtualTree *, PVirtualNode, int column, QString &hint)> OnGetHint;
    std::function<void(VirtualTree *, PVirtualNode n1, PVirtualNode n2, int column, int &result)> OnCompareNodes;
    std::function<void(VirtualTree *, PVirtualNode, const QString &searchText, int &result)> OnIncrementalSearch;
    std::function<void(VirtualTree *, PVirtualNode, qv::CheckState &newState, bool &allowed)> OnChecking;
    std::function<void(VirtualTree *, PVirtualNode)> OnChecked;
    std::function<void(VirtualTree *, PVirtualNode, bool &allowed)> OnExpanding;
    std::function<void(VirtualTree *, PVirtualNode)> OnExpanded;
    std::function<void(VirtualTree *, PVirtualNode, bool &allowed)> OnCollapsing;
    std::function<void(VirtualTree *, PVirtualNode)> OnCollapsed;
    std::function<void(VirtualTree *, PVirtualNode, int column, bool &allowed)> OnDragAllowed;
    std::function<void(VirtualTree *, VirtualTree *source, Qt::KeyboardModifiers, DragState,
                       const QPoint &, DropMode, DragEffect &effect, bool &accept)> OnDragOver;
    std::function<void(VirtualTree *, VirtualTree *source, const QMimeData *, const QPoint &,
                       DragEffect &effect, DropMode)> OnDragDrop;
    std::function<void(VirtualTree *, const HeaderClickInfo &)> OnHeaderClick;
    std::function<void(VirtualTree *, PVirtualNode oldNode, PVirtualNode newNode)> OnHotChange;
    std::function<void(VirtualTree *, Qt::MouseButtons, Qt::KeyboardModifiers, const QPoint &)> OnMouseMove;
    std::function<void(VirtualTree *)> OnDblClick;
    std::function<void(VirtualTree *, const QPoint &, bool &handled)> OnContextPopup;
    std::function<void(VirtualTree *, PVirtualNode parent, PVirtualNode node)> OnInitNode;
    std::function<void(VirtualTree *, PVirtualNode)> OnFreeNode;
    std::function<void(VirtualTree *, PVirtualNode, QDataStream &)> OnSaveNode;
    std::function<void(VirtualTree *, PVirtualNode, QDataStream &)> OnLoadNode;

    // The mime format of a drag that started in a virtual tree.
    static QString DragMimeType();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    friend class VirtualTreeHeader;
    friend class VirtualTreeModel;
    friend class TreeRowsBuilder;

    // Keeps a node pointer honest across handlers that may delete nodes.
    class NodeGuard {
    public:
        NodeGuard(VirtualTree &tree, PVirtualNode node);
        ~NodeGuard();
        NodeGuard(const NodeGuard &) = delete;
        NodeGuard &operator=(const NodeGuard &) = delete;
        PVirtualNode node;
    private:
        VirtualTree &m_tree;
    };

    void *NodeData(PVirtualNode node, const NodeRecordType &type);
    PVirtualNode NewNode();
    void Attach(PVirtualNode node, PVirtualNode parent, int position);
    void Detach(PVirtualNode node);
    void FreeSubtree(PVirtualNode node, bool raiseFree);
    void ForgetNode(PVirtualNode node);
    void RenumberFrom(PVirtualNode parent, int from);
    void CheckOwned(PVirtualNode node, const char *operation) const;
    void StructureChanged();
    void ResyncView();
    void RebuildView();
    void SyncViewSelection();
    void SyncViewCurrent();
    void SyncViewExpansion(PVirtualNode node);
    void AutoSortChildren(PVirtualNode parent);
    void SortChildren(PVirtualNode parent, int column, qv::SortDirection direction, bool recursive);
    int CompareNodes(PVirtualNode a, PVirtualNode b, int column);
    void SelectSilently(PVirtualNode node, bool selected);
    void ClearSelectionSilently();
    bool ChangeFocus(PVirtualNode node, int column, bool selectAfterMove);
    void ClickNode(PVirtualNode node, int column, Qt::KeyboardModifiers modifiers);
    void SelectRange(PVirtualNode from, PVirtualNode to);
    void PropagateCheckDown(PVirtualNode node, qv::CheckState state);
    void UpdateParentChecks(PVirtualNode node);
    bool OnCheckIndicator(PVirtualNode node, const QPoint &point) const;
    bool OnExpandButton(PVirtualNode node, const QPoint &point) const;
    void SetHot(PVirtualNode node);
    void StartNodeDrag();
    void UpdateDropTarget(const QPoint &point);
    QModelIndex IndexOf(PVirtualNode node, int column = 0) const;
    PVirtualNode NodeOf(const QModelIndex &index) const;
    int ColumnAt(const QPoint &point) const;
    QIcon IconFor(PVirtualNode node, int column) const;
    void HeaderChanged();
    void PrepareSubtreeForOtherTree(PVirtualNode node, VirtualTree &target);

    PVirtualNode m_root;
    VirtualTreeModel *m_model;
    const NodeRecordType *m_recordType = nullptr;
    int m_totalCount = 0;
    int m_updateCount = 0;
    bool m_frozen = false;          // the view shows an empty model while an update runs
    bool m_dirtyDuringUpdate = false;
    bool m_syncingView = false;
    PVirtualNode m_focused = nullptr;
    int m_focusedColumn = 0;
    PVirtualNode m_anchor = nullptr;
    int m_focusChanging = 0; // inside OnFocusChanging: selection changes raise no OnChange
    PVirtualNode m_hot = nullptr;
    int m_selectedCount = 0;
    std::vector<PVirtualNode *> m_guards;
    bool m_multiSelect = false;
    bool m_rightClickSelect = false;
    bool m_fullRowSelect = false;
    bool m_toggleOnDblClick = true;
    bool m_gridLines = false;
    bool m_showHint = false;
    bool m_autoSort = false;
    bool m_sortQueued = false;
    qv::DragMode m_dragMode = qv::DragMode::Manual;
    IncrementalSearchMode m_searchMode = IncrementalSearchMode::None;
    int m_searchTimeout = 1000;
    QString m_searchText;
    QElapsedTimer m_searchClock;
    QList<QIcon> m_images;
    QList<QIcon> m_stateImages;
    mutable QHash<qint64, QIcon> m_iconCache;
    QPoint m_pressPos;
    PVirtualNode m_pressNode = nullptr;
    bool m_dragPossible = false;
    bool m_leftButtonCleared = false;
    PVirtualNode m_dropTarget = nullptr;
    DropMode m_dropMode = DropMode::Nowhere;
    int m_headerPressSection = -1;
    QPoint m_headerPressPoint;
};

// "Target node cannot be a child node of the node to be moved."
QString TargetInsideMovedNodeText();

} // namespace qv
