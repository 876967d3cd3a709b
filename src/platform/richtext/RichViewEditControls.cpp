// Controls and other objects in the editor: finding them on screen, clicks, resizing with
// the mouse or by call, extra item properties as undo steps, and live spelling marks.

#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

namespace qv {

namespace {
// Gives the format of the character at pos, or a default format when no such character exists. The
// default has object type 0 and item id 0, so callers can compare without a range check of their
// own. In a document holding "ab", characterCount() is 3: positions 0 and 1 are read, while 2 is
// the final paragraph end and is refused.
QTextCharFormat CharFormatAt(QTextDocument *doc, int pos)
{
    if (pos < 0 || pos >= doc->characterCount() - 1)
        return QTextCharFormat();
    QTextCursor c(doc);
    c.setPosition(pos);
    // At a block end the next character is the paragraph separator. Stepping over it would land in
    // the next block and report a format from there.
    if (c.atBlockEnd())
        return QTextCharFormat();
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
}

constexpr int kHandle = 6; // size of a resize handle in pixels
} // namespace

// A change of an item's payload (extra properties, a control's size) in the undo list.
class RVStoredItemUndo : public QAbstractUndoItem {
public:
    using Change = std::function<void(RVItem &)>;
    RVStoredItemUndo(RichViewEdit *editor, int id, Change undo, Change redo)
        : m_editor(editor), m_id(id), m_undo(std::move(undo)), m_redo(std::move(redo))
    {
    }
    void undo() override { Run(m_undo); }
    void redo() override { Run(m_redo); }

private:
    // Undo and redo share this path and differ only in the closure they pass. It does not call
    // OnChange or OnControlResized.
    void Run(const Change &change)
    {
        // The item is looked up by id on each run, because a pointer kept in the undo list could
        // outlive the entry. When the id has no entry, the step does nothing.
        RVItem *item = m_editor->Mapping().StoredItemMutable(m_id);
        if (!item)
            return;
        change(*item);
        // The flag is raised while the layout is told of the change and then put back to its
        // earlier value, not simply to false, so that a run inside an outer building phase does
        // not end that phase.
        const bool wasBuilding = std::exchange(m_editor->m_building, true);
        // The undo item keeps no position, and earlier ones could have shifted, so the whole
        // document is laid out again.
        m_editor->document()->markContentsDirty(0, m_editor->document()->characterCount());
        m_editor->m_building = wasBuilding;
        m_editor->m_positionsValid = false;
        m_editor->viewport()->update();
    }
    RichViewEdit *m_editor;
    int m_id;
    Change m_undo, m_redo;
};

// ---------------- where items are ----------------

int RVEditorBase::ItemQtStart(int itemNo) const
{
    const auto &where = Where();
    if (itemNo < 0 || itemNo >= int(where.size()))
        throw Exception(QStringLiteral("Item %1 does not exist (the document has %2 items).").arg(itemNo).arg(where.size()));
    return where[size_t(itemNo)].QtStart;
}

// Gives the document position of an item that is a single embedded object, or -1 for a table, an
// empty item or text. A number out of range throws, so callers need to handle only the -1.
int RichViewEdit::ObjectPosition(const RVScope &scope, int itemNo) const
{
    const auto &where = PositionsOf(scope);
    if (itemNo < 0 || itemNo >= int(where.size()))
        throw Exception(QStringLiteral("Item %1 does not exist (the document has %2 items).").arg(itemNo).arg(where.size()));
    const RVMappedItem &w = where[size_t(itemNo)];
    if (w.Table || w.QtEnd != w.QtStart + 1)
        return -1;
    // Length alone does not decide: a text item of one letter is one position long too, and only
    // the object type in its format tells them apart.
    return CharFormatAt(document(), w.QtStart).objectType() == kRVObjectType ? w.QtStart : -1;
}

// Rectangle of the object at qtPos in viewport pixels. The width is the distance between the caret
// before and the caret after the object; the height comes from the stored item where there is one.
QRect RichViewEdit::ObjectRect(int qtPos) const
{
    QTextCursor c(document());
    c.setPosition(qtPos);
    const QRect a = cursorRect(c);
    c.setPosition(qtPos + 1);
    const QRect b = cursorRect(c);
    // When the line wraps after the object, the second caret is at the start of the next line and
    // the difference can be negative, hence the minimum of 1. The item's own width then replaces
    // it below.
    QSize size(qMax(1, b.left() - a.left()), a.height());
    if (const RVItem *item = m_map->StoredItem(CharFormatAt(document(), qtPos).intProperty(rvfpItemId))) {
        const bool picture = item->StyleNo == rvsPicture || item->StyleNo == rvsHotPicture;
        // A control reports its own size and a picture its computed one; any other object keeps
        // the size measured from the carets.
        const QSize own = item->Control ? item->Control->Size() : picture ? PictureItemSize(*item).toSize() : size;
        size.setHeight(own.height());
        if (b.top() != a.top()) // the line wrapped after the object
            size.setWidth(own.width());
    }
    // Objects stand on the line's bottom (baseline alignment with no descent below).
    const int h = qBound(1, size.height(), a.height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a line with top 10
    // and height 40, bottom is 49; an object 15 high gets top 35 and covers rows 35 to 49.
    return QRect(a.left(), a.bottom() + 1 - h, size.width(), h);
}

// Returns the position of the object under the point, or -1.
int RichViewEdit::ObjectAtPoint(const QPoint &viewportPos) const
{
    const int p = cursorForPosition(viewportPos).position();
    // cursorForPosition() gives the nearest gap between characters. A point on the right half of
    // an object yields the gap after it, so the character before that gap is tried as well.
    for (int cand : {p, p - 1}) {
        if (cand < 0 || CharFormatAt(document(), cand).objectType() != kRVObjectType)
            continue;
        // The nearest gap is also returned for points far from any text, so the object's
        // rectangle, widened by one pixel, has the last word.
        if (ObjectRect(cand).adjusted(-1, -1, 1, 1).contains(viewportPos))
            return cand;
    }
    return -1;
}

// Finds the editor that owns a document position, with the item and offset inside that editor. The
// last entry of the table chain is the innermost table, so a position in a nested table leads to
// the inner cell; with no table around it, this editor is the answer.
RVEditorBase &RichViewEdit::EditorAt(int qtPos, int &itemNo, int &offset) const
{
    const auto chain = TableChain(qtPos);
    RVEditorBase *e = const_cast<RichViewEdit *>(this);
    if (!chain.empty())
        e = CellEditorAt(int(chain.size()) - 1, chain.back().first, chain.back().second.row(), chain.back().second.column());
    // An object counts from its own position: the caret after it belongs to it.
    if (CharFormatAt(document(), qtPos).objectType() == kRVObjectType) {
        e->QtToItem(qtPos + 1, itemNo, offset);
        // QtToItem was asked one position further on, so its offset is replaced by that of the
        // object's start.
        offset = 0;
    } else {
        e->QtToItem(qtPos, itemNo, offset);
    }
    return *e;
}

// Returns false with a null editor and item -1 when the point hits neither an object nor text.
// Objects are tried first, by their own rectangle, and only then the exact hit test of the layout.
bool RichViewEdit::GetItemAt(const QPoint &viewportPos, RVEditorBase *&editor, int &itemNo, int &offset) const
{
    editor = nullptr;
    itemNo = -1;
    offset = 0;
    const int obj = ObjectAtPoint(viewportPos);
    int pos = obj;
    if (pos < 0) {
        // Scrolling is part of the document coordinates the layout is asked with.
        const QPointF docPos = QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        pos = document()->documentLayout()->hitTest(docPos, Qt::ExactHit);
        if (pos < 0)
            return false;
    }
    editor = &EditorAt(pos, itemNo, offset);
    return itemNo >= 0;
}

// Throws when the item is no table or the cell lies outside it, but returns null for a cell
// covered by a merged one, so callers must test the result.
RVEditorBase *RVEditorBase::CellEditor(int tableItemNo, int row, int col) const
{
    const auto &where = Where();
    if (tableItemNo < 0 || tableItemNo >= int(where.size()) || !where[size_t(tableItemNo)].Table)
        throw Exception(QStringLiteral("Item %1 is no table.").arg(tableItemNo));
    const RVMappedItem w = where[size_t(tableItemNo)];
    if (row < 0 || col < 0 || row >= w.Table->rows() || col >= w.Table->columns())
        throw Exception(QStringLiteral("Cell %1,%2 lies outside the table.").arg(row).arg(col));
    const QTextTableCell cell = w.Table->cellAt(row, col);
    // cellAt() answers with the merged cell, whose row and column are those of its top left
    // corner. If cell 0,0 spans two columns, asking for 0,1 gives column 0, which does not match.
    if (cell.row() != row || cell.column() != col)
        return nullptr;
    // The depth is the index of the innermost table around the cell, counted from the outermost: a
    // chain of two tables gives 1. EditorAt counts the same way.
    const int depth = int(m_editor->TableChain(cell.firstPosition()).size()) - 1;
    return m_editor->CellEditorAt(depth, w.Table, row, col);
}

// ---------------- selecting and resizing ----------------

bool RichViewEdit::SelectControl(RVControl *control)
{
    // A null pointer would otherwise match the first stored object that has no control, such as a
    // picture.
    if (!control)
        return false;
    int found = -1;
    // Walks the items of one scope and calls itself for each table cell, which is why it is a
    // std::function and not a plain lambda. The first match ends the walk at every level through
    // found.
    std::function<void(const RVScope &)> search = [&](const RVScope &scope) {
        const std::vector<RVMappedItem> where = m_map->Positions(scope);
        for (const RVMappedItem &w : where) {
            if (found >= 0)
                return;
            if (w.Table) {
                for (int r = 0; r < w.Table->rows(); ++r)
                    for (int c = 0; c < w.Table->columns(); ++c) {
                        const QTextTableCell cell = w.Table->cellAt(r, c);
                        // A merged cell is returned for every row and column it covers; entering
                        // it only at its top left corner searches its contents once.
                        if (cell.row() == r && cell.column() == c)
                            search(RVScope{w.Table, r, c});
                    }
                continue;
            }
            if (w.QtEnd != w.QtStart + 1)
                continue;
            const QTextCharFormat f = CharFormatAt(document(), w.QtStart);
            if (f.objectType() != kRVObjectType)
                continue;
            const RVItem *item = m_map->StoredItem(f.intProperty(rvfpItemId));
            if (item && item->Control.get() == control)
                found = w.QtStart;
        }
    };
    search({});
    if (found < 0)
        return false;
    QTextCursor c(document());
    c.setPosition(found);
    // Selects exactly the object's one character, the form ResizableSelectedControl looks for.
    c.setPosition(found + 1, QTextCursor::KeepAnchor);
    setTextCursor(c);
    viewport()->update();
    return true;
}

namespace {
// A change outside the document that goes with an undo step of the document.
class RVOwnerStateUndo : public QAbstractUndoItem {
public:
    // Either function may be empty; that direction then does nothing.
    RVOwnerStateUndo(std::function<void()> undo, std::function<void()> redo) : m_undo(std::move(undo)), m_redo(std::move(redo)) {}
    void undo() override
    {
        if (m_undo)
            m_undo();
    }
    void redo() override
    {
        if (m_redo)
            m_redo();
    }

private:
    std::function<void()> m_undo, m_redo;
};
} // namespace

// Ties a change outside the text to the newest undo step, so that one undo takes back both.
// Neither function is run here: the caller has already made the change. With undo switched off or
// no step in the list, both are dropped.
void RichViewEdit::AddToLastUndoStep(std::function<void()> undo, std::function<void()> redo)
{
    if (!document()->isUndoRedoEnabled() || document()->availableUndoSteps() == 0)
        return;
    QTextCursor c(document());
    // Joining the previous edit block makes the appended item part of that step instead of a step
    // of its own.
    c.joinPreviousEditBlock();
    document()->appendUndoItem(new RVOwnerStateUndo(std::move(undo), std::move(redo)));
    c.endEditBlock();
    // The step is the one before: the next undo or redo is no new edit of the text.
    m_commandAdded = false;
}

// Common path for changing a stored item with undo. It runs redo at once and keeps both functions
// for the undo list, so undo must restore exactly the state before the call. An id without an
// entry changes nothing and reports nothing.
void RichViewEdit::ChangePayload(int id, int pos, int length, const std::function<void(RVItem &)> &undo,
                                 const std::function<void(RVItem &)> &redo, bool relayout)
{
    RVItem *item = m_map->StoredItemMutable(id);
    if (!item)
        return;
    redo(*item);
    // A payload moves no item: the positions read before stay current (a walk that changes
    // every control's extras would read the whole document once per control otherwise).
    // The items themselves are read again when asked, the payload's generation having moved.
    const bool positionsKept = m_positionsValid;
    Quietly([&] {
        // Qt lays the document out again from the item on, so each relayout costs the rest
        // of the document.
        if (relayout)
            document()->markContentsDirty(pos, qMax(1, length));
        // With undo switched off the change still takes effect but cannot be taken back.
        if (document()->isUndoRedoEnabled())
            document()->appendUndoItem(new RVStoredItemUndo(this, id, undo, redo));
        document()->setModified(true); // Qt marks only its own changes
    });
    m_positionsValid = positionsKept;
    viewport()->update();
    // Called last, outside Quietly, when the item, the positions and the modified flag already
    // agree.
    if (OnChange)
        OnChange();
}

namespace {
// Returns the stored item of the character at qtPos and hands out its id. A character without an
// id gives 0, as intProperty() does for a missing property, and the result is null when the map
// has no entry.
RVItem *PayloadAt(RVTextMapping &map, QTextDocument *doc, int qtPos, int &id)
{
    id = CharFormatAt(doc, qtPos).intProperty(rvfpItemId);
    return map.StoredItemMutable(id);
}
} // namespace

void RichViewEdit::FireControlResized(int qtPos)
{
    if (!OnControlResized)
        return;
    int itemNo = -1, offs = 0;
    // The position is resolved to its owning editor first, so a control in a table cell is
    // reported with the cell's editor and its item number there.
    RVEditorBase &e = EditorAt(qtPos, itemNo, offs);
    int id = 0;
    if (RVItem *item = PayloadAt(*m_map, document(), qtPos, id))
        if (item->Control)
            OnControlResized(e, itemNo, item->Control.get());
}

// Returns true only when the size really changed. An item without a control throws, even in a
// read-only editor; read-only mode and an unchanged size return false.
bool RVEditorBase::ResizeControl(int itemNo, int width, int height)
{
    RichViewEdit &ed = *m_editor;
    const int pos = ed.ObjectPosition(Scope(), itemNo);
    int id = 0;
    RVItem *item = pos < 0 ? nullptr : PayloadAt(*ed.m_map, ed.document(), pos, id);
    if (!item || !item->Control)
        throw Exception(QStringLiteral("Item %1 is no control.").arg(itemNo));
    if (ed.isReadOnly())
        return false;
    // The limits are applied before the comparison: a request for 0 by 40000 becomes 1 by 32000,
    // and asking for it again finds no difference and adds no undo step.
    const QSize before = item->Control->Size(), after(qBound(1, width, 32000), qBound(1, height, 32000));
    if (before == after)
        return false;
    auto sizeTo = [](QSize s) {
        return [s](RVItem &i) {
            // The control is taken from the item at the time the function runs, not captured, so
            // an undo step holds no pointer to a control.
            if (!i.Control)
                return;
            i.Control->SetProperty(QStringLiteral("Width"), qlonglong(s.width()));
            i.Control->SetProperty(QStringLiteral("Height"), qlonglong(s.height()));
        };
    };
    ed.ChangePayload(id, pos, 1, sizeTo(before), sizeTo(after));
    // Follows the change, so the handler sees the new size.
    ed.FireControlResized(pos);
    return true;
}

// ---------------- extra properties ----------------

namespace {
// The payload of any item of a scope; text items get an entry when they have none.
struct ItemPayload {
    // Null when the map has no entry for the id, as with plain text that holds no extras yet.
    RVItem *Item = nullptr;
    int Id = 0;
    int Pos = -1;
    // In document positions; 0 for an empty item, which ChangePayload raises to 1 when it marks
    // the layout.
    int Length = 0;
};
} // namespace

// Whether a change of an item's integer extras can change its layout: protection and
// resizability do not (they are drawn or obeyed as they are); the size, spacing and border
// do, and so may any other. The string extras (hint, alternative text, file name) never do.
static bool ExtrasChangeLayout(const QMap<int, int> &before, const QMap<int, int> &after)
{
    // Looks only at the keys of a, so a key present in b alone goes unnoticed; that is why it is
    // called both ways. If a width is added to an empty map, the first call finds nothing and the
    // second finds it.
    const auto differs = [](const QMap<int, int> &a, const QMap<int, int> &b) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key() != rvepDeleteProtect && it.key() != rvepResizable && (!b.contains(it.key()) || b.value(it.key()) != it.value()))
                return true;
        return false;
    };
    return differs(before, after) || differs(after, before);
}

// Finds where an item keeps its id: in the table's format, in the format of its first character,
// or, for an item of length 0, in the character format of its paragraph. Throws for a number out
// of range, but leaves Item null when nothing is stored.
static ItemPayload FindPayload(const RichViewEdit &ed, RVTextMapping &map, const std::vector<RVMappedItem> &where,
                               int itemNo)
{
    if (itemNo < 0 || itemNo >= int(where.size()))
        throw Exception(QStringLiteral("Item %1 does not exist (the document has %2 items).").arg(itemNo).arg(where.size()));
    const RVMappedItem &w = where[size_t(itemNo)];
    ItemPayload p;
    p.Pos = w.QtStart;
    p.Length = w.QtEnd - w.QtStart;
    if (w.Table) {
        p.Id = w.Table->format().intProperty(rvfpItemId);
    } else if (w.QtEnd > w.QtStart) {
        p.Id = CharFormatAt(ed.document(), w.QtStart).intProperty(rvfpItemId);
    } else {
        QTextCursor c(ed.document());
        c.setPosition(w.QtStart);
        // An empty item has no character to read a format from, so the block's own character
        // format carries the id.
        p.Id = c.block().charFormat().intProperty(rvfpItemId);
    }
    p.Item = map.StoredItemMutable(p.Id);
    return p;
}

bool RVEditorBase::GetItemExtraIntProperty(int itemNo, int prop, int &value) const
{
    const ItemPayload p = FindPayload(*m_editor, *m_editor->m_map, Where(), itemNo);
    // Reading creates no entry, and value keeps what the caller put there when the property is not
    // set.
    if (!p.Item || !p.Item->ExtraInt.contains(prop))
        return false;
    value = p.Item->ExtraInt.value(prop);
    return true;
}

bool RVEditorBase::GetItemExtraStrProperty(int itemNo, int prop, QString &value) const
{
    const ItemPayload p = FindPayload(*m_editor, *m_editor->m_map, Where(), itemNo);
    if (!p.Item || !p.Item->ExtraStr.contains(prop))
        return false;
    value = p.Item->ExtraStr.value(prop);
    return true;
}

// The edit function works on copies of both maps and may set several properties; they become one
// undo step. A read-only editor ignores the call without an error.
void RVEditorBase::ChangeItemExtras(int itemNo, const std::function<void(QMap<int, int> &, QMap<int, QString> &)> &edit)
{
    RichViewEdit &ed = *m_editor;
    if (ed.isReadOnly())
        return;
    ItemPayload p = FindPayload(ed, *ed.m_map, Where(), itemNo);
    if (!p.Item && p.Id > 0)
        p.Item = &ed.m_map->EnsureStored(p.Id); // plain text keeps its extras here too
    if (!p.Item)
        throw Exception(QStringLiteral("Item %1 cannot hold extra properties.").arg(itemNo));
    const QMap<int, int> intsBefore = p.Item->ExtraInt;
    const QMap<int, QString> strsBefore = p.Item->ExtraStr;
    QMap<int, int> ints = intsBefore;
    QMap<int, QString> strs = strsBefore;
    edit(ints, strs);
    // Setting a property to the value it already has leaves no undo step and does not mark the
    // document modified.
    if (ints == intsBefore && strs == strsBefore)
        return;
    // Whole maps are stored rather than single keys, so undo also removes a key that did not exist
    // before the change.
    auto set = [](QMap<int, int> i, QMap<int, QString> s) {
        return [i, s](RVItem &item) {
            item.ExtraInt = i;
            item.ExtraStr = s;
        };
    };
    ed.ChangePayload(p.Id, p.Pos, p.Length, set(intsBefore, strsBefore), set(ints, strs), ExtrasChangeLayout(intsBefore, ints));
}

void RVEditorBase::SetItemExtraIntPropertyEd(int itemNo, int prop, int value)
{
    // Setting 0 stores the key with 0 and does not remove it: GetItemExtraIntProperty then returns
    // true.
    ChangeItemExtras(itemNo, [&](QMap<int, int> &ints, QMap<int, QString> &) { ints[prop] = value; });
}

void RVEditorBase::SetItemExtraStrPropertyEd(int itemNo, int prop, const QString &value)
{
    ChangeItemExtras(itemNo, [&](QMap<int, int> &, QMap<int, QString> &strs) { strs[prop] = value; });
}

static int CurrentItem(RVEditorBase &e)
{
    // A selected object is the current item, also with the caret after it.
    int si, so, ei, eo;
    e.GetSelectionBounds(si, so, ei, eo, true);
    // The selection must run from offset 0 to offset 1 of one item, which is how a selected object
    // appears.
    if (si >= 0 && si == ei && so == 0 && eo == 1)
        return si;
    return e.GetCurrentItemNo();
}

bool RichViewEdit::GetCurrentItemExtraIntProperty(int prop, int &value)
{
    RVEditorBase &e = InnermostEditor();
    const int item = CurrentItem(e);
    return item >= 0 && e.GetItemExtraIntProperty(item, prop, value);
}

// Does nothing when there is no current item; the matching getter returns false in that case.
void RichViewEdit::SetCurrentItemExtraIntProperty(int prop, int value)
{
    RVEditorBase &e = InnermostEditor();
    const int item = CurrentItem(e);
    if (item >= 0)
        e.SetItemExtraIntPropertyEd(item, prop, value);
}

bool RichViewEdit::GetCurrentItemExtraStrProperty(int prop, QString &value)
{
    RVEditorBase &e = InnermostEditor();
    const int item = CurrentItem(e);
    return item >= 0 && e.GetItemExtraStrProperty(item, prop, value);
}

void RichViewEdit::SetCurrentItemExtraStrProperty(int prop, const QString &value)
{
    RVEditorBase &e = InnermostEditor();
    const int item = CurrentItem(e);
    if (item >= 0)
        e.SetItemExtraStrPropertyEd(item, prop, value);
}

// ---------------- mouse ----------------

int RichViewEdit::ResizableSelectedControl() const
{
    const QTextCursor c = textCursor();
    // Returns the position of the selected object, or -1. The selection must cover exactly one
    // character, so an object selected together with text gets no handles.
    if (c.selectionEnd() - c.selectionStart() != 1)
        return -1;
    const int pos = c.selectionStart();
    const QTextCharFormat f = CharFormatAt(document(), pos);
    if (f.objectType() != kRVObjectType)
        return -1;
    const RVItem *item = m_map->StoredItem(f.intProperty(rvfpItemId));
    const bool sizable = item && (item->Control || item->StyleNo == rvsPicture || item->StyleNo == rvsHotPicture);
    // An item counts as resizable only when the property is present and not 0; without it the
    // default of 0 refuses.
    return sizable && item->ExtraInt.value(rvepResizable, 0) != 0 ? pos : -1;
}

void RichViewEdit::mousePressEvent(QMouseEvent *e)
{
    // Forgets a control from an earlier press, so that a release is matched only with the press
    // that began it.
    m_pressedControl = -1;
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        const int sel = ResizableSelectedControl();
        if (sel >= 0 && !isReadOnly()) {
            const QRect r = ObjectRect(sel);
            // The handle is centred on the corner. With right at 100 and kHandle 6 it covers
            // columns 97 to 103, and the margin of 2 widens the area that accepts a press to 95 to
            // 105.
            const QRect handle(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle + 1, kHandle + 1);
            if (handle.adjusted(-2, -2, 2, 2).contains(p)) {
                int id = 0;
                const RVItem *item = PayloadAt(*m_map, document(), sel, id);
                m_resizing = sel;
                m_resizeOrigin = p;
                // Both sizes start equal, so a release without a move is recognised as no change.
                m_resizeStart = m_resizeNow = item->Control ? item->Control->Size() : PictureItemSize(*item).toSize();
                // QTextEdit must not see this press: it would move the caret and lose the
                // selection being resized.
                return;
            }
        }
        const int obj = ObjectAtPoint(p);
        if (obj >= 0) {
            int id = 0;
            const RVItem *item = PayloadAt(*m_map, document(), obj, id);
            if (item && item->Control) {
                // The control is selected on the press, but the click is reported only on the
                // release. Other objects, such as pictures, go on to QTextEdit.
                QTextCursor c(document());
                c.setPosition(obj);
                c.setPosition(obj + 1, QTextCursor::KeepAnchor);
                setTextCursor(c);
                m_pressedControl = obj;
                viewport()->update();
                return;
            }
        }
    }
    QTextEdit::mousePressEvent(e);
}

void RichViewEdit::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (m_resizing >= 0) {
        // The mode is cleared before the size is applied, because the handlers called from there
        // may cause further painting or mouse handling.
        const int pos = std::exchange(m_resizing, -1);
        int itemNo = -1, offs = 0;
        RVEditorBase &ed = EditorAt(pos, itemNo, offs);
        int id = 0;
        const RVItem *item = PayloadAt(*m_map, document(), pos, id);
        if (itemNo >= 0 && item && item->Control) {
            // No size comparison is needed here, since ResizeControl makes its own and also
            // reports the new size through OnControlResized.
            ed.ResizeControl(itemNo, m_resizeNow.width(), m_resizeNow.height());
        } else if (itemNo >= 0 && item && m_resizeNow != m_resizeStart) {
            // A picture keeps its new size in its extra properties, both in one step.
            const QSize now = m_resizeNow;
            ed.ChangeItemExtras(itemNo, [now](QMap<int, int> &ints, QMap<int, QString> &) {
                ints[rvepImageWidth] = now.width();
                ints[rvepImageHeight] = now.height();
            });
        }
        // Repaints even when nothing changed, to remove the dashed frame.
        viewport()->update();
        return;
    }
    if (m_pressedControl >= 0) {
        const int pos = std::exchange(m_pressedControl, -1);
        // As with a button, releasing the mouse away from the pressed control cancels the click.
        if (ObjectAtPoint(p) == pos && OnControlClick) {
            int itemNo = -1, offs = 0;
            RVEditorBase &ed = EditorAt(pos, itemNo, offs);
            int id = 0;
            if (RVItem *item = PayloadAt(*m_map, document(), pos, id))
                OnControlClick(ed, itemNo, item->Control.get());
        }
        return;
    }
    // QTextEdit finishes first, so the caret whose style is tested below is in its final place.
    // Links are followed only with Ctrl held, since a plain click sets the caret.
    QTextEdit::mouseReleaseEvent(e);
    if (!(e->modifiers() & Qt::ControlModifier) || !OnJump)
        return;
    const int s = CurTextStyleNo();
    if (Style().TextStyles.IsValid(s) && Style().TextStyles[s].Jump) {
        RVEditorBase &inner = InnermostEditor();
        OnJump(inner, inner.GetCurrentItemNo());
    }
}

void RichViewEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const int obj = ObjectAtPoint(p);
    if (obj >= 0) {
        int itemNo = -1, offs = 0;
        RVEditorBase &ed = EditorAt(obj, itemNo, offs);
        int id = 0;
        RVItem *item = PayloadAt(*m_map, document(), obj, id);
        if (item && item->Control) {
            if (OnControlDblClick)
                OnControlDblClick(ed, itemNo, item->Control.get());
            // The event ends here even without a handler, so a double click on a control selects
            // no text.
            return;
        }
        // An object that is no control is reported with empty text and style -1, which sets it
        // apart from a double click on a word.
        if (OnRVDblClick)
            OnRVDblClick(ed, itemNo, QString(), -1);
        return;
    }
    // QTextEdit selects the word first; selectedText() below relies on that.
    QTextEdit::mouseDoubleClickEvent(e);
    if (!OnRVDblClick)
        return;
    int itemNo = -1, offs = 0;
    RVEditorBase &ed = EditorAt(cursorForPosition(p).position(), itemNo, offs);
    // The word selected lies in the item the caret is in after the selection.
    RVEditorBase &inner = InnermostEditor();
    OnRVDblClick(inner, inner.GetCurrentItemNo() >= 0 ? inner.GetCurrentItemNo() : itemNo, textCursor().selectedText(),
                 CurTextStyleNo());
    (void)ed;
}

RVTextItemMouseMoveHandler &TextItemMouseMove();

void RichViewEdit::mouseMoveEvent(QMouseEvent *e)
{
    if (m_resizing >= 0) {
        const QPoint d = e->position().toPoint() - m_resizeOrigin;
        // The size is always the start size plus the whole distance from the press, so rounding or
        // missed moves do not add up. From 100 by 40, a move of -120 across and 10 down gives 1 by
        // 50. The item itself changes only on release, which keeps a drag to one undo step.
        m_resizeNow = QSize(qMax(1, m_resizeStart.width() + d.x()), qMax(1, m_resizeStart.height() + d.y()));
        viewport()->update();
        return;
    }
    if (m_pressedControl >= 0)
        return; // no drag selection from a control
    QTextEdit::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (ResizableSelectedControl() >= 0) {
        const QRect r = ObjectRect(ResizableSelectedControl());
        if (QRect(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle).contains(p)) {
            viewport()->setCursor(Qt::SizeFDiagCursor);
            return;
        }
    }
    RVEditorBase *editor = nullptr;
    int item = -1, offs = 0;
    // The result can be ignored: when nothing is hit, editor stays null and item -1, and the
    // handler below gets just that.
    GetItemAt(p, editor, item, offs);
    const QTextCharFormat f = CharFormatAt(document(), cursorForPosition(p).position());
    const int s = f.intProperty(rvfpStyleNo);
    int cursor = -4; // the I-beam over plain text
    if (Style().TextStyles.IsValid(s)) {
        const RVTextStyle &ts = Style().TextStyles[s];
        // The application's handler is asked first. If it returns true, the cursor it set stands,
        // even over a link; otherwise a link style supplies its own cursor.
        if (!(TextItemMouseMove() && TextItemMouseMove()(ts, cursor)) && ts.Jump)
            cursor = ts.JumpCursor;
    }
    viewport()->setCursor(CursorShapeOfNumber(cursor));
    if (OnRVMouseMove)
        OnRVMouseMove(item >= 0 ? editor : nullptr, item);
}

void RichViewEdit::paintEvent(QPaintEvent *e)
{
    // The text is painted first so that the frame and handles lie on top of it.
    QTextEdit::paintEvent(e);
    const int sel = ResizableSelectedControl();
    if (sel < 0)
        return;
    QPainter p(viewport());
    QRect r = ObjectRect(sel);
    if (m_resizing == sel) {
        // The preview keeps the object's top left corner and takes the size reached so far, while
        // the object below still has its old size.
        r.setSize(m_resizeNow);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // drawRect() with a one pixel pen covers one pixel more than the rectangle's width and
        // height, hence the reduction.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // All four corners are marked, but mousePressEvent starts a resize only at the bottom right
    // one.
    for (const QPoint &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawRect(QRect(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle));
}

// ---------------- live spelling ----------------

const QRegularExpression &RichViewEdit::SpellWordPattern()
{
    // A variable marker ("[$ProductVersion]") is a name the output replaces, not a word: it
    // is matched whole, without a word (group 1), so that no check stops on it or changes it.
    static const QRegularExpression re(
        QStringLiteral("\\[\\$[^\\]\\s]*\\]|([\\p{L}\\p{M}\\p{Nd}]+(?:['\\x{2019}][\\p{L}\\p{M}]+)*)"));
    // Group 1 holds the word. "don't" is one word, "4th" as well, and in "dogs'" the final
    // apostrophe stays outside. "[$Version]" matches with group 1 empty, which callers must test
    // before they use a match.
    return re;
}

class RVSpellHighlighter : public QSyntaxHighlighter {
public:
    explicit RVSpellHighlighter(RichViewEdit &editor) : QSyntaxHighlighter(editor.document()), m_editor(editor) {}

    // The text style of the character at a block offset.
    static int StyleAt(const QTextBlock &block, int offset)
    {
        // Fragment positions count from the start of the document, so the block's position is
        // subtracted. In a block at 20, a fragment at 25 with length 4 covers offsets 5 to 8. An
        // offset in no fragment gives style 0.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (offset >= f.position() - block.position() && offset < f.position() - block.position() + f.length())
                return f.charFormat().intProperty(rvfpStyleNo);
        }
        return 0;
    }
    bool Misspelled(const QString &word, int styleNo) const
    {
        // The handler only has to set the flag for a wrong word; without a handler every word
        // passes.
        bool misspelled = false;
        if (m_editor.OnSpellingCheck)
            m_editor.OnSpellingCheck(word, styleNo, misspelled);
        return misspelled;
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // Leaving without setting a format also clears old marks, because QSyntaxHighlighter
        // starts each block with none.
        if (!m_editor.OnSpellingCheck)
            return;
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        mark.setUnderlineColor(Qt::red);
        const QTextBlock block = currentBlock();
        for (auto it = RichViewEdit::SpellWordPattern().globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The underline goes into the layout's additional formats, not into the text's own, so
            // it is neither saved with the text nor an undo step.
            if (m.capturedLength(1) > 0 && Misspelled(m.captured(1), StyleAt(block, int(m.capturedStart(1)))))
                setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), mark);
        }
    }

private:
    RichViewEdit &m_editor;
};

void RichViewEdit::SetLiveSpelling(bool on)
{
    // Asking for the present state changes nothing, so the highlighter is never created twice.
    if (on == (m_speller != nullptr))
        return;
    if (on) {
        m_speller = new RVSpellHighlighter(*this);
        // Now, not when the event loop next runs; new underlines are no edit of the text.
        Quietly([this] { m_speller->rehighlight(); });
    } else {
        Quietly([this] { delete m_speller; }); // removing the underlines is no edit either
        // Must follow the deletion, which reads this pointer.
        m_speller = nullptr;
    }
}

void RichViewEdit::RecheckSpelling()
{
    // The highlighter revisits only blocks whose text changes. When OnSpellingCheck begins to
    // answer differently for the same words, the marks follow only after this call.
    if (m_speller)
        Quietly([this] { m_speller->rehighlight(); });
}

// Asks the handler directly, so it works with live spelling switched off too. Both results are set
// only when it returns true.
bool RichViewEdit::GetMisspelledWordAtCaret(QString &word, int &linearStart)
{
    if (!OnSpellingCheck)
        return false;
    const QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const int offs = c.position() - block.position();
    for (auto it = SpellWordPattern().globalMatch(block.text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Both ends count as touching: for a word from offset 4 to 9, the caret at 4 or at 9 finds
        // it. The first match that touches the caret decides, so with the caret between "[$a]" and
        // a following "b" the marker wins and the result is false.
        if (offs < m.capturedStart() || offs > m.capturedEnd())
            continue;
        if (m.capturedLength(1) == 0)
            return false; // a variable marker
        bool misspelled = false;
        OnSpellingCheck(m.captured(1), RVSpellHighlighter::StyleAt(block, int(m.capturedStart(1))), misspelled);
        if (!misspelled)
            return false;
        word = m.captured(1);
        int itemNo = -1, itemOffs = 0;
        RVEditorBase &ed = EditorAt(block.position() + int(m.capturedStart(1)), itemNo, itemOffs);
        // The start is counted within the editor that holds the word, so in a table cell it is
        // relative to the cell and not to the whole document.
        linearStart = itemNo < 0 ? 0 : ed.ItemToLinear(itemNo, itemOffs);
        return true;
    }
    return false;
}

} // namespace qv
