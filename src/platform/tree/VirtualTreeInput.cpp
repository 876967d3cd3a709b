// Mouse, keyboard, header, hints and drag and drop of the virtual tree. The view's own
// handlers are bypassed so that every change of focus and selection takes the tree's
// event order.

#include "platform/tree/VirtualTree.h"

#include "platform/tree/VirtualTreeModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace qv {

// StartNodeDrag stores one node's absolute index under this type, as decimal text. The drag
// handlers below judge a drag by its source widget, not by this type.
QString VirtualTree::DragMimeType()
{
    return QStringLiteral("application/x-qv-virtualtree-nodes");
}

// ---- geometry ------------------------------------------------------------------------------

PVirtualNode VirtualTree::GetNodeAt(const QPoint &point) const
{
    // Any point on a row names its node, whatever the column.
    const int first = header()->logicalIndexAt(0) >= 0 ? header()->sectionViewportPosition(0) : 0;
    // The caller's x is replaced by one just inside column 0, since indexAt finds nothing at an x
    // that no column covers. When the view is scrolled sideways the column starts left of the
    // viewport, so a start of -40 is probed at 0.
    const QModelIndex index = indexAt(QPoint(std::max(0, first + 1), point.y()));
    // A y above or below the viewport gives null, even when a row scrolled out of sight would lie
    // there.
    if (!index.isValid() || point.y() < 0 || point.y() >= viewport()->height())
        return nullptr;
    return NodeOf(index);
}

// An x that no section covers, such as the space right of the last one, counts as column 0, so
// callers get a usable column for any point on a row.
int VirtualTree::ColumnAt(const QPoint &point) const
{
    if (Header.ColumnCount() == 0)
        return 0;
    const int column = header()->logicalIndexAt(point.x());
    return column < 0 ? 0 : column;
}

// The rect is in viewport coordinates. An empty one means the node has no place on screen, and
// callers test for that. In column 0 the rect starts after the indentation, which OnExpandButton
// relies on.
QRect VirtualTree::GetDisplayRect(PVirtualNode node, int column) const
{
    if (!Owns(node) || !IsFullyVisible(node))
        return {};
    return visualRect(IndexOf(node, std::max(0, column)));
}

// Asks the style where it draws the check box, using an option built like the one for painting, so
// that the clickable area and the drawn box agree.
QRect VirtualTree::CheckBoxRect(PVirtualNode node) const
{
    if (CheckType(node) == qv::CheckType::None)
        return {};
    const QRect cell = GetDisplayRect(node, 0);
    if (cell.isEmpty())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    // These features must match what the model supplies for column 0. The style places the box,
    // icon and text together, so a missing flag could shift the box it reports.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    if (!IconFor(node, 0).isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool VirtualTree::OnCheckIndicator(PVirtualNode node, const QPoint &point) const
{
    const QRect r = CheckBoxRect(node);
    return !r.isEmpty() && r.contains(point);
}

// The button is the strip one indentation wide just left of the cell. With an indentation of 20
// and a cell starting at 60, x from 40 to 59 hits it.
bool VirtualTree::OnExpandButton(PVirtualNode node, const QPoint &point) const
{
    if (!node || node->children.empty())
        return false;
    // Without root decoration the view draws no button for top-level rows, so a press there must
    // count as a press on the row.
    if (!rootIsDecorated() && !NodeParent(node))
        return false;
    const QRect cell = GetDisplayRect(node, 0);
    return point.x() < cell.left() && point.x() >= cell.left() - indentation();
}

// Splits the row into a top quarter, a middle and a bottom quarter. For a row from y 100 to 119
// the quarter is 5: 100 to 104 is Above, 105 to 114 OnNode and 115 to 119 Below.
DropMode VirtualTree::DropModeAt(const QPoint &point) const
{
    PVirtualNode node = GetNodeAt(point);
    if (!node)
        return DropMode::Nowhere;
    const QRect r = GetDisplayRect(node, 0);
    // At least one pixel, so that very low rows still offer Above and Below.
    const int quarter = std::max(1, r.height() / 4);
    if (point.y() < r.top() + quarter)
        return DropMode::Above;
    // QRect::bottom() is the last pixel inside the row, hence the + 1.
    if (point.y() >= r.bottom() - quarter + 1)
        return DropMode::Below;
    return DropMode::OnNode;
}

// m_hot is set before the handler runs, so a handler that leads back here with the same node ends
// at the first test. Either node passed on may be null.
void VirtualTree::SetHot(PVirtualNode node)
{
    if (node == m_hot)
        return;
    PVirtualNode old = m_hot;
    m_hot = node;
    if (OnHotChange)
        OnHotChange(this, old, node);
}

// ---- mouse ---------------------------------------------------------------------------------

void VirtualTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    PVirtualNode node = GetNodeAt(p);
    // Recorded for any press, even on empty space: mouseMoveEvent measures the drag distance from
    // this point, and StartNodeDrag takes its node and column from here.
    m_pressPos = p;
    m_pressNode = node;
    m_dragPossible = false;
    if (!node) {
        event->accept();
        return;
    }
    const int column = ColumnAt(p);
    if (event->button() == Qt::LeftButton) {
        // The button and the check box come before the row. A press on either skips ClickNode and
        // leaves m_dragPossible false, so it cannot begin a drag.
        if (OnExpandButton(node, p)) {
            ToggleNode(node);
        } else if (OnCheckIndicator(node, p)) {
            // Only Checked turns to Unchecked; a mixed box becomes Checked, as an empty one does.
            SetCheckState(node, CheckState(node) == qv::CheckState::Checked ? qv::CheckState::Unchecked
                                                                             : qv::CheckState::Checked);
        } else {
            // ClickNode can run handlers that delete the node, so the code after it reads
            // guard.node instead of node.
            NodeGuard guard(*this, node);
            // Reset before ClickNode, because a handler may call ClearLeftButtonDown during that
            // call and the answer is read right after it.
            m_leftButtonCleared = false;
            ClickNode(node, column, event->modifiers());
            // A modal dialog shown by a handler took the button-up: no drag may follow.
            m_dragPossible = !m_leftButtonCleared && guard.node && guard.node == m_focused;
        }
    } else if (event->button() == Qt::RightButton && m_rightClickSelect) {
        // The context menu event follows this press, so contextMenuEvent can tell from m_focused
        // whether the row took the focus.
        ClickNode(node, column, event->modifiers());
    }
    event->accept();
}

// The extra flag is needed because mousePressEvent sets m_dragPossible after its handlers return;
// clearing m_dragPossible alone would be undone there.
void VirtualTree::ClearLeftButtonDown()
{
    m_dragPossible = false;
    m_pressNode = nullptr;
    m_leftButtonCleared = true;
}

// The click has already taken effect on the press; the release only ends the chance of a drag.
void VirtualTree::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragPossible = false;
    event->accept();
}

void VirtualTree::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    SetHot(GetNodeAt(p));
    if (OnMouseMove)
        OnMouseMove(this, event->buttons(), event->modifiers(), p);
    // The distance adds both axes: with a start distance of 10, a move of 6 across and 4 down
    // begins the drag.
    if (m_dragPossible && (event->buttons() & Qt::LeftButton)
        && (p - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first, because the drag runs its own event loop inside StartNodeDrag. Another
        // drag needs a new press.
        m_dragPossible = false;
        StartNodeDrag();
    }
    event->accept();
}

// Qt sends this in place of the second press, so the first click has already been handled by
// mousePressEvent.
void VirtualTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    PVirtualNode node = GetNodeAt(p);
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // Two quick clicks on the button thus toggle twice, and OnDblClick is not called for them.
    if (node && OnExpandButton(node, p)) {
        ToggleNode(node);
        event->accept();
        return;
    }
    // The node is null on empty space, where OnDblClick is still called. The handler may also
    // delete the node, so only guard.node is used after it.
    NodeGuard guard(*this, node);
    if (OnDblClick)
        OnDblClick(this);
    if (guard.node && m_toggleOnDblClick && !guard.node->children.empty())
        ToggleNode(guard.node);
    event->accept();
}

void VirtualTree::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click that selects acts on the row clicked: when the row could not take the
    // focus (the page being left was kept), no menu opens over another row.
    if (m_rightClickSelect && event->reason() == QContextMenuEvent::Mouse)
        if (PVirtualNode node = GetNodeAt(event->pos()); node && node != m_focused) {
            // Accepted although nothing opens, since an ignored context menu event would go on to
            // the parent widget.
            event->accept();
            return;
        }
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, event->pos(), handled);
    // The tree's own menu is the fallback for when no handler has set handled. popup() returns at
    // once, without waiting for a choice.
    if (!handled && PopupMenu)
        PopupMenu->popup(event->globalPos());
    event->accept();
}

void VirtualTree::leaveEvent(QEvent *event)
{
    // The viewport's Leave also clears the hot node. Whichever comes second finds it already null,
    // so OnHotChange is called once.
    SetHot(nullptr);
    QTreeView::leaveEvent(event);
}

bool VirtualTree::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        PVirtualNode node = GetNodeAt(help->pos());
        QString hint;
        if (m_showHint && node && OnGetHint)
            OnGetHint(this, node, ColumnAt(help->pos()), hint);
        // An empty hint also takes down the one still shown for the previous row.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        // Returning here keeps the base class from asking the model for a tooltip of its own.
        return true;
    }
    case QEvent::Leave:
        // Moving onto the header or a scroll bar leaves the viewport but not the tree widget, so
        // leaveEvent alone would keep the row hot.
        SetHot(nullptr);
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

bool VirtualTree::eventFilter(QObject *watched, QEvent *event)
{
    // Header clicks: press and release in one section without dragging a divider.
    int &pressSection = m_headerPressSection;
    // Both references name members, since the press and the release arrive in separate calls.
    QPoint &pressPoint = m_headerPressPoint;
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            pressPoint = e->position().toPoint();
            pressSection = header()->logicalIndexAt(pressPoint);
            const int edge = header()->sectionViewportPosition(pressSection) + header()->sectionSize(pressSection);
            // For a section at 100 that is 80 wide the edge is 180, so a press at x 177 to 179
            // counts as gripping the divider.
            if (pressSection >= 0 && std::abs(pressPoint.x() - edge) <= 3)
                pressSection = -1;   // a resize, not a click
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint p = e->position().toPoint();
            const int section = header()->logicalIndexAt(p);
            // A longer move is a section being dragged, not a click. Any mouse button counts; the
            // handler tells them apart by info.Button.
            if (section >= 0 && section == pressSection
                && (p - pressPoint).manhattanLength() < QApplication::startDragDistance() && OnHeaderClick) {
                HeaderClickInfo info;
                info.Column = section;
                info.Button = e->button();
                info.Modifiers = e->modifiers();
                info.Position = p;
                OnHeaderClick(this, info);
            }
            // With -1 no section matches, so a release without a fresh press is not taken for a
            // click.
            pressSection = -1;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

// ---- keyboard ------------------------------------------------------------------------------

PVirtualNode VirtualTree::SearchIncrementally(const QString &typed)
{
    if (m_searchMode == IncrementalSearchMode::None || typed.isEmpty() || m_totalCount == 0)
        return nullptr;
    // The timeout runs from the last key typed, not from the start of the search. After it, the
    // next key begins a new text.
    if (!m_searchClock.isValid() || m_searchClock.elapsed() > m_searchTimeout)
        m_searchText.clear();
    // Read before the new text is added, as afterwards m_searchText is never empty.
    const bool extending = !m_searchText.isEmpty();
    m_searchText += typed;
    m_searchClock.restart();

    const bool all = m_searchMode == IncrementalSearchMode::All;
    // Wraps to the first node at the end. The loop below is therefore bounded by m_totalCount, or
    // a text without a match would go round for ever.
    auto next = [&](PVirtualNode n) {
        PVirtualNode r = all ? GetNext(n) : GetNextVisible(n);
        return r ? r : GetFirst();
    };
    // A new search starts after the focused row, a continued one on it. With rows Ada, Alan and
    // Bob and the focus on Ada, "a" moves to Alan; "l" then tests "al" from Alan and stays there.
    PVirtualNode start = m_focused ? (extending ? m_focused : next(m_focused)) : GetFirst();
    PVirtualNode found = nullptr;
    PVirtualNode n = start;
    for (int step = 0; n && step < m_totalCount; ++step, n = next(n)) {
        int result = 0;
        // Zero means a match, and result starts at zero, so a handler that leaves it untouched
        // accepts the node.
        if (OnIncrementalSearch)
            OnIncrementalSearch(this, n, m_searchText, result);
        else
            result = Text(n, m_focusedColumn).startsWith(m_searchText, Qt::CaseInsensitive) ? 0 : 1;
        if (result == 0) {
            found = n;
            break;
        }
    }
    if (!found)
        return nullptr;
    NodeGuard guard(*this, found);
    // A row that is already focused and selected is not clicked again, so typing on within one
    // match repeats no click.
    if (found != m_focused || !Selected(found))
        ClickNode(found, m_focusedColumn, Qt::NoModifier);
    // Handlers may delete the node or keep the focus elsewhere; the view scrolls only when the
    // focus did arrive.
    if (guard.node && guard.node == m_focused)
        ScrollIntoView(guard.node);
    return guard.node;
}

void VirtualTree::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    PVirtualNode focused = m_focused;
    PVirtualNode target = nullptr;
    bool navigate = false;
    // One row less than fits, so that a row of the old page stays in view: a viewport of 300 with
    // rows of 20 gives 14. Without a measurable focused row it is 10.
    const int pageRows = [&] {
        const int h = focused && IsFullyVisible(focused) ? visualRect(IndexOf(focused, 0)).height() : 0;
        return h > 0 ? std::max(1, viewport()->height() / h - 1) : 10;
    }();

    switch (event->key()) {
    case Qt::Key_Up:
        target = focused ? GetPreviousVisible(focused) : GetFirstVisible();
        navigate = true;
        break;
    case Qt::Key_Down:
        target = focused ? GetNextVisible(focused) : GetFirstVisible();
        navigate = true;
        break;
    case Qt::Key_Home:
        target = GetFirstVisible();
        navigate = true;
        break;
    case Qt::Key_End:
        target = GetLastVisible();
        navigate = true;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool down = event->key() == Qt::Key_PageDown;
        target = focused ? focused : GetFirstVisible();
        // Stops at the first or last visible row, so a page move near the end still lands on that
        // row.
        for (int i = 0; target && i < pageRows; ++i) {
            PVirtualNode n = down ? GetNextVisible(target) : GetPreviousVisible(target);
            if (!n)
                break;
            target = n;
        }
        navigate = true;
        break;
    }
    case Qt::Key_Left:
        // The first press closes an open node, the next one moves to its parent. A null target
        // moves nothing.
        if (focused && Expanded(focused) && !focused->children.empty()) {
            SetExpanded(focused, false);
        } else {
            target = NodeParent(focused);
            navigate = true;
        }
        break;
    case Qt::Key_Right:
        // Mirrors Left: the first press opens the node, the next one goes to its first child.
        if (focused && !focused->children.empty()) {
            if (!Expanded(focused))
                SetExpanded(focused, true);
            else {
                target = focused->children.front();
                navigate = true;
            }
        }
        break;
    // Plus, minus and asterisk are used up here even without a focused node, so they never reach
    // the search.
    case Qt::Key_Plus:
        if (focused)
            SetExpanded(focused, true);
        break;
    case Qt::Key_Minus:
        if (focused)
            SetExpanded(focused, false);
        break;
    case Qt::Key_Asterisk:
        if (focused)
            FullExpand(focused);
        break;
    case Qt::Key_Space:
        // Space has three uses, tried in order: the check box, then the selection with Ctrl, then
        // the search.
        if (focused && CheckType(focused) != qv::CheckType::None && !(mods & Qt::ControlModifier)) {
            SetCheckState(focused, CheckState(focused) == qv::CheckState::Checked ? qv::CheckState::Unchecked
                                                                                   : qv::CheckState::Checked);
            break;
        }
        if (focused && m_multiSelect && (mods & Qt::ControlModifier)) {
            SetSelected(focused, !Selected(focused));
            break;
        }
        // Space only extends a search text that exists, so names with blanks can be typed.
        if (m_searchMode != IncrementalSearchMode::None && !m_searchText.isEmpty())
            SearchIncrementally(event->text());
        break;
    case Qt::Key_A:
        if ((mods & Qt::ControlModifier) && m_multiSelect) {
            SelectAll();
            break;
        }
        // An A that selects nothing is an ordinary letter for the search.
        [[fallthrough]];
    default: {
        const QString text = event->text();
        // Shift is allowed, as it only makes capitals; the other modifiers mark shortcuts, which
        // must not be searched for.
        if (m_searchMode != IncrementalSearchMode::None && !text.isEmpty() && text.at(0).isPrint()
            && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            SearchIncrementally(text);
            event->accept();
            return;
        }
        // QWidget's handler, not QTreeView's, which would move the current row by itself. QWidget
        // ignores the key, so it can reach the parent, for example a dialog waiting for Enter.
        QWidget::keyPressEvent(event);
        return;
    }
    }
    if (navigate && target) {
        NodeGuard guard(*this, target);
        // Only Shift is passed on, so Ctrl held with an arrow key does not act as a Ctrl click.
        ClickNode(target, m_focusedColumn, mods & Qt::ShiftModifier);
        if (guard.node && guard.node == m_focused)
            ScrollIntoView(guard.node);
    }
    event->accept();
}

// ---- drag and drop ---------------------------------------------------------------------------

void VirtualTree::StartNodeDrag()
{
    NodeGuard node(*this, m_pressNode);
    if (!node.node)
        return;
    bool allowed = m_dragMode == qv::DragMode::Automatic;
    // The drag mode gives the default answer, and the handler may turn it either way. It may also
    // delete the node, hence the second test of node.node.
    if (OnDragAllowed)
        OnDragAllowed(this, node.node, ColumnAt(m_pressPos), allowed);
    if (!allowed || !node.node)
        return;
    auto *mime = new QMimeData;
    mime->setData(DragMimeType(), QByteArray::number(AbsoluteIndex(node.node)));
    // Allocated with new because Qt deletes the drag object once the drag is over; the drag in
    // turn owns the mime data.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Blocks until the drop or a cancel. The result is not used: what happens to the nodes is left
    // to the target's OnDragDrop.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void VirtualTree::UpdateDropTarget(const QPoint &point)
{
    PVirtualNode node = GetNodeAt(point);
    DropMode mode = DropModeAt(point);
    // Repaints only when the marker changes, as drag moves arrive far more often than that.
    if (node != m_dropTarget || mode != m_dropMode) {
        m_dropTarget = node;
        m_dropMode = mode;
        viewport()->update();
    }
}

static Qt::DropAction ToDropAction(DragEffect effect)
{
    switch (effect) {
    case DragEffect::Copy: return Qt::CopyAction;
    case DragEffect::Move: return Qt::MoveAction;
    case DragEffect::Link: return Qt::LinkAction;
    default: return Qt::IgnoreAction;
    }
}

static DragEffect FromDropAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DragEffect::Copy;
    case Qt::MoveAction: return DragEffect::Move;
    case Qt::LinkAction: return DragEffect::Link;
    default: return DragEffect::None;
    }
}

void VirtualTree::dragEnterEvent(QDragEnterEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Null when the drag comes from another program or another kind of widget. Any VirtualTree as
    // source is accepted by default, not just this one.
    auto *source = dynamic_cast<VirtualTree *>(event->source());
    // Must come before OnDragOver, which is handed the m_dropMode set here.
    UpdateDropTarget(p);
    bool accept = source != nullptr;
    DragEffect effect = FromDropAction(event->proposedAction());
    if (OnDragOver)
        OnDragOver(this, source, event->modifiers(), DragState::Enter, p, m_dropMode, effect, accept);
    // Unlike in dragMoveEvent, an effect of None does not refuse here: Qt sends no moves to a
    // widget that ignores the enter, so single positions are judged later.
    if (accept) {
        event->setDropAction(ToDropAction(effect));
        event->accept();
    } else {
        event->ignore();
    }
}

void VirtualTree::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint p = event->position().toPoint();
    auto *source = dynamic_cast<VirtualTree *>(event->source());
    UpdateDropTarget(p);
    bool accept = source != nullptr;
    DragEffect effect = FromDropAction(event->proposedAction());
    if (OnDragOver)
        OnDragOver(this, source, event->modifiers(), DragState::Move, p, m_dropMode, effect, accept);
    // A refusal counts for this position only; the next move is judged afresh.
    if (accept && effect != DragEffect::None) {
        event->setDropAction(ToDropAction(effect));
        event->accept();
    } else {
        event->ignore();
    }
}

void VirtualTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropTarget = nullptr;
    m_dropMode = DropMode::Nowhere;
    viewport()->update();
    event->accept();
}

void VirtualTree::dropEvent(QDropEvent *event)
{
    const QPoint p = event->position().toPoint();
    auto *source = dynamic_cast<VirtualTree *>(event->source());
    UpdateDropTarget(p);
    // The action settled by the last accepted move, not the one first proposed.
    DragEffect effect = FromDropAction(event->dropAction());
    // Copied, so that the handler gets the mode of this drop even if m_dropMode changes while it
    // runs.
    const DropMode mode = m_dropMode;
    if (OnDragDrop)
        OnDragDrop(this, source, event->mimeData(), p, effect, mode);
    m_dropTarget = nullptr;
    m_dropMode = DropMode::Nowhere;
    viewport()->update();
    // Reports the effect left by the handler to the drag's source, where exec() returns it.
    event->setDropAction(ToDropAction(effect));
    event->accept();
}

// ---- painting ------------------------------------------------------------------------------

void VirtualTree::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so that the drop marker lies on top of them.
    QTreeView::paintEvent(event);
    if (!m_dropTarget)
        return;
    const QRect r = GetDisplayRect(m_dropTarget, 0);
    if (r.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    switch (m_dropMode) {
    case DropMode::Above: painter.drawLine(r.left(), r.top(), viewport()->width(), r.top()); break;
    case DropMode::Below: painter.drawLine(r.left(), r.bottom(), viewport()->width(), r.bottom()); break;
    // drawRect draws its right and bottom edges one pixel beyond the given size; the adjustment
    // keeps the frame on this row.
    case DropMode::OnNode: painter.drawRect(r.adjusted(0, 0, -1, -1)); break;
    case DropMode::Nowhere: break;
    }
}

void VirtualTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!m_gridLines)
        return;
    // The view uses the same painter for the next rows, so the grid pen must not stay set.
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    for (int i = 0; i < header()->count(); ++i) {
        if (isColumnHidden(i))
            continue;
        // The last pixel inside the section: one at 100 that is 80 wide gets its line at 179.
        const int x = header()->sectionViewportPosition(i) + header()->sectionSize(i) - 1;
        painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
    }
    painter->restore();
}

} // namespace qv
