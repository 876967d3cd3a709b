#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QDateTime>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace qv {

// ---------------- RVEditorBase: item operations of one scope ----------------

static QTextCharFormat FormatAtPos(QTextDocument *doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos + 1);
    return c.charFormat();
}

const std::vector<RVMappedItem> &RVEditorBase::Where() const { return m_editor->PositionsOf(Scope()); }

RVDocument RVEditorBase::GetDocument() const
{
    RVDocument doc = m_editor->Mapping().Read(Scope());
    if (Scope().IsRoot())
        doc.Layout = m_editor->Layout;
    // A work copy must not renumber the editor's sheet.
    doc.ShareStyleUntilWritten();
    return doc;
}

int RVEditorBase::ItemCount() const { return int(Where().size()); }

static void CheckItem(int itemNo, int count)
{
    if (itemNo < 0 || itemNo >= count)
        throw Exception(QStringLiteral("Item %1 does not exist (the document has %2 items).").arg(itemNo).arg(count));
}

// Item facts come from the scope's items as read at the last change: a walk over all items
// reads the document once, not once per item.
int RVEditorBase::GetItemStyle(int itemNo) const { return m_editor->ItemsOf(Scope()).GetItemStyle(itemNo); }
QString RVEditorBase::GetItemText(int itemNo) const { return m_editor->ItemsOf(Scope()).GetItemText(itemNo); }
QString RVEditorBase::GetItemTag(int itemNo) const { return m_editor->ItemsOf(Scope()).GetItemTag(itemNo); }
int RVEditorBase::GetItemPara(int itemNo) const { return m_editor->ItemsOf(Scope()).GetItemPara(itemNo); }
bool RVEditorBase::IsParaStart(int itemNo) const { return m_editor->ItemsOf(Scope()).IsParaStart(itemNo); }
bool RVEditorBase::IsFromNewLine(int itemNo) const { return m_editor->ItemsOf(Scope()).IsFromNewLine(itemNo); }

const RVItem &RVEditorBase::GetItem(int itemNo) const
{
    const RVDocument &items = m_editor->ItemsOf(Scope());
    CheckItem(itemNo, items.ItemCount());
    return items.Items()[size_t(itemNo)];
}

int RVEditorBase::GetOffsBeforeItem(int itemNo) const
{
    CheckItem(itemNo, ItemCount());
    return 0;
}

int RVEditorBase::GetOffsAfterItem(int itemNo) const
{
    CheckItem(itemNo, ItemCount());
    return Where()[size_t(itemNo)].Length;
}

RVControl *RVEditorBase::GetItemControl(int itemNo) const
{
    CheckItem(itemNo, ItemCount());
    const RVMappedItem &w = Where()[size_t(itemNo)];
    if (w.Table || w.QtEnd != w.QtStart + 1)
        return nullptr;
    QTextCursor c(m_editor->document());
    c.setPosition(w.QtEnd);
    const QTextCharFormat f = c.charFormat();
    if (f.objectType() != kRVObjectType)
        return nullptr;
    // Looked up without handing the item out for writing: the control is the caller's to
    // change, the item's facts are not.
    const RVItem *stored = m_editor->Mapping().StoredItem(f.intProperty(rvfpItemId));
    return stored && stored->Control ? stored->Control.get() : nullptr;
}

int RVEditorBase::QtPosition(int itemNo, int offset) const
{
    const auto &where = Where();
    CheckItem(itemNo, int(where.size()));
    const RVMappedItem &w = where[size_t(itemNo)];
    if (offset < 0 || offset > w.Length)
        throw Exception(QStringLiteral("Offset %1 lies outside item %2.").arg(offset).arg(itemNo));
    if (w.Table)
        return offset == 0 ? w.QtStart : w.QtEnd;
    return w.QtStart + offset;
}

void RVEditorBase::QtToItem(int qtPos, int &itemNo, int &offset) const
{
    const auto &where = Where();
    itemNo = -1;
    offset = 0;
    if (where.empty())
        return;
    // The last item starting at or before the position; its end when the position lies past it.
    auto it = std::upper_bound(where.begin(), where.end(), qtPos,
                               [](int pos, const RVMappedItem &m) { return pos < m.QtStart; });
    if (it == where.begin()) {
        itemNo = 0;
        return;
    }
    --it;
    // At a run boundary the caret belongs to the end of the item before.
    if (it != where.begin() && qtPos == it->QtStart && !it->Table) {
        auto prev = it - 1;
        if (!prev->Table && prev->QtEnd == qtPos)
            it = prev;
    }
    itemNo = int(it - where.begin());
    if (it->Table)
        offset = qtPos >= it->QtEnd ? 1 : 0;
    else
        offset = qBound(0, qtPos - it->QtStart, it->Length);
}

int RVEditorBase::GetCurrentItemNo() const
{
    int item, offs;
    QtToItem(m_editor->textCursor().position(), item, offs);
    return item;
}

int RVEditorBase::GetOffsetInCurrentItem() const
{
    int item, offs;
    QtToItem(m_editor->textCursor().position(), item, offs);
    return offs;
}

void RVEditorBase::GetSelectionBounds(int &startItem, int &startOffs, int &endItem, int &endOffs, bool normalize) const
{
    const QTextCursor c = m_editor->textCursor();
    int a = c.anchor(), p = c.position();
    if (normalize && a > p)
        std::swap(a, p);
    const auto bounds = m_editor->Mapping().ScopeBounds(Scope());
    QtToItem(qBound(bounds.first, a, bounds.second), startItem, startOffs);
    QtToItem(qBound(bounds.first, p, bounds.second), endItem, endOffs);
}

void RVEditorBase::SetSelectionBounds(int startItem, int startOffs, int endItem, int endOffs)
{
    const int a = QtPosition(startItem, startOffs), p = QtPosition(endItem, endOffs);
    QTextCursor c = m_editor->textCursor();
    c.setPosition(a);
    c.setPosition(p, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(c);
}

bool RVEditorBase::SelectionExists() const { return m_editor->textCursor().hasSelection(); }

QString RVEditorBase::GetSelText() const
{
    QString s = m_editor->textCursor().selectedText();
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        if (ch == QChar::ParagraphSeparator)
            out += QLatin1String("\r\n");
        else if (ch == QChar::LineSeparator)
            out += QChar(11);
        else if (ch != QChar::ObjectReplacementCharacter && ch.unicode() != 0xFDD0 && ch.unicode() != 0xFDD1)
            out += ch;
    }
    return out;
}

void RVEditorBase::Deselect()
{
    QTextCursor c = m_editor->textCursor();
    c.clearSelection();
    m_editor->setTextCursor(c);
}

void RVEditorBase::SelectAll()
{
    const auto b = m_editor->Mapping().ScopeBounds(Scope());
    QTextCursor c = m_editor->textCursor();
    c.setPosition(b.first);
    c.setPosition(b.second, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(c);
}

int RVEditorBase::ItemToLinear(int itemNo, int offset) const
{
    const auto &where = Where();
    CheckItem(itemNo, int(where.size()));
    return where[size_t(itemNo)].LinearStart + qBound(0, offset, where[size_t(itemNo)].Length);
}

void RVEditorBase::LinearToItem(int linear, int &itemNo, int &offset) const
{
    const auto &where = Where();
    itemNo = -1;
    offset = 0;
    if (where.empty())
        return;
    if (linear <= 0) {
        itemNo = 0;
        return;
    }
    auto it = std::upper_bound(where.begin(), where.end(), linear,
                               [](int lin, const RVMappedItem &m) { return lin < m.LinearStart; });
    --it;
    if (it != where.begin() && linear == it->LinearStart) {
        auto prev = it - 1;
        if (prev->LinearStart + prev->Length == linear)
            it = prev;
    }
    itemNo = int(it - where.begin());
    offset = qBound(0, linear - it->LinearStart, it->Length);
}

int RVEditorBase::GetLinearCaretPos() const
{
    int item, offs;
    QtToItem(m_editor->textCursor().position(), item, offs);
    return item < 0 ? 0 : ItemToLinear(item, offs);
}

void RVEditorBase::SetLinearCaretPos(int pos) { SetLinearSelection(pos, 0); }

void RVEditorBase::SetLinearSelection(int start, int length)
{
    if (Where().empty())
        return;
    int si, so, ei, eo;
    LinearToItem(start, si, so);
    LinearToItem(start + qMax(0, length), ei, eo);
    SetSelectionBounds(si, so, ei, eo);
}

void RVEditorBase::GetLinearSelection(int &start, int &length) const
{
    int si, so, ei, eo;
    GetSelectionBounds(si, so, ei, eo, true);
    if (si < 0) {
        start = length = 0;
        return;
    }
    start = ItemToLinear(si, so);
    length = ItemToLinear(ei, eo) - start;
}

int RVEditorBase::GetCurrentTextStyle() const { return m_editor->CurTextStyleNo(); }

QString RVEditorBase::GetCurrentTag() const
{
    const int item = GetCurrentItemNo();
    return item < 0 ? QString() : GetItemTag(item);
}

int RVEditorBase::GetCurrentParaStyle() const
{
    const int p = m_editor->textCursor().blockFormat().intProperty(rvfpParaNo);
    return m_editor->Style().ParaStyles.IsValid(p) ? p : 0;
}

void RVEditorBase::SetItemTextEd(int itemNo, const QString &text)
{
    CheckItem(itemNo, ItemCount());
    const RVMappedItem w = Where()[size_t(itemNo)];
    if (w.Table || (w.QtEnd > w.QtStart && FormatAtPos(m_editor->document(), w.QtStart).objectType() == kRVObjectType))
        throw Exception(QStringLiteral("Item %1 holds no text.").arg(itemNo));
    QTextCursor c(m_editor->document());
    c.setPosition(w.QtStart);
    c.setPosition(w.QtEnd, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    if (w.QtEnd > w.QtStart) {
        QTextCursor probe(m_editor->document());
        probe.setPosition(w.QtStart + 1);
        f = probe.charFormat();
    } else {
        f = c.block().charFormat();
    }
    QString clean = text;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    c.insertText(clean, f);
}

void RVEditorBase::SetItemTagEd(int itemNo, const QString &tag)
{
    CheckItem(itemNo, ItemCount());
    const RVMappedItem w = Where()[size_t(itemNo)];
    if (w.Table)
        return;
    RichViewEdit &ed = *m_editor;
    // A text run that takes a new tag keeps its bounds, unless a neighbour of the same id and
    // style could now join it (text copied inside the editor): then everything is read again.
    // Inside an undo group nothing read is kept anyway.
    bool tagOnly = false;
    if (w.QtEnd > w.QtStart && ed.m_undoGroup == 0 && FormatAtPos(ed.document(), w.QtStart).objectType() != kRVObjectType) {
        const auto &where = Where();
        const int id = FormatAtPos(ed.document(), w.QtStart).intProperty(rvfpItemId);
        auto joins = [&](int other) {
            if (other < 0 || other >= int(where.size()))
                return false;
            const RVMappedItem &o = where[size_t(other)];
            if (o.Table || o.QtEnd <= o.QtStart || (o.QtEnd != w.QtStart && o.QtStart != w.QtEnd))
                return false;
            const int at = o.QtEnd == w.QtStart ? o.QtEnd - 1 : o.QtStart;
            return FormatAtPos(ed.document(), at).intProperty(rvfpItemId) == id;
        };
        tagOnly = !joins(itemNo - 1) && !joins(itemNo + 1);
    }
    const quint64 itemsBefore = ed.m_itemsGeneration;
    RichViewEdit::ScopeRead *read = nullptr;
    if (tagOnly) {
        read = &ed.ReadOf(Scope(), false);
        if (!(read->HasItems && read->ItemsGeneration == itemsBefore && read->StoreGeneration == ed.Mapping().StoreGeneration()))
            read = nullptr;
    }
    const bool wasTagOnly = std::exchange(ed.m_tagOnlyEdit, tagOnly);
    QTextCursor c(m_editor->document());
    c.beginEditBlock();
    struct Restore {
        RichViewEdit &ed;
        bool was;
        ~Restore() { ed.m_tagOnlyEdit = was; }
    };
    if (w.QtEnd > w.QtStart) {
        c.setPosition(w.QtStart);
        c.setPosition(w.QtEnd, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setProperty(rvfpTag, tag);
        QTextCursor probe(m_editor->document());
        probe.setPosition(w.QtStart + 1);
        if (probe.charFormat().isAnchor())
            f.setAnchorHref(tag);
        c.mergeCharFormat(f);
    } else {
        c.setPosition(w.QtStart);
        QTextCharFormat f = c.block().charFormat();
        f.setProperty(rvfpTag, tag);
        c.setBlockCharFormat(f);
    }
    {
        Restore restore{ed, wasTagOnly};
        c.endEditBlock();
    }
    if (!tagOnly)
        return;
    // Other scopes' items may hold this one (a table's cells): they are read again when asked.
    ++ed.m_itemsGeneration;
    if (read && read->PositionsGeneration == ed.m_positionsGeneration && ed.m_positionsValid) {
        read->Items.Items()[size_t(itemNo)].Tag = tag;
        read->ItemsGeneration = ed.m_itemsGeneration;
        read->StoreGeneration = ed.Mapping().StoreGeneration();
    }
}

bool RVEditorBase::SearchText(const QString &text, int options)
{
    if (text.isEmpty())
        return false;
    QTextDocument *doc = m_editor->document();
    const auto bounds = m_editor->Mapping().ScopeBounds(Scope());
    const bool down = options & rvseoDown;
    QTextDocument::FindFlags flags;
    if (options & rvseoMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options & rvseoWholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (!down)
        flags |= QTextDocument::FindBackward;
    QTextCursor from = m_editor->textCursor();
    from.setPosition(down ? qMax(from.selectionEnd(), bounds.first) : qMin(from.selectionStart(), bounds.second));
    int lastA = -1;
    // A match must lie inside one text item: every run it touches belongs to the same item
    // (same id, style and tag), none is an object, and no tab or line break lies inside.
    // Checked on the runs of the match's paragraph, so a search does not read the document.
    auto inOneItem = [doc](int a, int b) {
        const QTextBlock block = doc->findBlock(a);
        if (!block.isValid() || b > block.position() + block.length() - 1)
            return false;
        bool first = true;
        int id = 0, style = 0;
        QString tag;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= a || frag.position() >= b)
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.objectType() == kRVObjectType || !f.hasProperty(rvfpItemId))
                return false;
            if (first) {
                id = f.intProperty(rvfpItemId);
                style = f.intProperty(rvfpStyleNo);
                tag = f.stringProperty(rvfpTag);
                first = false;
            } else if (f.intProperty(rvfpItemId) != id || f.intProperty(rvfpStyleNo) != style
                       || f.stringProperty(rvfpTag) != tag) {
                return false;
            }
            const QString text = frag.text();
            const int from = qMax(a, frag.position()) - frag.position(), to = qMin(b, frag.position() + frag.length()) - frag.position();
            for (int k = from; k < to; ++k)
                if (text[k] == QLatin1Char('\t') || text[k] == QChar::LineSeparator)
                    return false;
        }
        return !first;
    };
    for (;;) {
        const QTextCursor found = doc->find(text, from, flags);
        if (found.isNull())
            return false;
        const int a = found.selectionStart(), b = found.selectionEnd();
        if (a == lastA) // no progress: Qt found the same match again
            return false;
        lastA = a;
        if (a < bounds.first || b > bounds.second)
            return false;
        if (inOneItem(a, b)) {
            QTextCursor sel(doc);
            sel.setPosition(down ? a : b);
            sel.setPosition(down ? b : a, QTextCursor::KeepAnchor);
            m_editor->setTextCursor(sel);
            return true;
        }
        if (!down && a == 0)
            return false;
        from.setPosition(down ? a + 1 : a);
    }
}

bool RVEditorBase::GetEditedCell(int &row, int &col) const
{
    const auto chain = m_editor->TableChain(m_editor->textCursor().position());
    const RVScope s = Scope();
    size_t depth = 0;
    if (!s.IsRoot()) {
        while (depth < chain.size() && chain[depth].first != s.Table)
            ++depth;
        if (depth == chain.size())
            return false;
        ++depth;
    }
    if (depth >= chain.size())
        return false;
    row = chain[depth].second.row();
    col = chain[depth].second.column();
    return true;
}

RVEditorBase *RVEditorBase::InplaceEditor() const
{
    const auto chain = m_editor->TableChain(m_editor->textCursor().position());
    const RVScope s = Scope();
    size_t depth = 0;
    if (!s.IsRoot()) {
        while (depth < chain.size() && chain[depth].first != s.Table)
            ++depth;
        if (depth == chain.size())
            return nullptr;
        ++depth;
    }
    if (depth >= chain.size())
        return nullptr;
    return m_editor->CellEditorAt(int(depth), chain[depth].first, chain[depth].second.row(), chain[depth].second.column());
}

// ---------------- RichViewEdit ----------------

namespace {
RVLoadControlHandler &DefaultLoadControl()
{
    static RVLoadControlHandler handler;
    return handler;
}
RVFailureHandler &FailureHandler()
{
    static RVFailureHandler handler;
    return handler;
}
} // namespace

RVTextItemMouseMoveHandler &TextItemMouseMove()
{
    static RVTextItemMouseMoveHandler handler;
    return handler;
}

void RichViewEdit::SetDefaultLoadControl(RVLoadControlHandler handler) { DefaultLoadControl() = std::move(handler); }
void RichViewEdit::SetFailureHook(RVFailureHandler handler) { FailureHandler() = std::move(handler); }
const RVFailureHandler &RichViewEdit::FailureHook() { return FailureHandler(); }
void RichViewEdit::SetTextItemMouseMove(RVTextItemMouseMoveHandler handler) { TextItemMouseMove() = std::move(handler); }

void RichViewEdit::Guarded(const char *routine, const std::function<void()> &fn)
{
    if (!FailureHandler()) {
        fn();
        return;
    }
    try {
        fn();
    } catch (const std::exception &e) {
        FailureHandler()(QLatin1String(routine), QString::fromUtf8(e.what()));
    } catch (...) {
        FailureHandler()(QLatin1String(routine), QStringLiteral("unknown error"));
    }
}

Qt::CursorShape CursorShapeOfNumber(int cursor)
{
    switch (cursor) {
    case crJump: return Qt::PointingHandCursor;
    case -2: return Qt::ArrowCursor;       // crArrow
    case -3: return Qt::CrossCursor;       // crCross
    case -4: return Qt::IBeamCursor;       // crIBeam
    case -11: return Qt::WaitCursor;       // crHourGlass
    case -18: return Qt::ForbiddenCursor;  // crNo
    case -21: return Qt::PointingHandCursor; // crHandPoint
    default: return Qt::IBeamCursor;
    }
}

RichViewEdit::RichViewEdit(QWidget *parent) : QTextEdit(parent), RVEditorBase(this), m_map(std::make_unique<RVTextMapping>(document()))
{
    setAcceptRichText(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int pos, int removed, int added) { TrackControls(pos, removed, added); });
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { m_commandAdded = true; });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        ContentsChanged();
        // Undo and redo change the text under a caret that stays where it is: the caret's
        // style follows all the same.
        if (!m_building)
            CaretMoved();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { CaretMoved(); });
    // A selection can change while the caret stays put (its anchor moves).
    connect(this, &QTextEdit::selectionChanged, this, [this] { CaretMoved(); });
    Layout = RVLayout();
    LoadControl = DefaultLoadControl();
}

RichViewEdit::~RichViewEdit()
{
    m_map.reset();
}

QString RichViewEdit::RVFMimeType() { return QStringLiteral("application/x-quorvane-rvf"); }

void RichViewEdit::ContentsChanged()
{
    if (!m_tagOnlyEdit)
        m_positionsValid = false;
    if (!m_building && OnChange)
        OnChange();
}

namespace {
// The format of the text character just before (or after) a position in its paragraph;
// invalid at the paragraph's edge or beside an object.
QTextCharFormat TextFormatBeside(const QTextCursor &at, bool after)
{
    const QTextBlock block = at.block();
    if (!block.isValid() || !at.document())
        return {};
    const int pos = at.position() + (after ? 0 : -1);
    if (pos < block.position() || pos >= block.position() + block.length() - 1)
        return {};
    QTextCursor c(at.document());
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    return f.objectType() == kRVObjectType ? QTextCharFormat() : f;
}
} // namespace

bool RichViewEdit::InsideLink(const QTextCursor &at) const
{
    const QTextCharFormat before = TextFormatBeside(at, false), after = TextFormatBeside(at, true);
    const auto jump = [this](const QTextCharFormat &f) {
        return f.hasProperty(rvfpStyleNo) && Style().TextStyles.IsValid(f.intProperty(rvfpStyleNo)) &&
               Style().TextStyles[f.intProperty(rvfpStyleNo)].Jump;
    };
    return jump(before) && jump(after) && before.property(rvfpItemId) == after.property(rvfpItemId) &&
           before.property(rvfpTag) == after.property(rvfpTag);
}

int RichViewEdit::StyleBesideLink(const QTextCursor &at, int linkStyle)
{
    // A link ends at its last character (and starts at its first): text typed beside it is
    // plain, in the style of the paragraph's text next to it.
    const RVStyle &st = Style();
    const auto plain = [&st](const QTextCharFormat &f) {
        return f.hasProperty(rvfpStyleNo) && st.TextStyles.IsValid(f.intProperty(rvfpStyleNo)) &&
               !st.TextStyles[f.intProperty(rvfpStyleNo)].Jump;
    };
    if (const QTextCharFormat after = TextFormatBeside(at, true); plain(after))
        return after.intProperty(rvfpStyleNo);
    const QTextBlock block = at.block();
    int found = -1;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.position() >= at.position())
            break;
        if (frag.charFormat().objectType() != kRVObjectType && plain(frag.charFormat()))
            found = frag.charFormat().intProperty(rvfpStyleNo);
    }
    if (found >= 0)
        return found;
    if (st.TextStyles.IsValid(0) && !st.TextStyles[0].Jump)
        return 0;
    RVTextStyle twin = st.TextStyles[linkStyle];
    twin.Jump = false;
    twin.Style &= ~fsUnderline;
    return Style().FindOrAddTextStyle(twin);
}

QTextCharFormat RichViewEdit::FormatBeforeTables(const QTextBlock &block) const
{
    // The empty paragraph Qt keeps after a table has no style of its own: text typed there is
    // in the style of the text before the table, not in the one last formatted inside it.
    QTextCharFormat normal;
    normal.setProperty(rvfpStyleNo, 0);
    if (!block.isValid() || block.document() != document())
        return normal;
    QTextTable *home = QTextCursor(block).currentTable();
    for (QTextBlock b = block.previous(); b.isValid();) {
        QTextTable *t = QTextCursor(b).currentTable();
        if (t && t != home) {
            b = document()->findBlock(t->firstPosition()).previous();
            continue;
        }
        QTextCharFormat f = b.charFormat();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() != kRVObjectType)
                f = it.fragment().charFormat();
        if (f.hasProperty(rvfpStyleNo))
            return f;
        b = b.previous();
    }
    return normal;
}

void RichViewEdit::CaretMoved()
{
    const QTextCursor c = textCursor();
    QTextCharFormat f = c.charFormat();
    if (c.hasSelection()) {
        // A selection shows the style of its first character, whichever way it was made.
        QTextCursor first(document());
        first.setPosition(c.selectionStart() + 1);
        f = first.charFormat();
    } else if (c.atBlockStart() && c.block().length() > 1) {
        QTextCursor next = c;
        next.movePosition(QTextCursor::NextCharacter);
        f = next.charFormat();
    } else if (c.block().length() <= 1) {
        f = c.block().charFormat();
        if (!f.hasProperty(rvfpStyleNo))
            f = FormatBeforeTables(c.block());
    }
    int style = f.hasProperty(rvfpStyleNo) ? f.intProperty(rvfpStyleNo) : m_curTextStyle;
    if (!Style().TextStyles.IsValid(style))
        style = 0;
    if (!c.hasSelection() && Style().TextStyles.IsValid(style) && Style().TextStyles[style].Jump && !InsideLink(c))
        style = StyleBesideLink(c, style);
    if (style != m_curTextStyle) {
        m_curTextStyle = style;
        if (OnCurTextStyleChanged)
            OnCurTextStyleChanged();
    }
}

void RichViewEdit::SetCurTextStyleNo(int styleNo)
{
    if (!Style().TextStyles.IsValid(styleNo))
        throw Exception(QStringLiteral("Text style %1 does not exist.").arg(styleNo));
    if (styleNo != m_curTextStyle) {
        m_curTextStyle = styleNo;
        if (OnCurTextStyleChanged)
            OnCurTextStyleChanged();
    }
}

RichViewEdit::ScopeRead &RichViewEdit::ReadOf(const RVScope &scope, bool withItems) const
{
    // Inside an undo group Qt reports the changes only at its end: read afresh every time.
    if (!m_positionsValid || m_undoGroup > 0) {
        ++m_positionsGeneration;
        ++m_itemsGeneration;
        m_positionsValid = m_undoGroup == 0;
    }
    ScopeRead &r = m_reads[std::make_tuple(scope.Table, scope.Row, scope.Col)];
    const quint64 store = m_map->StoreGeneration();
    const bool positions = r.PositionsGeneration == m_positionsGeneration;
    const bool items = positions && r.HasItems && r.ItemsGeneration == m_itemsGeneration && r.StoreGeneration == store;
    if (!positions || (withItems && !items)) {
        std::vector<RVMappedItem> where;
        r.Items = m_map->Read(scope, &where);
        r.Where = std::move(where);
        r.HasItems = true;
        r.PositionsGeneration = m_positionsGeneration;
        r.ItemsGeneration = m_itemsGeneration;
        r.StoreGeneration = store;
    }
    return r;
}

const std::vector<RVMappedItem> &RichViewEdit::PositionsOf(const RVScope &scope) const { return ReadOf(scope, false).Where; }

const RVDocument &RichViewEdit::ItemsOf(const RVScope &scope) const { return ReadOf(scope, true).Items; }

std::vector<std::pair<QTextTable *, QTextTableCell>> RichViewEdit::TableChain(int qtPos) const
{
    QTextCursor c(document());
    c.setPosition(qBound(0, qtPos, document()->characterCount() - 1));
    std::vector<std::pair<QTextTable *, QTextTableCell>> chain;
    for (QTextFrame *f = c.currentFrame(); f && f != document()->rootFrame(); f = f->parentFrame())
        if (auto *t = qobject_cast<QTextTable *>(f))
            chain.emplace_back(t, t->cellAt(c.position()));
    std::reverse(chain.begin(), chain.end());
    return chain;
}

RVEditorBase *RichViewEdit::CellEditorAt(int, QTextTable *table, int row, int col) const
{
    auto &slot = m_cells[std::make_tuple(table, row, col)];
    if (!slot)
        slot = std::make_unique<RVCellEditor>(const_cast<RichViewEdit *>(this), RVScope{table, row, col});
    return slot.get();
}

RVEditorBase &RichViewEdit::InnermostEditor()
{
    RVEditorBase *e = this;
    while (RVEditorBase *inner = e->InplaceEditor())
        e = inner;
    return *e;
}

void RichViewEdit::SetStyle(std::shared_ptr<RVStyle> style)
{
    RVDocument doc = GetDocument();
    doc.SetStyle(style ? style : std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    doc.ClampStyles();
    LoadDocument(doc);
}

void RichViewEdit::ForEachControl(const RVScope &scope, const std::function<void(int, int, RVControl *)> &fn) const
{
    // Every control lives in the payload store (cells' too): a document whose store holds
    // none has none to walk, and its items need not be read for them.
    if (scope.IsRoot() && std::none_of(m_map->m_store.begin(), m_map->m_store.end(), [](const auto &e) { return bool(e.second.Control); }))
        return;
    // The positions as read since the last change (a load reads them once for its control
    // tracking, its control actions and the owner's first walk); a copy, since fn may change
    // the document and with it what was read.
    const std::vector<RVMappedItem> where = PositionsOf(scope);
    for (size_t i = 0; i < where.size(); ++i) {
        const RVMappedItem &w = where[i];
        if (w.Table) {
            for (int r = 0; r < w.Table->rows(); ++r)
                for (int c = 0; c < w.Table->columns(); ++c) {
                    const QTextTableCell cell = w.Table->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c)
                        ForEachControl(RVScope{w.Table, r, c}, fn);
                }
            continue;
        }
        if (w.QtEnd != w.QtStart + 1)
            continue;
        QTextCursor probe(document());
        probe.setPosition(w.QtEnd);
        const QTextCharFormat f = probe.charFormat();
        if (f.objectType() != kRVObjectType)
            continue;
        const int id = f.intProperty(rvfpItemId);
        if (RVItem *stored = m_map->StoredItemMutable(id))
            if (stored->Control)
                fn(int(i), id, stored->Control.get());
    }
}

void RichViewEdit::FireControlActions(RVControlAction action, const RVControlActionHandler &handler)
{
    if (handler)
        ForEachControl({}, [&](int itemNo, int, RVControl *c) { handler(action, itemNo, c); });
}

static bool RangeHoldsObject(QTextDocument *doc, int from, int to)
{
    // Every object stands on a replacement character, and text is far cheaper to read than
    // the format of each run. A few paragraphs are read one by one; a large range (undo of a
    // change over a whole page) as one text, whose positions are the document's.
    auto isObject = [doc](int pos) {
        QTextCursor c(doc);
        c.setPosition(pos + 1);
        return c.charFormat().objectType() == kRVObjectType;
    };
    if (to - from > 4096) {
        const QString text = doc->toRawText();
        const int end = qMin(to, int(text.size()));
        for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter, from); i >= 0 && i < end;
             i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1))
            if (isObject(int(i)))
                return true;
        return false;
    }
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int start = b.position();
        const QString text = b.text();
        for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
             i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
            const int pos = start + int(i);
            if (pos < from)
                continue;
            if (pos >= to)
                break;
            if (isObject(pos))
                return true;
        }
    }
    return false;
}

void RichViewEdit::ResetControlTracking()
{
    m_liveControls.clear();
    ForEachControl({}, [&](int itemNo, int id, RVControl *c) { m_liveControls.emplace(id, std::make_pair(itemNo, c)); });
    m_undoSteps = document()->availableUndoSteps();
    m_commandAdded = false;
}

void RichViewEdit::DropHeldControls(bool redoSideOnly)
{
    std::vector<HeldControl> dropped;
    for (auto it = m_heldControls.begin(); it != m_heldControls.end();) {
        if (!redoSideOnly || it->second.OnRedoSide) {
            dropped.push_back(it->second);
            it = m_heldControls.erase(it);
        } else {
            ++it;
        }
    }
    if (OnControlAction)
        for (const HeldControl &h : dropped)
            OnControlAction(rvcaDestroyInUndoList, h.ItemNo, h.Control);
}

void RichViewEdit::TrackControls(int pos, int /*removed*/, int added)
{
    // The owner may read items from the handler: positions must be read afresh.
    if (!m_tagOnlyEdit)
        m_positionsValid = false;
    if (m_building)
        return;
    // Undo lowers the undo steps; redo raises them without adding a command; anything else
    // is an edit. Qt moves the undo state before it reports the change.
    const int steps = document()->availableUndoSteps();
    const bool commandAdded = std::exchange(m_commandAdded, false);
    const bool isUndo = steps < m_undoSteps && !commandAdded;
    const bool isRedo = steps > m_undoSteps && !commandAdded;
    m_undoSteps = steps;
    if (!isUndo && !isRedo && !document()->isRedoAvailable())
        DropHeldControls(true); // the edit discarded the redo steps
    // Scanning is needed only when a control may have left or come in.
    if (m_formatOnlyEdit)
        return;
    if (m_liveControls.empty() && !(added > 0 && RangeHoldsObject(document(), pos, pos + added)))
        return;
    std::map<int, std::pair<int, RVControl *>> now;
    ForEachControl({}, [&](int itemNo, int id, RVControl *c) { now.emplace(id, std::make_pair(itemNo, c)); });
    std::vector<std::pair<RVControlAction, std::pair<int, RVControl *>>> raised;
    const bool undoable = document()->isUndoRedoEnabled();
    for (const auto &[id, where] : m_liveControls) {
        if (now.count(id))
            continue;
        if (undoable) {
            m_heldControls[id] = HeldControl{where.first, where.second, isUndo};
            raised.emplace_back(rvcaMoveToUndoList, where);
        } else {
            raised.emplace_back(rvcaDestroy, where);
        }
    }
    for (const auto &[id, where] : now) {
        if (m_liveControls.count(id))
            continue;
        // A control not held is new (inserted or pasted): no action.
        if (m_heldControls.erase(id))
            raised.emplace_back(rvcaMoveFromUndoList, where);
    }
    m_liveControls = std::move(now);
    if (OnControlAction)
        for (const auto &[action, where] : raised)
            OnControlAction(action, where.first, where.second);
}

void RichViewEdit::LoadDocument(const RVDocument &doc)
{
    FireControlActions(rvcaDestroy, OnControlAction);
    DropHeldControls(false); // the undo list goes with the old content
    m_building = true;
    m_cells.clear();
    m_reads.clear(); // the tables named by its keys go with the old content
    m_map->Build(doc);
    Layout = doc.Layout;
    ApplyBackground();
    document()->clearUndoRedoStacks();
    NoteUnreferencedFormats();
    document()->setModified(false);
    m_positionsValid = false;
    ResetControlTracking();
    QTextCursor c(document());
    setTextCursor(c);
    m_building = false;
    CaretMoved();
}

void RichViewEdit::Clear()
{
    RVDocument empty(StylePtr());
    empty.Layout = Layout;
    LoadDocument(empty);
}

void RichViewEdit::LoadRVF(const QByteArray &data, const RVLoadOptions &options)
{
    RVLoadOptions quiet = options;
    quiet.OnControlAction = nullptr;
    if (!quiet.LoadControl)
        quiet.LoadControl = LoadControl;
    RVDocument doc(StylePtr());
    doc.Layout = Layout;
    RVStream::LoadRVF(data, doc, quiet); // raises before anything changes
    LoadDocument(doc);
    FireControlActions(rvcaAfterRVFLoad, options.OnControlAction ? options.OnControlAction : OnControlAction);
}

QByteArray RichViewEdit::SaveRVF(bool selectionOnly) const
{
    RVSaveOptions opt;
    opt.OnControlAction = OnControlAction;
    if (!selectionOnly)
        return RVStream::SaveRVF(GetDocument(), opt);
    RVEditorBase &inner = const_cast<RichViewEdit *>(this)->InnermostEditor();
    int si, so, ei, eo;
    inner.GetSelectionBounds(si, so, ei, eo, true);
    RVDocument doc = inner.GetDocument();
    if (si < 0)
        return RVStream::SaveRVF(RVDocument(StylePtr()), opt);
    return RVStream::SaveRVF(doc.CopyRange(si, so, ei, eo), opt);
}

void RichViewEdit::SaveRVFToStream(QIODevice &device, bool selectionOnly) const
{
    const QByteArray data = SaveRVF(selectionOnly);
    if (device.write(data) != data.size())
        throw Exception(QStringLiteral("The document could not be written: %1").arg(device.errorString()));
}

void RichViewEdit::LoadText(const QString &text, int styleNo, int paraNo)
{
    RVDocument doc(StylePtr());
    doc.Layout = Layout;
    doc.LoadText(text, styleNo, paraNo);
    LoadDocument(doc);
}

bool RichViewEdit::Modified() const { return document()->isModified(); }
void RichViewEdit::SetModified(bool modified) { document()->setModified(modified); }

void RichViewEdit::SetUndoLimit(int limit)
{
    m_undoLimit = limit;
    document()->setUndoRedoEnabled(limit != 0);
    if (limit == 0) {
        DropHeldControls(false);
        m_undoSteps = 0;
    }
}

void RichViewEdit::BeginUndoGroup()
{
    if (m_undoGroup++ == 0) {
        m_groupCursor = QTextCursor(document());
        m_groupCursor.beginEditBlock();
    }
}

void RichViewEdit::EndUndoGroup()
{
    if (m_undoGroup == 0)
        return;
    if (--m_undoGroup == 0) {
        m_groupCursor.endEditBlock();
        m_groupCursor = QTextCursor();
    }
}

void RichViewEdit::ClearUndo()
{
    document()->clearUndoRedoStacks();
    NoteUnreferencedFormats();
    DropHeldControls(false);
    m_undoSteps = 0;
}

// ---------------- protection ----------------

static int ProtectionOf(const RVStyle &style, const QTextCharFormat &f)
{
    if (f.objectType() == kRVObjectType || !f.hasProperty(rvfpStyleNo))
        return 0;
    const int s = f.intProperty(rvfpStyleNo);
    return style.TextStyles.IsValid(s) ? style.TextStyles[s].Protection : 0;
}

// The format of the character at pos (not before it), or an invalid one at a block end.
static QTextCharFormat FormatAt(QTextDocument *doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos);
    if (c.atBlockEnd())
        return QTextCharFormat();
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
}

static QTextCharFormat FormatBefore(QTextDocument *doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos);
    if (c.atBlockStart())
        return QTextCharFormat();
    return c.charFormat();
}

bool RichViewEdit::CanEditRange(int from, int to, bool inserting) const
{
    if (isReadOnly())
        return false;
    QTextDocument *doc = document();
    const RVStyle &st = Style();
    if (from == to) {
        if (!inserting)
            return true;
        const QTextCharFormat before = FormatBefore(doc, from), after = FormatAt(doc, from);
        const int pb = ProtectionOf(st, before), pa = ProtectionOf(st, after);
        const bool sameItem = before.hasProperty(rvfpItemId) && after.hasProperty(rvfpItemId)
            && before.intProperty(rvfpItemId) == after.intProperty(rvfpItemId);
        if (sameItem && (pb & (rvprModifyProtect | rvprSticking)))
            return false;
        // Two sticking items hold together: nothing goes between them.
        if ((pb & rvprSticking) && (pa & rvprSticking))
            return false;
        return true;
    }
    for (int pos = from; pos < to; ++pos) {
        const QTextCharFormat f = FormatAt(doc, pos);
        if (!f.isValid())
            continue;
        const int p = ProtectionOf(st, f);
        if (p & rvprDeleteProtect)
            return false;
        if (f.objectType() == kRVObjectType) {
            const RVItem *item = m_map->StoredItem(f.intProperty(rvfpItemId));
            if (item && item->ExtraInt.value(rvepDeleteProtect, 0) != 0)
                return false;
        }
        if (p & rvprModifyProtect) {
            // Deleting a whole protected item is allowed; changing part of it is not.
            const int id = f.intProperty(rvfpItemId);
            const QTextCharFormat b = FormatBefore(doc, from), a = FormatAt(doc, to);
            if ((b.hasProperty(rvfpItemId) && b.intProperty(rvfpItemId) == id)
                || (a.hasProperty(rvfpItemId) && a.intProperty(rvfpItemId) == id))
                return false;
        }
    }
    return true;
}

QTextCharFormat RichViewEdit::TypingFormat(int pos)
{
    QTextDocument *doc = document();
    const RVStyle &st = Style();
    for (const QTextCharFormat &f : {FormatBefore(doc, pos), FormatAt(doc, pos)}) {
        if (!f.isValid() || f.objectType() == kRVObjectType || !f.hasProperty(rvfpStyleNo))
            continue;
        if (f.intProperty(rvfpStyleNo) == m_curTextStyle && !(ProtectionOf(st, f) & rvprConcateProtect))
            return f;
    }
    QTextCursor c(doc);
    c.setPosition(pos);
    if (c.block().length() <= 1) {
        const QTextCharFormat bf = c.block().charFormat();
        if (bf.hasProperty(rvfpStyleNo) && bf.intProperty(rvfpStyleNo) == m_curTextStyle)
            return bf;
    }
    // Text typed next to a protected item, or in another style, is an item of its own.
    return m_map->MakeTextFormat(m_curTextStyle);
}

// ---------------- editing ----------------

bool RichViewEdit::InsertText(const QString &text)
{
    QTextCursor c = textCursor();
    if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false) || !CanEditRange(c.selectionStart(), c.selectionStart(), true))
        return false;
    c.beginEditBlock();
    c.removeSelectedText();
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = s.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            const QTextCharFormat f = TypingFormat(c.position());
            c.insertBlock(c.blockFormat(), f);
        }
        if (!lines[i].isEmpty())
            c.insertText(lines[i], TypingFormat(c.position()));
    }
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

bool RichViewEdit::InsertItemsAtCaret(const RVDocument &src, bool styleSheetsDiffer)
{
    QTextCursor c = textCursor();
    if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false) || !CanEditRange(c.selectionStart(), c.selectionStart(), true))
        return false;
    RVDocument mapped(StylePtr());
    mapped.AppendDocument(src, styleSheetsDiffer);
    if (!styleSheetsDiffer)
        mapped.ClampStyles();
    c.beginEditBlock();
    c.removeSelectedText();
    m_map->InsertItems(c, mapped.Items(), false);
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

void RichViewEdit::FireAfterLoadFrom(int firstNewId)
{
    if (!OnControlAction)
        return;
    std::vector<std::pair<int, RVControl *>> brought;
    ForEachControl({}, [&](int itemNo, int id, RVControl *c) {
        if (id > firstNewId)
            brought.emplace_back(itemNo, c);
    });
    for (const auto &[itemNo, c] : brought)
        OnControlAction(rvcaAfterRVFLoad, itemNo, c);
}

bool RichViewEdit::InsertRVFFromStream(const QByteArray &data)
{
    bool hadStyles = false;
    RVLoadOptions opt;
    opt.LoadControl = LoadControl;
    RVDocument doc = RVStream::ReadRVF(data, Style(), &hadStyles, opt);
    // Controls that arrive are loaded controls: the owner dresses them as after a load.
    const int lastId = m_map->NewItemId();
    if (!InsertItemsAtCaret(doc, hadStyles))
        return false;
    FireAfterLoadFrom(lastId);
    return true;
}

void RichViewEdit::AppendRVF(const QByteArray &data)
{
    bool hadStyles = false;
    RVLoadOptions opt;
    opt.LoadControl = LoadControl;
    RVDocument doc = RVStream::ReadRVF(data, Style(), &hadStyles, opt);
    RVDocument mapped(StylePtr());
    mapped.AppendDocument(doc, hadStyles);
    if (!hadStyles)
        mapped.ClampStyles();
    if (mapped.IsEmpty())
        return;
    const int lastId = m_map->NewItemId();
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    const bool empty = IsEmptyDocument();
    m_map->InsertItems(c, mapped.Items(), empty || mapped.GetItem(0).ParaStart, empty);
    c.endEditBlock();
    FireAfterLoadFrom(lastId);
}

static RVDocument OneItem(const std::shared_ptr<RVStyle> &style, RVItem item)
{
    RVDocument d(style);
    item.ParaStart = false;
    d.Items().push_back(std::move(item));
    return d;
}

bool RichViewEdit::InsertPicture(const QString &name, const RVPicture &picture, int vAlign)
{
    RVItem item;
    item.StyleNo = rvsPicture;
    item.Text = name;
    item.Picture = picture;
    item.VAlign = vAlign;
    return InsertItemsAtCaret(OneItem(StylePtr(), std::move(item)), false);
}

bool RichViewEdit::InsertHotPicture(const QString &name, const RVPicture &picture, int vAlign)
{
    RVItem item;
    item.StyleNo = rvsHotPicture;
    item.Text = name;
    item.Picture = picture;
    item.VAlign = vAlign;
    return InsertItemsAtCaret(OneItem(StylePtr(), std::move(item)), false);
}

bool RichViewEdit::InsertControl(const QString &name, std::unique_ptr<RVControl> control, int vAlign)
{
    if (!control)
        throw Exception(QStringLiteral("No control to insert."));
    RVItem item;
    item.StyleNo = rvsControl;
    item.Text = name;
    item.Control = std::move(control);
    item.VAlign = vAlign;
    return InsertItemsAtCaret(OneItem(StylePtr(), std::move(item)), false);
}

bool RichViewEdit::InsertPageBreak()
{
    RVItem item;
    item.StyleNo = rvsPageBreak;
    RVDocument d = OneItem(StylePtr(), std::move(item));
    d.GetItem(0).ParaStart = true;
    d.AddNL(QString(), m_curTextStyle, GetCurrentParaStyle());
    return InsertItemsAtCaret(d, false);
}

bool RichViewEdit::InsertBreak(const RVBreakInfo &info)
{
    RVItem item;
    item.StyleNo = rvsBreak;
    item.Break = info;
    RVDocument d = OneItem(StylePtr(), std::move(item));
    d.GetItem(0).ParaStart = true;
    d.AddNL(QString(), m_curTextStyle, GetCurrentParaStyle());
    return InsertItemsAtCaret(d, false);
}

bool RichViewEdit::InsertLineBreak()
{
    QTextCursor c = textCursor();
    if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false) || !CanEditRange(c.selectionStart(), c.selectionStart(), true))
        return false;
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertText(QString(QChar::LineSeparator), TypingFormat(c.position()));
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

bool RichViewEdit::InsertParagraphBreak() { return InsertText(QStringLiteral("\n")); }

bool RichViewEdit::InsertTab()
{
    RVItem item;
    item.StyleNo = rvsTab;
    item.ExtraInt[0] = m_curTextStyle;
    return InsertItemsAtCaret(OneItem(StylePtr(), std::move(item)), false);
}

bool RichViewEdit::InsertTable(std::unique_ptr<RVTable> table)
{
    if (!table)
        throw Exception(QStringLiteral("No table to insert."));
    RVDocument d(StylePtr());
    d.AddTable(std::move(table), GetCurrentParaStyle());
    return InsertItemsAtCaret(d, false);
}

bool RichViewEdit::DeleteSelection()
{
    QTextCursor c = textCursor();
    if (!c.hasSelection())
        return true;
    if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false))
        return false;
    c.removeSelectedText();
    setTextCursor(c);
    return true;
}

std::vector<std::pair<int, int>> RichViewEdit::SelectionRanges() const
{
    const QTextCursor c = textCursor();
    // Qt's cell selection runs from the anchor's cell to the caret's: its bounds hold cells
    // that are not selected (a column) and leave out the last one.
    if (c.hasComplexSelection())
        if (QTextTable *table = c.currentTable()) {
            int r0 = -1, nr = 0, c0 = -1, nc = 0;
            c.selectedTableCells(&r0, &nr, &c0, &nc);
            std::vector<std::pair<int, int>> ranges;
            for (int r = r0; r >= 0 && r < r0 + nr; ++r)
                for (int col = c0; col >= 0 && col < c0 + nc; ++col) {
                    const QTextTableCell cell = table->cellAt(r, col);
                    // A merged cell is met once for each grid place it covers.
                    if (cell.isValid() && cell.row() == r && cell.column() == col)
                        ranges.emplace_back(cell.firstPosition(), cell.lastPosition());
                }
            if (!ranges.empty()) {
                std::sort(ranges.begin(), ranges.end());
                return ranges;
            }
        }
    return {{c.selectionStart(), c.selectionEnd()}};
}

void RichViewEdit::ApplyParaStyle(int paraNo)
{
    if (!Style().ParaStyles.IsValid(paraNo))
        throw Exception(QStringLiteral("Paragraph style %1 does not exist.").arg(paraNo));
    if (isReadOnly())
        return;
    QTextBlockFormat f = ParaStyleBlockFormat(Style().ParaStyles[paraNo]);
    f.setProperty(rvfpParaNo, paraNo);
    QTextCursor c(document());
    c.beginEditBlock();
    for (const auto &[a, b] : SelectionRanges()) {
        const QTextBlock last = document()->findBlock(b);
        for (QTextBlock block = document()->findBlock(a); block.isValid(); block = block.next()) {
            c.setPosition(block.position());
            QTextBlockFormat bf = f;
            bf.setPageBreakPolicy(block.blockFormat().pageBreakPolicy());
            c.setBlockFormat(bf);
            if (block == last)
                break;
        }
    }
    c.endEditBlock();
}

void RichViewEdit::SetCurrentTag(const QString &tag)
{
    RVEditorBase &inner = InnermostEditor();
    int si, so, ei, eo;
    inner.GetSelectionBounds(si, so, ei, eo, true);
    if (si < 0)
        return;
    for (int i = si; i <= ei; ++i)
        inner.SetItemTagEd(i, tag);
}

// ---------------- clipboard ----------------

QMimeData *RichViewEdit::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    mime->setText(GetSelText().replace(QChar(11), QLatin1String("\r\n")));
    mime->setData(RVFMimeType(), SaveRVF(true));
    // A selection of one picture also goes as a picture.
    RVEditorBase &inner = const_cast<RichViewEdit *>(this)->InnermostEditor();
    int si, so, ei, eo;
    inner.GetSelectionBounds(si, so, ei, eo, true);
    if (si >= 0 && si == ei && so == 0 && eo == 1) {
        const RVDocument doc = inner.GetDocument();
        const RVItem &item = doc.GetItem(si);
        if (item.StyleNo == rvsPicture || item.StyleNo == rvsHotPicture) {
            const QImage img = item.Picture.Image();
            if (!img.isNull())
                mime->setImageData(img);
        }
    }
    return mime;
}

namespace {
RVForeignPasteReader &ForeignReader()
{
    static RVForeignPasteReader reader;
    return reader;
}
} // namespace

void RichViewEdit::SetForeignPasteReader(RVForeignPasteReader reader) { ForeignReader() = std::move(reader); }
const RVForeignPasteReader &RichViewEdit::ForeignPasteReader() { return ForeignReader(); }

bool RichViewEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (source->hasFormat(RVFMimeType()) || source->hasImage() || source->hasText())
        return true;
    if (ForeignReader().Read)
        for (const QString &f : ForeignReader().Formats)
            if (source->hasFormat(f))
                return true;
    return false;
}

RVPasteFormat RichViewEdit::PasteMimeData(const QMimeData &source)
{
    if (isReadOnly())
        return RVPasteFormat::None;
    // Each format is tried in turn: a damaged one pastes nothing and the next is taken.
    if (source.hasFormat(RVFMimeType())) {
        try {
            if (InsertRVFFromStream(source.data(RVFMimeType())))
                return RVPasteFormat::Own;
            return RVPasteFormat::None; // refused by protection: no other format helps
        } catch (const std::exception &) {
        }
    }
    if (const RVForeignPasteReader &reader = ForeignReader(); reader.Read) {
        try {
            RVDocument doc(std::make_shared<RVStyle>(Style()));
            const RVPasteFormat read = reader.Read(source, doc);
            if (read != RVPasteFormat::None && !doc.IsEmpty()) {
                const int lastId = m_map->NewItemId();
                if (!InsertItemsAtCaret(doc, true))
                    return RVPasteFormat::None;
                FireAfterLoadFrom(lastId);
                return read;
            }
        } catch (const std::exception &) {
        }
    }
    if (source.hasImage()) {
        const QImage img = qvariant_cast<QImage>(source.imageData());
        if (!img.isNull())
            return InsertPicture(QString(), RVPicture::FromImage(img, "png")) ? RVPasteFormat::Picture
                                                                               : RVPasteFormat::None;
    }
    if (source.hasText() && !source.text().isEmpty())
        return InsertText(source.text()) ? RVPasteFormat::Text : RVPasteFormat::None;
    return RVPasteFormat::None;
}

void RichViewEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    bool doDefault = true;
    if (OnPaste)
        OnPaste(*source, doDefault);
    if (doDefault)
        PasteMimeData(*source);
}

// ---------------- events ----------------

namespace {
// The list marker item opening a paragraph (its object character is the first), or nullptr.
const RVItem *ListMarkerOf(const RVTextMapping &map, const QTextBlock &block)
{
    const QTextBlock::iterator it = block.begin();
    if (it.atEnd())
        return nullptr;
    const QTextCharFormat f = it.fragment().charFormat();
    if (f.objectType() != kRVObjectType)
        return nullptr;
    const RVItem *item = map.StoredItem(f.intProperty(rvfpItemId));
    return item && item->StyleNo == rvsListMarker ? item : nullptr;
}

// Return in a list item: true when it was handled here.
bool ReturnInListItem(RichViewEdit &ed)
{
    QTextCursor c = ed.textCursor();
    const QTextBlock block = c.block();
    RVTextMapping &map = ed.Mapping();
    const RVItem *marker = ListMarkerOf(map, block);
    if (!marker)
        return false;
    if (block.length() <= 2) {
        // Return on an empty item ends the list: the paragraph stays, its marker goes.
        c.beginEditBlock();
        c.setPosition(block.position());
        c.setPosition(block.position() + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        c.endEditBlock();
        ed.setTextCursor(c);
        ed.Format(); // the numbers below follow, in the same step
        return true;
    }
    // The list goes on: the new paragraph is an item of the same list and level.
    RVItem next;
    next.StyleNo = rvsListMarker;
    next.ParaNo = marker->ParaNo;
    next.Marker.ListNo = marker->Marker.ListNo;
    next.Marker.Level = marker->Marker.Level;
    const bool beforeMarker = c.position() == block.position();
    ed.BeginUndoGroup();
    const bool inserted = ed.InsertText(QStringLiteral("\n"));
    if (inserted) {
        // The caret before the marker leaves an empty paragraph above the item: that one
        // gets the new marker, else the paragraph the caret went to.
        QTextCursor at = ed.textCursor();
        const int where = beforeMarker ? at.block().previous().position() : at.block().position();
        next.ParaNo = qMax(0, ed.document()->findBlock(where).blockFormat().intProperty(rvfpParaNo));
        const int id = map.NewItemId();
        map.EnsureStored(id) = next;
        QTextCharFormat f;
        f.setObjectType(kRVObjectType);
        f.setProperty(rvfpItemId, id);
        f.setProperty(rvfpMarkerText, QString());
        QTextCursor m(ed.document());
        m.setPosition(where);
        m.insertText(QString(QChar::ObjectReplacementCharacter), f);
        if (!beforeMarker) {
            at = QTextCursor(ed.document());
            at.setPosition(where + 1);
            ed.setTextCursor(at);
        }
    }
    ed.EndUndoGroup();
    if (inserted)
        ed.Format();
    return true;
}
} // namespace

void RichViewEdit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly() || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    QTextCursor c = textCursor();
    const int a = c.selectionStart(), b = c.selectionEnd();
    const bool hasSel = a != b;
    const int key = e->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        int from = a, to = b;
        if (!hasSel) {
            if (key == Qt::Key_Backspace)
                from = qMax(0, a - 1);
            else
                to = qMin(document()->characterCount() - 1, b + 1);
        }
        if (!CanEditRange(from, to, false))
            return;
        QTextEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if ((hasSel && !CanEditRange(a, b, false)) || !CanEditRange(a, a, true))
            return;
        if (e->modifiers() & Qt::ShiftModifier)
            InsertLineBreak();
        else if (hasSel || !ReturnInListItem(*this))
            InsertText(QStringLiteral("\n"));
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(e->modifiers() & Qt::ControlModifier)) {
        // In a table Tab goes to the next cell (a new row after the last) and Shift+Tab back,
        // as in every word processor; elsewhere it is a tab character.
        if (QTextTable *t = c.currentTable()) {
            const bool back = key == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
            const QTextTableCell here = t->cellAt(c);
            int r = here.row(), col = here.column();
            QTextTableCell next = here;
            while (next == here) {
                if (back) {
                    if (--col < 0) {
                        col = t->columns() - 1;
                        if (--r < 0)
                            return;
                    }
                } else {
                    col = next.column() + next.columnSpan();
                    if (col >= t->columns()) {
                        col = 0;
                        if (++r >= t->rows())
                            t->appendRows(1);
                    }
                }
                next = t->cellAt(r, col);
                if (next.row() != r && !back) // covered by a cell spanning from above: go on
                    r = next.row();
            }
            QTextCursor n = next.firstCursorPosition();
            n.setPosition(next.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            setTextCursor(n);
            return;
        }
        if (key == Qt::Key_Tab) {
            InsertTab();
            return;
        }
    }
    if (key == Qt::Key_Y && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        redo(); // the redo key of word processors, beside Ctrl+Shift+Z
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
        TypeText(text);
        return;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)) {
        if (hasSel && !CanEditRange(a, b, false))
            return;
    }
    QTextEdit::keyPressEvent(e);
}

bool RichViewEdit::TypeText(const QString &text)
{
    QTextCursor c = textCursor();
    if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false) || !CanEditRange(c.selectionStart(), c.selectionStart(), true))
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool join = !c.hasSelection() && c.position() == m_typingEnd && m_curTextStyle == m_typingStyle
                      && document()->availableUndoSteps() == m_typingSteps && !document()->isRedoAvailable()
                      && now - m_typingAt < 2000;
    if (join)
        c.joinPreviousEditBlock();
    else
        c.beginEditBlock();
    c.removeSelectedText();
    c.insertText(text, TypingFormat(c.position()));
    c.endEditBlock();
    setTextCursor(c);
    m_typingEnd = c.position();
    m_typingStyle = m_curTextStyle;
    m_typingSteps = document()->availableUndoSteps();
    m_typingAt = now;
    return true;
}

bool RichViewEdit::event(QEvent *e)
{
    // The formatting keys of word processors belong to the host's actions, not to Qt's
    // line-editing keys (Ctrl+E is the end of the line there).
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            switch (k->key()) {
            case Qt::Key_B: case Qt::Key_I: case Qt::Key_U: case Qt::Key_L: case Qt::Key_E: case Qt::Key_R:
            case Qt::Key_J:
                e->ignore();
                return false;
            default: break;
            }
        }
    }
    const bool handled = QTextEdit::event(e);
    // The text edit gives the document the widget's font; run formats expect a plain one.
    if (e->type() == QEvent::FontChange)
        KeepDefaultFontPlain(document());
    return handled;
}

void RichViewEdit::inputMethodEvent(QInputMethodEvent *e)
{
    const QTextCursor c = textCursor();
    if (!e->commitString().isEmpty()) {
        if (!CanEditRange(c.selectionStart(), c.selectionEnd(), false) || !CanEditRange(c.selectionStart(), c.selectionStart(), true))
            return;
        InsertText(e->commitString());
        return;
    }
    QTextEdit::inputMethodEvent(e);
}

void RichViewEdit::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    if (OnEnter)
        OnEnter();
}

} // namespace qv
