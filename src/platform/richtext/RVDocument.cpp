/*
 * Builds, edits, copies, merges and restyles a flat list of items whose text, paragraph and list
 * style numbers index a shared style sheet. Callers append through the Add helpers, which fill an
 * item and pass it to AddItem, so that the first item starts a paragraph and a table takes this
 * document's sheet. Merging maps the incoming numbers into this sheet before the items join the
 * list. Cleaning up styles marks the numbers in use, derives an old-to-new map, and applies that
 * one map to items and sheet alike, since either without the other would leave numbers pointing at
 * the wrong styles. The style walks descend into table cells, whose documents use the same sheet.
 */
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <algorithm>

namespace qv {

RVDocument::RVDocument(std::shared_ptr<RVStyle> style)
    : m_style(style ? std::move(style) : std::make_shared<RVStyle>(RVStyle::MakeDefault()))
{
}

// The sheet pointer is shared, not cloned, and the flag makes DeleteUnusedStyles take a private
// copy before it renumbers. OnControlAction is not copied, so the copy reports to nobody until its
// owner sets a handler.
RVDocument::RVDocument(const RVDocument &o)
    : Layout(o.Layout), m_style(o.m_style), m_styleCopyOnWrite(true), m_items(o.m_items)
{
}

RVDocument &RVDocument::operator=(const RVDocument &o)
{
    // The self-assignment test matters because the controls would otherwise be reported as
    // destroyed while they stay in place. The handler of this document is kept and hears about the
    // old controls before their items are overwritten.
    if (this != &o) {
        NotifyDestroy(0, ItemCount());
        Layout = o.Layout;
        m_style = o.m_style;
        m_styleCopyOnWrite = true;
        m_items = o.m_items;
    }
    return *this;
}

// A document moved from is left with a null sheet pointer, so it needs SetStyle or an assignment
// before Style() is used on it again.
RVDocument::RVDocument(RVDocument &&) noexcept = default;
RVDocument &RVDocument::operator=(RVDocument &&) noexcept = default;
RVDocument::~RVDocument() = default;

// Going through SetStyle also clears the copy-on-write flag and points the tables at the new
// sheet; replacing m_style alone would leave the cells on the old one.
void RVDocument::DetachStyle()
{
    SetStyle(std::make_shared<RVStyle>(*m_style));
}

void RVDocument::SetStyle(std::shared_ptr<RVStyle> style)
{
    m_styleCopyOnWrite = false;
    m_style = style ? std::move(style) : std::make_shared<RVStyle>(RVStyle::MakeDefault());
    for (auto &item : m_items)
        if (item.Table)
            item.Table->SetStyle(m_style);
}

RVItem &RVDocument::GetItem(int itemNo)
{
    // The returned reference points into the vector, so adding, inserting or deleting items can
    // invalidate it.
    if (itemNo < 0 || itemNo >= ItemCount())
        throw Exception(QStringLiteral("Item %1 does not exist (the document has %2 items).").arg(itemNo).arg(ItemCount()));
    return m_items[size_t(itemNo)];
}

// The cast is harmless because the other overload only checks the range and returns a reference;
// it changes nothing.
const RVItem &RVDocument::GetItem(int itemNo) const { return const_cast<RVDocument *>(this)->GetItem(itemNo); }

void RVDocument::SetItemText(int itemNo, const QString &text)
{
    RVItem &item = GetItem(itemNo);
    QString clean = text;
    // Items never hold line breaks; a caller's CR or LF becomes a blank.
    if (item.IsText())
        for (QChar &ch : clean)
            if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                ch = QLatin1Char(' ');
    item.Text = clean;
}

int RVDocument::GetOffsBeforeItem(int itemNo) const
{
    // Called only for its range check, so that a bad item number raises here as it does in
    // GetOffsAfterItem.
    GetItem(itemNo);
    return 0;
}

int RVDocument::GetOffsAfterItem(int itemNo) const { return GetItem(itemNo).Length(); }

// Null when the item holds no table; a number outside the document raises through GetItem.
RVTable *RVDocument::GetTable(int itemNo) { return GetItem(itemNo).Table.get(); }
RVControl *RVDocument::GetControl(int itemNo) { return GetItem(itemNo).Control.get(); }

int RVDocument::FindCheckpointByName(const QString &name) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (m_items[size_t(i)].Checkpoint && m_items[size_t(i)].Checkpoint->Name == name)
            return i;
    return -1;
}

// Has to run while the items are still in the list, because the handler receives both the item
// number and a live control pointer. The range is not checked here; callers pass one they have
// already validated.
void RVDocument::NotifyDestroy(int first, int count)
{
    if (!OnControlAction)
        return;
    for (int i = first; i < first + count; ++i)
        if (m_items[size_t(i)].Control)
            OnControlAction(rvcaDestroy, i, m_items[size_t(i)].Control.get());
}

void RVDocument::Clear()
{
    NotifyDestroy(0, ItemCount());
    m_items.clear();
}

void RVDocument::AdoptTable(RVItem &item)
{
    if (item.Table)
        item.Table->SetStyle(m_style);
}

int RVDocument::AddItem(RVItem item)
{
    AdoptTable(item);
    if (m_items.empty())
        item.ParaStart = true;
    m_items.push_back(std::move(item));
    return ItemCount() - 1;
}

// An index equal to ItemCount() appends. The item that was first before an insertion at 0 keeps
// its own paragraph start, so the new item forms a paragraph by itself unless the caller clears
// that flag.
void RVDocument::InsertItem(int index, RVItem item)
{
    if (index < 0 || index > ItemCount())
        throw Exception(QStringLiteral("Cannot insert an item at %1.").arg(index));
    AdoptTable(item);
    if (index == 0)
        item.ParaStart = true;
    m_items.insert(m_items.begin() + index, std::move(item));
}

void RVDocument::DeleteItems(int first, int count)
{
    if (first < 0 || count < 0 || first + count > ItemCount())
        throw Exception(QStringLiteral("Cannot delete items %1 to %2.").arg(first).arg(first + count - 1));
    if (count == 0)
        return;
    // The paragraph start of a deleted head moves to the item that follows.
    const bool headStarts = m_items[size_t(first)].ParaStart;
    // Both flags are read before the erase, since afterwards the same index names the following
    // item.
    const bool headBreaks = m_items[size_t(first)].LineBreak;
    NotifyDestroy(first, count);
    m_items.erase(m_items.begin() + first, m_items.begin() + first + count);
    // A follower that starts its own paragraph is left alone. With "A" starting a paragraph, "B"
    // continuing it and "C" starting the next, deleting "A" makes "B" the start, while deleting
    // "A" and "B" leaves "C" unchanged. Deleting only "B" changes nothing else.
    if (first < ItemCount() && !m_items[size_t(first)].ParaStart) {
        m_items[size_t(first)].ParaStart = headStarts || first == 0;
        m_items[size_t(first)].LineBreak = m_items[size_t(first)].LineBreak || headBreaks;
    }
}

// A negative number means the paragraph style of the last item, or 0 in an empty document.
int RVDocument::ParaForAppend(int paraNo) const
{
    if (paraNo >= 0)
        return paraNo;
    return m_items.empty() ? 0 : m_items.back().ParaNo;
}

// Resolves a negative paragraph for the later lines up front. Adding "a\nb" with paraNo -1 after
// an item of paragraph style 3 lets "a" continue that paragraph and "b" start a new one, both with
// style 3.
void RVDocument::AddNL(const QString &text, int styleNo, int paraNo)
{
    AddTextNL(text, styleNo, paraNo, paraNo < 0 ? ParaForAppend(paraNo) : paraNo);
}

void RVDocument::AddTextNL(const QString &text, int styleNo, int firstParaNo, int otherParaNo)
{
    QString s = text;
    // CR LF is reduced first; replacing single CRs before it would turn each pair into two breaks
    // and add an empty line between. An empty text still splits into one empty line, so one empty
    // item is added.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = s.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        RVItem item = RVItem::MakeText(lines[i], styleNo);
        if (i == 0) {
            item.ParaStart = firstParaNo >= 0 || m_items.empty();
            item.ParaNo = ParaForAppend(firstParaNo);
        } else {
            item.ParaStart = true;
            item.ParaNo = otherParaNo < 0 ? ParaForAppend(-1) : otherParaNo;
        }
        AddItem(std::move(item));
    }
}

// The kind goes into StyleNo, the field that holds the text style number in text items. That is
// why code elsewhere tests for StyleNo >= 0 before treating it as a style.
static RVItem NonText(int kind, int paraNo, bool paraStart)
{
    RVItem item;
    item.StyleNo = kind;
    item.ParaNo = paraNo;
    item.ParaStart = paraStart;
    return item;
}

// Breaks, page breaks, list markers and tables start a paragraph even when paraNo is -1; the
// negative number then only picks the paragraph style of the last item.
void RVDocument::AddBreak(int paraNo, RVBreakInfo info)
{
    RVItem item = NonText(rvsBreak, ParaForAppend(paraNo), true);
    item.Break = info;
    AddItem(std::move(item));
}

void RVDocument::AddPageBreak(int paraNo) { AddItem(NonText(rvsPageBreak, ParaForAppend(paraNo), true)); }

void RVDocument::AddTab(int styleNo, int paraNo)
{
    RVItem item = NonText(rvsTab, ParaForAppend(paraNo), paraNo >= 0);
    // A tab is drawn in the text style it was typed in.
    item.ExtraInt[0] = styleNo;
    AddItem(std::move(item));
}

void RVDocument::AddPicture(const QString &name, RVPicture picture, int paraNo, int vAlign)
{
    RVItem item = NonText(rvsPicture, ParaForAppend(paraNo), paraNo >= 0);
    item.Text = name;
    item.Picture = std::move(picture);
    item.VAlign = vAlign;
    AddItem(std::move(item));
}

void RVDocument::AddHotPicture(const QString &name, RVPicture picture, int paraNo, int vAlign)
{
    AddPicture(name, std::move(picture), paraNo, vAlign);
    // AddPicture has just appended the item, so the last one is the picture whose kind is changed.
    m_items.back().StyleNo = rvsHotPicture;
}

void RVDocument::AddControl(const QString &name, std::unique_ptr<RVControl> control, int paraNo, int vAlign)
{
    if (!control)
        throw Exception(QStringLiteral("No control to add."));
    RVItem item = NonText(rvsControl, ParaForAppend(paraNo), paraNo >= 0);
    item.Text = name;
    item.Control = std::move(control);
    item.VAlign = vAlign;
    AddItem(std::move(item));
}

void RVDocument::AddListMarker(int listNo, int level, int startFrom, int paraNo, bool useStartFrom)
{
    RVItem item = NonText(rvsListMarker, ParaForAppend(paraNo), true);
    item.Marker = RVListMarkerInfo{listNo, level, startFrom, useStartFrom};
    AddItem(std::move(item));
}

RVTable &RVDocument::AddTable(std::unique_ptr<RVTable> table, int paraNo)
{
    if (!table)
        throw Exception(QStringLiteral("No table to add."));
    RVItem item = NonText(rvsTable, ParaForAppend(paraNo), true);
    item.Table = std::move(table);
    AddItem(std::move(item));
    // The table was moved into the item and the item into the list, so it is reached through the
    // last item rather than through the parameter.
    return *m_items.back().Table;
}

RVDocument RVDocument::CopyRange(int startItem, int startOffs, int endItem, int endOffs) const
{
    // The result shares this sheet, so the copied style numbers stay valid without mapping.
    RVDocument out(m_style);
    out.Layout = Layout;
    if (m_items.empty())
        return out;
    // Accepts a selection made backwards by exchanging both ends together, item and offset.
    if (startItem > endItem || (startItem == endItem && startOffs > endOffs)) {
        std::swap(startItem, endItem);
        std::swap(startOffs, endOffs);
    }
    const RVItem &first = GetItem(startItem);
    const RVItem &last = GetItem(endItem);
    if (startOffs < 0 || startOffs > first.Length() || endOffs < 0 || endOffs > last.Length())
        throw Exception(QStringLiteral("The selection lies outside its items."));
    for (int i = startItem; i <= endItem; ++i) {
        const RVItem &src = m_items[size_t(i)];
        const int from = i == startItem ? startOffs : 0;
        const int to = i == endItem ? endOffs : src.Length();
        // Drops pieces with nothing selected, such as a start at the end of its item or an end at
        // offset 0, but keeps an empty text item after the start, since it stands for a blank
        // line. From "Hello", "" and "World", the range (0,3) to (2,2) gives "lo", "" and "Wo".
        if (from >= to && !(src.IsText() && src.Text.isEmpty() && i != startItem))
            continue;
        RVItem item = src;
        if (item.IsText())
            item.Text = src.Text.mid(from, to - from);
        // The first piece kept may come from the middle of a paragraph, yet a document has to
        // begin with a paragraph start.
        if (out.m_items.empty()) {
            item.ParaStart = true;
            item.LineBreak = false;
        }
        out.m_items.push_back(std::move(item));
    }
    return out;
}

namespace {
// Maps the styles of one sheet into another: equal styles are reused, others appended.
struct StyleMap {
    std::vector<int> text, para, list;
    // Entry i of each vector is the target number of source style i. If the source has text styles
    // A, B, C and the target has B, A, the vector becomes 1, 0, 2, with C appended to the target.
    StyleMap(const RVStyle &from, RVStyle &to)
    {
        for (const auto &s : from.TextStyles)
            text.push_back(to.FindOrAddTextStyle(s));
        for (const auto &s : from.ParaStyles)
            para.push_back(to.FindOrAddParaStyle(s));
        for (const auto &s : from.ListStyles)
            list.push_back(to.FindOrAddListStyle(s));
    }
    // A number outside the source sheet falls back to style 0, unlike RVStyleRenumbering::Map,
    // which returns it unchanged.
    static int Map(const std::vector<int> &m, int n) { return n >= 0 && n < int(m.size()) ? m[size_t(n)] : 0; }
    // Each item must pass through here exactly once, because a mapped number looks like any other
    // and a second pass would map it again. Tabs keep their text style in ExtraInt[0] and list
    // markers their list style in Marker, so those are mapped separately.
    void Apply(std::vector<RVItem> &items) const
    {
        for (auto &item : items) {
            if (item.StyleNo >= 0)
                item.StyleNo = Map(text, item.StyleNo);
            if (item.StyleNo == rvsTab && item.ExtraInt.contains(0))
                item.ExtraInt[0] = Map(text, item.ExtraInt[0]);
            if (item.StyleNo == rvsListMarker)
                item.Marker.ListNo = Map(list, item.Marker.ListNo);
            item.ParaNo = Map(para, item.ParaNo);
            if (item.Table)
                for (int r = 0; r < item.Table->RowCount(); ++r)
                    for (int c = 0; c < item.Table->ColCount(); ++c)
                        if (RVTableCell *cell = item.Table->Cell(r, c))
                            Apply(cell->Doc.Items());
        }
    }
};
} // namespace

void RVDocument::AppendDocument(const RVDocument &other, bool styleSheetsDiffer)
{
    // Copies the items first, which also keeps the source range valid if a document is appended to
    // itself.
    AppendItems(std::vector<RVItem>(other.m_items), other.m_style, styleSheetsDiffer);
}

void RVDocument::AppendDocument(RVDocument &&other, bool styleSheetsDiffer)
{
    std::vector<RVItem> items = std::move(other.m_items);
    other.m_items.clear();
    AppendItems(std::move(items), other.m_style, styleSheetsDiffer);
}

void RVDocument::AppendItems(std::vector<RVItem> &&items, const std::shared_ptr<RVStyle> &sheet, bool styleSheetsDiffer)
{
    // Skipped when both documents point at the same sheet, where the numbers already agree. When
    // the caller passes false, the numbers are taken as they are, without a check against this
    // sheet.
    if (styleSheetsDiffer && sheet != m_style)
        StyleMap(*sheet, *m_style).Apply(items);
    // Tables arrive tied to the other document's sheet and must be moved to this one, where their
    // mapped cell numbers belong.
    for (auto &item : items)
        AdoptTable(item);
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    if (!m_items.empty())
        m_items.front().ParaStart = true;
}

// Negative StyleNo values mark item kinds and are left alone, while a negative paragraph, tab
// style or list number becomes 0. Cells are checked against the outer sheet, which they share.
static void ClampItems(std::vector<RVItem> &items, const RVStyle &style)
{
    const int texts = style.TextStyles.Count(), paras = style.ParaStyles.Count(), lists = style.ListStyles.Count();
    for (auto &item : items) {
        if (item.StyleNo >= texts)
            item.StyleNo = 0;
        if (item.ParaNo < 0 || item.ParaNo >= paras)
            item.ParaNo = 0;
        if (item.StyleNo == rvsTab && item.ExtraInt.contains(0) && (item.ExtraInt[0] < 0 || item.ExtraInt[0] >= texts))
            item.ExtraInt[0] = 0;
        if (item.StyleNo == rvsListMarker && (item.Marker.ListNo < 0 || item.Marker.ListNo >= lists))
            item.Marker.ListNo = 0;
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ClampItems(cell->Doc.Items(), style);
    }
}

void RVDocument::ClampStyles() { ClampItems(m_items, *m_style); }

// Once a deleted entry is seen, a later surviving one must have moved down. So 0, 1, -1, -1 keeps
// its numbers, but 0, -1, 1 does not, because old style 2 became 1.
bool RVStyleRenumbering::KeepsNumbers() const
{
    for (const auto *m : {&Text, &Para, &List}) {
        bool gone = false;
        for (size_t i = 0; i < m->size(); ++i) {
            if ((*m)[i] < 0)
                gone = true;
            else if (gone || (*m)[i] != int(i))
                return false;
        }
    }
    return true;
}

// Only sets flags and clears none, so the marks of several item lists can be gathered in the same
// vectors. Numbers beyond a vector's length are ignored.
void RVDocument::MarkUsedStyles(const std::vector<RVItem> &items, std::vector<bool> &text, std::vector<bool> &para,
                                std::vector<bool> &list)
{
    auto mark = [](std::vector<bool> &v, int n) { if (n >= 0 && n < int(v.size())) v[size_t(n)] = true; };
    for (const auto &item : items) {
        if (item.StyleNo >= 0)
            mark(text, item.StyleNo);
        if (item.StyleNo == rvsTab && item.ExtraInt.contains(0))
            mark(text, item.ExtraInt[0]);
        if (item.StyleNo == rvsListMarker)
            mark(list, item.Marker.ListNo);
        mark(para, item.ParaNo);
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        MarkUsedStyles(cell->Doc.Items(), text, para, list);
    }
}

namespace {
// Survivors are numbered in their old order and the rest get -1. Marks of yes, no, no, yes, no,
// yes give 0, -1, -1, 1, -1, 2. Entry 0 is forced on because style 0 is the fallback for numbers
// out of range.
std::vector<int> Renumbering(std::vector<bool> used)
{
    if (!used.empty())
        used[0] = true;
    std::vector<int> map(used.size(), -1);
    int next = 0;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            map[i] = next++;
    return map;
}

template <typename C>
void Compact(C &c, const std::vector<int> &map)
{
    // Runs from the end so that a deletion does not shift the entries still to be visited, whose
    // indices must match the map. Styles beyond the map's length stay.
    for (int i = c.Count() - 1; i >= 0; --i)
        if (i < int(map.size()) && map[size_t(i)] < 0)
            c.Delete(i);
}
} // namespace

RVStyleRenumbering RVDocument::UnusedStylesRenumbering(std::vector<bool> text, std::vector<bool> para,
                                                       std::vector<bool> list, bool textStyles, bool paraStyles,
                                                       bool listStyles)
{
    // A kind that is not to be cleaned is marked as fully used, which makes its map the identity,
    // so nothing of that kind is deleted or renumbered.
    auto keepAll = [](std::vector<bool> &v) { std::fill(v.begin(), v.end(), true); };
    if (!textStyles)
        keepAll(text);
    if (!paraStyles)
        keepAll(para);
    if (!listStyles)
        keepAll(list);
    return RVStyleRenumbering{Renumbering(text), Renumbering(para), Renumbering(list)};
}

// Links to a following style hold old numbers and do not count as use; a link to a deleted style
// becomes -1. The map must be applied to a sheet only once, together with the items that use it.
void RVDocument::ApplyRenumbering(RVStyle &st, const RVStyleRenumbering &r)
{
    for (auto &s : st.TextStyles)
        if (s.NextStyleNo >= 0)
            s.NextStyleNo = RVStyleRenumbering::Map(r.Text, s.NextStyleNo);
    for (auto &s : st.ParaStyles)
        if (s.NextParaNo >= 0)
            s.NextParaNo = RVStyleRenumbering::Map(r.Para, s.NextParaNo);
    Compact(st.TextStyles, r.Text);
    Compact(st.ParaStyles, r.Para);
    Compact(st.ListStyles, r.List);
}

void RVDocument::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles, bool keepStandard)
{
    // Must come before the reference below is taken, because detaching replaces the sheet that
    // m_style points to. With the flag clear, the shared sheet itself is edited.
    if (m_styleCopyOnWrite)
        DetachStyle();
    RVStyle &st = *m_style;
    std::vector<bool> text(size_t(st.TextStyles.Count())), para(size_t(st.ParaStyles.Count())), list(size_t(st.ListStyles.Count()));
    MarkUsedStyles(m_items, text, para, list);
    // Standard styles are added to the marks before the map is built, so they get new numbers like
    // any style in use.
    if (keepStandard) {
        auto keep = [](const auto &collection, std::vector<bool> &used) {
            for (int i = 0; i < collection.Count(); ++i)
                if (collection[i].Standard)
                    used[size_t(i)] = true;
        };
        keep(st.TextStyles, text);
        keep(st.ParaStyles, para);
        keep(st.ListStyles, list);
    }
    const RVStyleRenumbering r = UnusedStylesRenumbering(text, para, list, textStyles, paraStyles, listStyles);
    auto map = [](const std::vector<int> &m, int n) { return RVStyleRenumbering::Map(m, n); };
    // Held in a std::function so that the lambda can call itself for the documents in table cells.
    // The marks came from the same walk, so a number within the sheet does not map to -1 here.
    std::function<void(std::vector<RVItem> &)> apply = [&](std::vector<RVItem> &items) {
        for (auto &item : items) {
            if (item.StyleNo >= 0)
                item.StyleNo = map(r.Text, item.StyleNo);
            if (item.StyleNo == rvsTab && item.ExtraInt.contains(0))
                item.ExtraInt[0] = map(r.Text, item.ExtraInt[0]);
            if (item.StyleNo == rvsListMarker)
                item.Marker.ListNo = map(r.List, item.Marker.ListNo);
            item.ParaNo = map(r.Para, item.ParaNo);
            if (item.Table)
                for (int row = 0; row < item.Table->RowCount(); ++row)
                    for (int c = 0; c < item.Table->ColCount(); ++c)
                        if (RVTableCell *cell = item.Table->Cell(row, c))
                            apply(cell->Doc.Items());
        }
    };
    apply(m_items);
    ApplyRenumbering(st, r);
}

// Sheets and handlers are not compared, so two documents with equal items and layout are equal
// even if their style numbers refer to different sheets.
bool RVDocument::operator==(const RVDocument &o) const
{
    return Layout == o.Layout && m_items == o.m_items;
}

} // namespace qv
