/*
 * Applies text styles, paragraph styles, lists and tables to the selection of a RichViewEdit, and
 * wraps these operations in a set of named actions for menus and buttons. Formatting never edits a
 * shared style in place: a copy is changed, the style table finds or adds a match, and the text
 * gets that style's number. A triggered action asks for its target editor at that moment, and most
 * changes then pass through Run, which checks for read-only and reports the execution. UpdateState
 * carries state the other way, from the caret to enabled and checked flags, and its StateUpdated
 * signal brings bound controls into line. It looks actions up by name, so they must be registered
 * before it first runs.
 */
#include "platform/richtext/RVFormatActions.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVFormatShared.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <set>
#include <utility>

namespace qv {

// ---------------- text styles ----------------

void ConvertSelectionTextStyles(RichViewEdit &editor, const std::function<void(RVTextStyle &)> &change)
{
    // The editor's own conversion handler stays the one in force; this change runs as a
    // conversion of its own so that the editor applies it as one step.
    auto previous = editor.OnStyleConversion;
    // The handler holds references to the arguments of this call, so it must not stay installed
    // after the function returns. For a style number that is not in the table it leaves newStyleNo
    // as it was passed in.
    editor.OnStyleConversion = [&editor, &change](RVEditorBase &, int styleNo, int &newStyleNo, int) {
        RVStyle &style = editor.Style();
        if (!style.TextStyles.IsValid(styleNo))
            return;
        // A copy, because other text may use the same style number and must keep its look. The
        // changed copy is looked up or added, and only the number travels back to the editor.
        RVTextStyle ts = style.TextStyles[styleNo];
        change(ts);
        newStyleNo = style.FindOrAddTextStyle(ts);
    };
    // The destructor puts the earlier handler back even when the conversion throws. Without it the
    // editor would keep a handler whose references are dead.
    struct Restore {
        RichViewEdit &e;
        decltype(previous) &p;
        ~Restore() { e.OnStyleConversion = std::move(p); }
    } restore{editor, previous};
    editor.ApplyStyleConversion(0);
}

// Sets or clears just the given bits, style by style, so other attributes in a mixed selection
// survive. With Style 5 and flags 1, switching off gives 4 and switching on leaves 5.
void SetFontStyleOfSelection(RichViewEdit &editor, int flags, bool on)
{
    ConvertSelectionTextStyles(editor, [flags, on](RVTextStyle &ts) {
        ts.Style = on ? (ts.Style | flags) : (ts.Style & ~flags);
    });
}

void SetColorOfSelection(RichViewEdit &editor, int color, bool back)
{
    ConvertSelectionTextStyles(editor, [color, back](RVTextStyle &ts) { (back ? ts.BackColor : ts.Color) = color; });
}

// A null pointer means that this attribute stays as it is in each style, so a selection with
// several fonts can get one size and keep its fonts.
void SetFontOfSelection(RichViewEdit &editor, const QString *fontName, const int *size)
{
    const QString name = fontName ? *fontName : QString();
    const int points = size ? *size : 0;
    ConvertSelectionTextStyles(editor, [&](RVTextStyle &ts) {
        if (fontName)
            ts.FontName = name;
        if (size)
            ts.Size = points;
    });
}

// Returns the distinct style numbers in the order they are met. The result is never empty: without
// a selection, or when the selection holds no styled text, it is the editor's current text style.
std::vector<int> SelectionTextStyles(RichViewEdit &editor)
{
    std::vector<int> out;
    const QTextCursor sel = editor.textCursor();
    if (!sel.hasSelection()) {
        out.push_back(editor.CurTextStyleNo());
        return out;
    }
    // Embedded objects, list markers among them, and formats without a style number do not count
    // as text and are passed over.
    auto note = [&](const QTextCharFormat &f) {
        if (f.objectType() == kRVObjectType || !f.hasProperty(rvfpStyleNo))
            return;
        const int s = f.intProperty(rvfpStyleNo);
        if (std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
    };
    QTextDocument *doc = editor.document();
    for (const auto &[a, b] : editor.SelectionRanges())
        for (QTextBlock block = doc->findBlock(a); block.isValid() && block.position() <= b; block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                // Both ranges are half open, so touching is not overlapping. For a selection from
                // 5 to 9, a fragment at 9 with length 3 gives 9 < 9 and is left out, while one at
                // 8 gives 8 < 9 and counts.
                if (qMax(a, frag.position()) < qMin(b, frag.position() + frag.length()))
                    note(frag.charFormat());
            }
            // An empty paragraph has length 1, its separator, and no fragments to visit. Its style
            // is therefore read from the block's own character format.
            if (block.length() <= 1 && block.position() >= a && block.position() <= b)
                note(block.charFormat());
        }
    if (out.empty())
        out.push_back(editor.CurTextStyleNo());
    return out;
}

// ---------------- paragraphs ----------------

namespace {
// Calls fn for each paragraph of the selection that carries a paragraph style (Qt's own
// blocks around tables carry none).
void ForSelectedBlocks(RichViewEdit &editor, const std::function<void(const QTextBlock &)> &fn)
{
    QTextDocument *doc = editor.document();
    for (const auto &[a, b] : editor.SelectionRanges()) {
        // Both ends are inclusive: the paragraph holding b is visited even when b is its very
        // first position. The callback may change formats, but one that inserts or removes text
        // should collect positions first and edit afterwards, as the list functions below do.
        const QTextBlock last = doc->findBlock(b);
        for (QTextBlock block = doc->findBlock(a); block.isValid(); block = block.next()) {
            if (block.blockFormat().hasProperty(rvfpParaNo))
                fn(block);
            // Tested after the call, so that the last paragraph is handled too and a range within
            // one paragraph still visits it once.
            if (block == last)
                break;
        }
    }
}

void SetBlockParaStyle(QTextCursor &c, const QTextBlock &block, const RVStyle &st, int paraNo)
{
    // setBlockFormat replaces the whole block format. The paragraph number and the page break
    // policy must therefore be put into the new one, or the paragraph would lose its style link
    // and its page break. The caller has to pass a valid paraNo.
    QTextBlockFormat f = ParaStyleBlockFormat(st.ParaStyles[paraNo]);
    f.setProperty(rvfpParaNo, paraNo);
    f.setPageBreakPolicy(block.blockFormat().pageBreakPolicy());
    c.setPosition(block.position());
    c.setBlockFormat(f);
}
} // namespace

void ChangeParaStylesOfSelection(RichViewEdit &editor, const std::function<void(RVParaStyle &)> &change)
{
    if (editor.isReadOnly())
        return;
    RVStyle &st = editor.Style();
    QTextCursor c(editor.document());
    // One edit block around all paragraphs makes the change a single undo step.
    c.beginEditBlock();
    ForSelectedBlocks(editor, [&](const QTextBlock &block) {
        const int p = block.blockFormat().intProperty(rvfpParaNo);
        // Works on a copy. A paragraph whose number is not in the table starts from a default
        // style, so the change still has something to act on.
        RVParaStyle ps = st.ParaStyles.IsValid(p) ? st.ParaStyles[p] : RVParaStyle();
        // Paragraphs whose style carries the protect option are left alone, while the others in
        // the same selection still change.
        if (ps.Options & rvpaoStyleProtect)
            return;
        change(ps);
        const int paraNo = st.FindOrAddParaStyle(ps);
        // When the change leads back to the same style number the block is not touched, so a
        // command without effect writes no format.
        if (paraNo != p)
            SetBlockParaStyle(c, block, st, paraNo);
    });
    c.endEditBlock();
}

void SetAlignmentOfSelection(RichViewEdit &editor, int alignment)
{
    ChangeParaStylesOfSelection(editor, [alignment](RVParaStyle &ps) { ps.Alignment = alignment; });
}

// The indent is kept between 0 and 2000. An indent of 10 with delta -24 becomes 0 rather than -14,
// and 1990 with delta 24 stops at 2000. Each paragraph is clamped by itself, so different indents
// can meet at a limit.
void IndentSelection(RichViewEdit &editor, int delta)
{
    ChangeParaStylesOfSelection(editor, [delta](RVParaStyle &ps) { ps.LeftIndent = qBound(0, ps.LeftIndent + delta, 2000); });
}

// ---------------- lists ----------------

namespace rvformat {

// A marker counts only as the first fragment of its paragraph: an object character whose format
// leads, through the item id, to a stored item of the marker kind. In all other cases the result
// is null and *format is not written.
const RVItem *MarkerOf(RichViewEdit &editor, const QTextBlock &block, QTextCharFormat *format)
{
    QTextBlock::iterator it = block.begin();
    if (it.atEnd())
        return nullptr;
    const QTextCharFormat f = it.fragment().charFormat();
    if (f.objectType() != kRVObjectType)
        return nullptr;
    const RVItem *item = editor.Mapping().StoredItem(f.intProperty(rvfpItemId));
    if (!item || item->StyleNo != rvsListMarker)
        return nullptr;
    if (format)
        *format = f;
    return item;
}

// Builds a list style with a single level. Types other than bullet and text get the numbering
// pattern "%s.", and a non-empty marker replaces whichever default was chosen.
RVListStyle StandardList(int listType, const QString &marker)
{
    RVListStyle list;
    RVListLevel level;
    level.ListType = listType;
    switch (listType) {
    case rvlstBullet:
        list.StyleName = QStringLiteral("Bullets");
        break;
    case rvlstText:
        list.StyleName = QStringLiteral("Dashes");
        level.FormatString = QStringLiteral("\u2013");
        break;
    default:
        list.StyleName = QStringLiteral("Numbering");
        level.FormatString = QStringLiteral("%s.");
        break;
    }
    if (!marker.isEmpty())
        level.FormatString = marker;
    list.Levels.push_back(level);
    return list;
}

// Compares type and format string of the first level; names and deeper levels play no part. Asking
// for decimal numbering with an empty marker looks for "%s.", so a style with "%s)" is passed over
// and a new one may be added. ListStyleOfKind is the looser search.
int ListStyleOfMarker(RVStyle &style, int listType, const QString &marker)
{
    const RVListStyle wanted = StandardList(listType, marker);
    for (int i = 0; i < style.ListStyles.Count(); ++i) {
        const RVListStyle &l = style.ListStyles[i];
        if (!l.Levels.empty() && l.Levels[0].ListType == listType && l.Levels[0].FormatString == wanted.Levels[0].FormatString)
            return i;
    }
    return style.FindOrAddListStyle(wanted);
}

} // namespace rvformat

using rvformat::MarkerOf;
using rvformat::StandardList;

// Takes the first list style whose top level has this type, whatever its format string, so
// numbering as "%s)" that the document already defines is reused. A standard one is added only
// when there is no such style.
int ListStyleOfKind(RVStyle &style, int listType)
{
    for (int i = 0; i < style.ListStyles.Count(); ++i) {
        const RVListStyle &l = style.ListStyles[i];
        if (!l.Levels.empty() && l.Levels[0].ListType == listType)
            return i;
    }
    return style.FindOrAddListStyle(StandardList(listType));
}

// Returns -1 when the caret's paragraph has no marker. Callers test for this or pass the number
// through IsValid.
int CaretListStyle(RichViewEdit &editor)
{
    const RVItem *m = MarkerOf(editor, editor.textCursor().block());
    return m ? m->Marker.ListNo : -1;
}

void ApplyListToSelection(RichViewEdit &editor, int listNo) { rvformat::ApplyList(editor, listNo, -1); }

// Gives each selected paragraph a marker of list listNo. A startFrom of 0 or more sets the first
// marker's number; a negative one leaves it to the scan below to decide whether the list continues
// or starts again. Markers are then written from the bottom up in one edit block.
void rvformat::ApplyList(RichViewEdit &editor, int listNo, int startFrom)
{
    if (editor.isReadOnly() || !editor.Style().ListStyles.IsValid(listNo))
        return;
    RVTextMapping &map = editor.Mapping();
    QTextDocument *doc = editor.document();
    // A list that starts again below an earlier one of the same style counts from 1.
    bool earlier = false;
    const int selStart = editor.textCursor().selectionStart();
    const QTextBlock first = doc->findBlock(selStart);
    bool joinsPrevious = false;
    for (QTextBlock b = doc->begin(); b.isValid() && b != first; b = b.next())
        if (const RVItem *m = MarkerOf(editor, b)) {
            earlier = earlier || m->Marker.ListNo == listNo;
            // Overwritten at each marker, so in the end it tells whether the paragraph directly
            // before the selection belongs to the same list. In that case the numbering simply
            // runs on.
            joinsPrevious = m->Marker.ListNo == listNo && b.next() == first;
        } else if (b.blockFormat().hasProperty(rvfpParaNo)) {
            joinsPrevious = false;
        }
    QTextCursor c(doc);
    c.beginEditBlock();
    // Positions are gathered before the first edit, since inserting markers while walking the
    // blocks would change the document under the walk.
    std::vector<int> starts;
    ForSelectedBlocks(editor, [&](const QTextBlock &block) { starts.push_back(block.position()); });
    // From the end: positions before stay valid.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const QTextBlock block = doc->findBlock(*it);
        const bool isFirst = *it == starts.front();
        RVItem marker;
        marker.StyleNo = rvsListMarker;
        marker.ParaNo = qMax(0, block.blockFormat().intProperty(rvfpParaNo));
        marker.Marker.ListNo = listNo;
        // Only the first paragraph carries a start value; the ones after it count on from there.
        if (isFirst && startFrom >= 0) {
            marker.Marker.UseStartFrom = true;
            marker.Marker.StartFrom = startFrom;
        } else if (isFirst && earlier && !joinsPrevious) {
            // Example: paragraphs 1 and 2 use this list, 3 is plain and 4 is selected. Then
            // earlier is true and joinsPrevious false, so 4 starts at 1. Had 3 been selected, it
            // would join 2 and get no start value.
            marker.Marker.UseStartFrom = true;
            marker.Marker.StartFrom = 1;
        }
        QTextCharFormat old;
        if (const RVItem *m = MarkerOf(editor, block, &old)) {
            // A paragraph already in this list keeps its marker, and with it any start value of
            // its own. The exception is a first paragraph that now needs a start value, whose
            // marker has to be written anew.
            if (m->Marker.ListNo == listNo && !(isFirst && marker.Marker.UseStartFrom))
                continue;
            // Read before the old marker is removed, so that changing the list kind keeps the
            // nesting level.
            marker.Marker.Level = m->Marker.Level;
            c.setPosition(block.position());
            // A marker takes exactly one character, the object replacement character at the start
            // of the paragraph.
            c.setPosition(block.position() + 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        // The character in the text holds just the id, so the item is stored under a new id before
        // the character that refers to it is inserted.
        const int id = map.NewItemId();
        map.EnsureStored(id) = marker;
        QTextCharFormat f;
        f.setObjectType(kRVObjectType);
        f.setProperty(rvfpItemId, id);
        f.setProperty(rvfpMarkerText, QString());
        c.setPosition(block.position());
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }
    c.endEditBlock();
    // The numbers follow (joined to the same step).
    editor.Format();
}

void RemoveListFromSelection(RichViewEdit &editor)
{
    if (editor.isReadOnly())
        return;
    QTextDocument *doc = editor.document();
    std::vector<int> starts;
    ForSelectedBlocks(editor, [&](const QTextBlock &block) {
        if (MarkerOf(editor, block))
            starts.push_back(block.position());
    });
    // Leaves before an edit block is opened, so a selection without markers causes neither an edit
    // nor a new layout.
    if (starts.empty())
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    // Runs backwards because each removal moves the text after it by one. With markers at 10 and
    // 20, removing 20 first leaves 10 valid; the other way round the second marker would have
    // moved to 19.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    editor.Format();
}

// ---------------- tables ----------------

bool FindCaretTable(RichViewEdit &editor, RVCaretTable &out)
{
    // Follows the chain of cell editors down to the innermost one. With a table nested in a cell,
    // parent ends as the editor of the outer cell and cell as that of the inner one, so commands
    // act on the nested table. When false is returned, out has not been written.
    RVEditorBase *scope = &editor;
    RVEditorBase *parent = nullptr, *cell = nullptr;
    // The bound ends the walk even if the chain of editors should never end.
    for (int depth = 0; depth < 64; ++depth) {
        RVEditorBase *inner = scope->InplaceEditor();
        if (!inner)
            break;
        parent = scope;
        cell = inner;
        scope = inner;
    }
    if (!parent || !cell)
        return false;
    QTextTable *table = cell->Scope().Table;
    // The index in this vector is the item number within the parent's scope, which the table
    // commands take together with that scope.
    const std::vector<RVMappedItem> where = editor.Mapping().Positions(parent->Scope());
    int itemNo = -1;
    for (size_t i = 0; i < where.size(); ++i)
        if (where[i].Table == table)
            itemNo = int(i);
    if (itemNo < 0)
        return false;
    out.Scope = parent;
    out.ItemNo = itemNo;
    out.Table = table;
    const QTextCursor c = editor.textCursor();
    int r0 = -1, nr = 0, c0 = -1, nc = 0;
    // A cell selection counts only if it lies in this very table. One in an enclosing table would
    // give rows and columns that do not fit here.
    if (c.hasComplexSelection() && c.currentTable() == table)
        c.selectedTableCells(&r0, &nr, &c0, &nc);
    if (r0 >= 0 && nr > 0 && nc > 0) {
        out.Row = r0;
        out.Rows = nr;
        out.Col = c0;
        out.Cols = nc;
    } else {
        // Without a cell selection the block is the caret's cell with its spans. A cell merged
        // over two rows gives Rows 2, so inserting a row below it lands under the whole cell.
        const QTextTableCell qc = table->cellAt(cell->Scope().Row, cell->Scope().Col);
        out.Row = qc.row();
        out.Col = qc.column();
        out.Rows = qc.rowSpan();
        out.Cols = qc.columnSpan();
    }
    return true;
}

namespace {
// Descends into child frames that are tables as well as those that are not, so nested tables are
// found too.
void CollectTables(QTextFrame *frame, std::set<QTextTable *> &out)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child))
            out.insert(t);
        CollectTables(child, out);
    }
}
} // namespace

bool InsertTableAtCaret(RichViewEdit &editor, int rows, int cols)
{
    if (editor.isReadOnly() || rows < 1 || cols < 1)
        return false;
    // InsertTable does not hand back the Qt table it creates. The new one is found as the table
    // that is there afterwards and was not there before.
    std::set<QTextTable *> before;
    CollectTables(editor.document()->rootFrame(), before);
    auto table = std::make_unique<RVTable>(rows, cols, editor.StylePtr());
    // As wide as the page, the columns sharing it equally: empty columns stay wide enough
    // to click into.
    table->BestWidth = -100;
    // A negative width is a percentage, as with the -100 above. Three columns give -33 each. With
    // 200 columns the integer division gives 0, and qMax turns that into 1 so that the value stays
    // a percentage.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (RVTableCell *cell = table->Cell(r, c))
                cell->BestWidth = -qMax(1, 100 / cols);
    if (!editor.InsertTable(std::move(table)))
        return false;
    std::set<QTextTable *> after;
    CollectTables(editor.document()->rootFrame(), after);
    for (QTextTable *t : after)
        if (!before.count(t)) {
            // Equal column constraints in the Qt format, joined to the insert step.
            QTextTableFormat f = t->format();
            QList<QTextLength> widths;
            for (int c = 0; c < cols; ++c)
                widths << QTextLength(QTextLength::PercentageLength, 100.0 / cols);
            f.setColumnWidthConstraints(widths);
            // Joining the previous edit block lets one undo remove the table together with its
            // column widths.
            QTextCursor j(editor.document());
            j.joinPreviousEditBlock();
            t->setFormat(f);
            j.endEditBlock();
            editor.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
            break;
        }
    return true;
}

// ---------------- the action set ----------------

RVActionSet::RVActionSet(RVAControlPanel &panel, QObject *parent)
    : RVActionSet(
          [&panel]() -> RichViewEdit * {
              // Runs at each request for a target, not once at construction, so the panel must
              // live as long as the actions can be used. Without a default control, the search
              // climbs from the focused widget to the nearest editor around it.
              if (RichViewEdit *d = panel.DefaultControl())
                  return d;
              for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
                  if (auto *ed = qobject_cast<RichViewEdit *>(w))
                      return ed;
              return nullptr;
          },
          parent)
{
}

// Registers the actions and ends with a first UpdateState. That call fetches actions by name
// without testing for null, so a name changed here must be changed there as well.
RVActionSet::RVActionSet(std::function<RichViewEdit *()> target, QObject *parent)
    : QObject(parent), m_target(std::move(target))
{
    setObjectName(QStringLiteral("RVActionSet"));
    auto toggle = [this](int flag) { return [this, flag](RichViewEdit &) { ToggleStyle(flag); }; };
    Add("rvActionFontBold1", QStringLiteral("&Bold"), toggle(fsBold), true, QKeySequence(Qt::CTRL | Qt::Key_B));
    Add("rvActionFontItalic1", QStringLiteral("&Italic"), toggle(fsItalic), true, QKeySequence(Qt::CTRL | Qt::Key_I));
    Add("rvActionFontUnderline1", QStringLiteral("&Underline"), toggle(fsUnderline), true,
        QKeySequence(Qt::CTRL | Qt::Key_U));
    Add("rvActionFontStrikeOut1", QStringLiteral("S&trikeout"), toggle(fsStrikeOut), true);
    Add("rvActionFontEx1", QStringLiteral("&Font..."), [this](RichViewEdit &) { FontDialog(); });
    Add("rvActionFontColor1", QStringLiteral("Text &Color..."), [this](RichViewEdit &) { ChooseTextColor(false); });
    Add("rvActionFontBackColor1", QStringLiteral("Text &Background Color..."),
        [this](RichViewEdit &) { ChooseTextColor(true); });
    // The picker opens with the caret paragraph's background, or white when there is none.
    // Cancelling leaves before Run, so nothing is changed or reported.
    Add("rvActionParaColor1", QStringLiteral("&Paragraph Background Color..."), [this](RichViewEdit &e) {
        const int p = e.CurParaStyleNo();
        int color = e.Style().ParaStyles.IsValid(p) ? e.Style().ParaStyles[p].BackgroundColor : kColorNone;
        if (!PickColor(e, color == kColorNone ? kColorWhite : color, color))
            return;
        Run([color](RichViewEdit &ed) { ChangeParaStylesOfSelection(ed, [color](RVParaStyle &ps) { ps.BackgroundColor = color; }); });
    });
    m_align = new QActionGroup(this);
    // Exclusive, so checking one alignment clears the others. UpdateState relies on this and only
    // ever checks the matching one.
    m_align->setExclusive(true);
    const struct {
        const char *name;
        const char *caption;
        int alignment;
        Qt::Key key;
    } aligns[] = {{"rvActionAlignLeft1", "Align &Left", rvaLeft, Qt::Key_L},
                  {"rvActionAlignCenter", "&Center", rvaCenter, Qt::Key_E},
                  {"rvActionAlignRight1", "Align &Right", rvaRight, Qt::Key_R},
                  {"rvActionAlignJustify1", "&Justify", rvaJustify, Qt::Key_J}};
    for (const auto &a : aligns) {
        const int alignment = a.alignment;
        QAction *act = Add(a.name, QLatin1String(a.caption), [this, alignment](RichViewEdit &) {
            Run([alignment](RichViewEdit &e) { SetAlignmentOfSelection(e, alignment); });
        }, true, QKeySequence(Qt::CTRL | a.key));
        // UpdateState compares this value with the caret paragraph's alignment to find the action
        // to check.
        act->setData(alignment);
        m_align->addAction(act);
    }
    Add("rvActionIndentDec1", QStringLiteral("&Decrease Indent"),
        [this](RichViewEdit &) { Run([](RichViewEdit &e) { IndentSelection(e, -24); }); });
    Add("rvActionIndentInc1", QStringLiteral("&Increase Indent"),
        [this](RichViewEdit &) { Run([](RichViewEdit &e) { IndentSelection(e, 24); }); });
    Add("rvActionParaNumbering1", QStringLiteral("&Numbering"), [this](RichViewEdit &) { ToggleList(rvlstDecimal); }, true);
    Add("rvActionParaBullets1", QStringLiteral("&Bullets"), [this](RichViewEdit &) { ToggleList(rvlstBullet); }, true);
    Add("rvActionParaList1", QStringLiteral("Bullets and &Numbering..."),
        [this](RichViewEdit &) { BulletsAndNumberingDialog(); });
    Add("rvActionInsertPageBreak1", QStringLiteral("&Page Break"),
        [this](RichViewEdit &) { Run([](RichViewEdit &e) { e.InsertPageBreak(); }); });
    Add("rvActionInsertHLine1", QStringLiteral("&Horizontal Line"), [this](RichViewEdit &) {
        RVBreakInfo info;
        // Without a ChooseLine callback the line is inserted with the default RVBreakInfo. With
        // one, a false result cancels.
        if (ChooseLine && !ChooseLine(info))
            return;
        Run([&info](RichViewEdit &e) { e.InsertBreak(info); });
    });
    Add("rvActionInsertSymbol1", QStringLiteral("&Symbol..."), [this](RichViewEdit &) { InsertSymbolDialog(); });
    Add("rvActionInsertTable1", QStringLiteral("&Insert Table..."), [this](RichViewEdit &e) {
        TRVInsertTableForm form(e.window());
        form.seRows->setValue(2);
        form.seColumns->setValue(2);
        if (ShowModal(form) != mrOk)
            return;
        const int rows = form.seRows->value(), cols = form.seColumns->value();
        Run([rows, cols](RichViewEdit &ed) { InsertTableAtCaret(ed, rows, cols); });
    });

    // Tables.
    auto table = [this](const std::function<void(RichViewEdit &, RVCaretTable &)> &fn) {
        // Captures fn by value, since the action calls it long after the argument given here is
        // gone.
        return [this, fn](RichViewEdit &) { TableCommand(fn); };
    };
    Add("rvActionTableInsertColLeft1", QStringLiteral("Insert Column &Left"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableInsertCols(t.ItemNo, t.Col); }));
    // The new column goes after the whole block: with Col 1 and Cols 2 the index is 3. Inserting
    // to the left uses Col itself, and the row commands follow the same pattern.
    Add("rvActionTableInsertColRight1", QStringLiteral("Insert Column &Right"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableInsertCols(t.ItemNo, t.Col + t.Cols); }));
    Add("rvActionTableInsertRowsAbove1", QStringLiteral("Insert Row &Above"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableInsertRows(t.ItemNo, t.Row); }));
    Add("rvActionTableInsertRowsBelow1", QStringLiteral("Insert Row &Below"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableInsertRows(t.ItemNo, t.Row + t.Rows); }));
    Add("rvActionTableDeleteRows1", QStringLiteral("Delete &Rows"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableDeleteRows(t.ItemNo, t.Row, t.Rows); }));
    Add("rvActionTableDeleteCols1", QStringLiteral("Delete &Columns"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableDeleteCols(t.ItemNo, t.Col, t.Cols); }));
    Add("rvActionTableDeleteTable1", QStringLiteral("Delete &Table"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableDeleteRows(t.ItemNo, 0, t.Table->rows()); }));
    // Runs the selection from the start of the first cell to the end of the last. Qt widens a
    // selection that spans cells to the rectangle between them.
    auto select = [](RichViewEdit &e, QTextTable *t, int r0, int c0, int r1, int c1) {
        QTextCursor c = t->cellAt(r0, c0).firstCursorPosition();
        c.setPosition(t->cellAt(r1, c1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        e.setTextCursor(c);
    };
    Add("rvActionTableSelectTable1", QStringLiteral("Select &Table"), table([select](RichViewEdit &e, RVCaretTable &t) {
        select(e, t.Table, 0, 0, t.Table->rows() - 1, t.Table->columns() - 1);
    }));
    Add("rvActionTableSelectCols1", QStringLiteral("Select &Columns"), table([select](RichViewEdit &e, RVCaretTable &t) {
        select(e, t.Table, 0, t.Col, t.Table->rows() - 1, t.Col + t.Cols - 1);
    }));
    Add("rvActionTableSelectRows1", QStringLiteral("Select &Rows"), table([select](RichViewEdit &e, RVCaretTable &t) {
        select(e, t.Table, t.Row, 0, t.Row + t.Rows - 1, t.Table->columns() - 1);
    }));
    Add("rvActionTableSelectCell1", QStringLiteral("Select C&ell"), table([](RichViewEdit &e, RVCaretTable &t) {
        const QTextTableCell cell = t.Table->cellAt(t.Row, t.Col);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        e.setTextCursor(c);
    }));
    const struct {
        const char *name;
        const char *caption;
        int valign;
    } valigns[] = {{"rvActionTableCellVAlignTop1", "Align to the &Top", 0},
                   {"rvActionTableCellVAlignMiddle1", "Align to the &Middle", 1},
                   {"rvActionTableCellVAlignBottom1", "Align to the &Bottom", 2},
                   {"rvActionTableCellVAlignDefault1", "&Default Vertical Alignment", 0}};
    for (const auto &v : valigns) {
        const int valign = v.valign;
        Add(v.name, QLatin1String(v.caption), [this, valign](RichViewEdit &) { SetCellsVAlign(valign); });
    }
    // With toggle set, the bits are switched and the other borders stay. Without it, the value
    // replaces the whole set, which is how "All" and "No Borders" work.
    const struct {
        const char *name;
        const char *caption;
        int borders;
        bool toggle;
    } borders[] = {{"rvActionTableCellLeftBorder1", "&Left Border", rvcbLeft, true},
                   {"rvActionTableCellTopBorder1", "&Top Border", rvcbTop, true},
                   {"rvActionTableCellRightBorder1", "&Right Border", rvcbRight, true},
                   {"rvActionTableCellBottomBorder1", "&Bottom Border", rvcbBottom, true},
                   {"rvActionTableCellAllBorders1", "&All Borders", rvcbAll, false},
                   {"rvActionTableCellNoBorders1", "&No Borders", 0, false}};
    for (const auto &b : borders) {
        const int bits = b.borders;
        const bool tog = b.toggle;
        Add(b.name, QLatin1String(b.caption), [this, bits, tog](RichViewEdit &) { SetCellsBorders(bits, tog); });
    }
    Add("rvActionTableSplitCells1", QStringLiteral("&Split Cells"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableSplitCell(t.ItemNo, t.Row, t.Col); }));
    Add("rvActionTableMergeCells1", QStringLiteral("&Merge Cells"),
        table([](RichViewEdit &, RVCaretTable &t) { t.Scope->TableMergeCells(t.ItemNo, t.Row, t.Col, t.Rows, t.Cols); }));
    // Does not go through Run, so it reports to OnExecuted itself.
    Add("rvActionTableProperties1", QStringLiteral("Table &Properties..."), [this](RichViewEdit &e) {
        if (OnTableProperties)
            OnTableProperties(e);
        else
            TablePropertiesDialog(e);
        if (OnExecuted)
            OnExecuted(e);
    });

    // Clipboard and history.
    Add("rvActionCut1", QStringLiteral("Cu&t"), [](RichViewEdit &e) { e.Cut(); }, false, QKeySequence(Qt::CTRL | Qt::Key_X));
    // Clipboard and history actions call the editor directly. Copy therefore also works in a
    // read-only editor, where Run would return, and OnExecuted is not called for them.
    Add("rvActionCopy1", QStringLiteral("&Copy"), [](RichViewEdit &e) { e.Copy(); }, false, QKeySequence(Qt::CTRL | Qt::Key_C));
    Add("rvActionPaste1", QStringLiteral("&Paste"), [](RichViewEdit &e) { e.Paste(); }, false,
        QKeySequence(Qt::CTRL | Qt::Key_V));
    Add("rvActionSelectAll1", QStringLiteral("Select &All"), [](RichViewEdit &e) { e.SelectAll(); }, false,
        QKeySequence(Qt::CTRL | Qt::Key_A));
    Add("rvActionUndo1", QStringLiteral("&Undo"), [](RichViewEdit &e) { e.Undo(); }, false, QKeySequence(Qt::CTRL | Qt::Key_Z));
    Add("rvActionRedo1", QStringLiteral("&Redo"), [](RichViewEdit &e) { e.Redo(); }, false, QKeySequence(Qt::CTRL | Qt::Key_Y));
    Add("rvActionPrintPreview1", QStringLiteral("Print Pre&view"), [this](RichViewEdit &e) {
        if (OnPrintPreview)
            OnPrintPreview(e);
    });

    // The target may depend on the focus, so each focus change needs a fresh look at it.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateState(); });
    UpdateState();
}

// Creates an action and registers it under its name, which serves as object name and as lookup
// key. The editor passed to run is looked up when the action is triggered, so one action serves
// whichever editor is the target at that time.
QAction *RVActionSet::Add(const char *name, const QString &caption, const std::function<void(RichViewEdit &)> &run,
                          bool checkable, const QKeySequence &key)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, a, run] {
        RichViewEdit *ed = Target();
        if (!ed) {
            UpdateState();
            return;
        }
        run(*ed);
        // The command may have opened a dialog or changed the target. The pointer is compared with
        // the present target before it is used, so an editor that is no longer current does not
        // get the focus.
        if (ed && ed == Target())
            ed->setFocus();
        // Qt has already flipped the check mark of a checkable action by now. This sets it again
        // from the format at the caret.
        UpdateState();
    });
    m_actions.insert(a->objectName(), a);
    m_names << a->objectName();
    return a;
}

// The gate for changing commands: nothing happens without a target or in a read-only editor, and
// OnExecuted follows the command. The target is looked up again here, because a dialog may have
// run since the action was triggered.
void RVActionSet::Run(const std::function<void(RichViewEdit &)> &run)
{
    RichViewEdit *ed = Target();
    if (!ed || ed->isReadOnly())
        return;
    run(*ed);
    if (OnExecuted)
        OnExecuted(*ed);
}

RichViewEdit *RVActionSet::Target() const
{
    RichViewEdit *ed = m_target ? m_target() : nullptr;
    // Only addresses are compared, so the check works for an editor whose destruction has already
    // begun.
    return ed && static_cast<QObject *>(ed) == m_dying ? nullptr : ed;
}

QAction *RVActionSet::Action(const QString &name) const { return m_actions.value(name); }

// Moves the signal connections from the former editor to the new one; null just drops them.
// UpdateState calls this each time, so the early return for an unchanged editor keeps connections
// from piling up.
void RVActionSet::Track(RichViewEdit *editor)
{
    if (m_tracked == editor && (editor || m_trackConnections.empty()))
        return;
    for (const auto &c : m_trackConnections)
        disconnect(c);
    m_trackConnections.clear();
    m_tracked = editor;
    if (!editor)
        return;
    auto update = [this] { UpdateState(); };
    m_trackConnections.push_back(connect(editor, &QTextEdit::cursorPositionChanged, this, update));
    m_trackConnections.push_back(connect(editor, &QTextEdit::selectionChanged, this, update));
    m_trackConnections.push_back(connect(editor, &QTextEdit::undoAvailable, this, update));
    m_trackConnections.push_back(connect(editor, &QTextEdit::redoAvailable, this, update));
    // Undo and redo change the format under a caret that need not move.
    m_trackConnections.push_back(connect(editor, &QTextEdit::textChanged, this, update));
    m_trackConnections.push_back(connect(editor, &QObject::destroyed, this, [this, editor] {
        // Until the host names another editor, the one going away is no target (its
        // owner may still hand it out while it is being destroyed).
        m_trackConnections.clear();
        m_tracked = nullptr;
        m_dying = editor;
        // The mark lasts until control is back in the event loop. If it stayed, a new editor
        // created at the same address would be refused as a target.
        QTimer::singleShot(0, this, [this] { m_dying = nullptr; });
    }));
}

// While held, UpdateState does nothing, and releasing runs it once to catch up. This is a flag and
// not a count, so the first release ends nested holds.
void RVActionSet::SetHeld(bool held)
{
    m_held = held;
    if (!held)
        UpdateState();
}

void RVActionSet::UpdateState()
{
    // Setting states below emits signals whose receivers may call back in here; the flag stops
    // that recursion.
    if (m_updating || m_held)
        return;
    m_updating = true;
    RichViewEdit *ed = Target();
    Track(ed);
    const bool editable = ed && !ed->isReadOnly();
    // A base state for all actions, refined below when there is an editor. Without one this
    // disables everything and the check marks stay as they were.
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(editable);
    if (ed) {
        const RVStyle &st = ed->Style();
        const int s = ed->CurTextStyleNo();
        const int bits = st.TextStyles.IsValid(s) ? st.TextStyles[s].Style : 0;
        m_actions.value(QStringLiteral("rvActionFontBold1"))->setChecked(bits & fsBold);
        m_actions.value(QStringLiteral("rvActionFontItalic1"))->setChecked(bits & fsItalic);
        m_actions.value(QStringLiteral("rvActionFontUnderline1"))->setChecked(bits & fsUnderline);
        m_actions.value(QStringLiteral("rvActionFontStrikeOut1"))->setChecked(bits & fsStrikeOut);
        const int p = ed->CurParaStyleNo();
        const int alignment = st.ParaStyles.IsValid(p) ? st.ParaStyles[p].Alignment : rvaLeft;
        for (QAction *a : m_align->actions())
            if (a->data().toInt() == alignment)
                a->setChecked(true);
        const int list = CaretListStyle(*ed);
        const int listType = st.ListStyles.IsValid(list) && !st.ListStyles[list].Levels.empty()
                                 ? st.ListStyles[list].Levels[0].ListType
                                 : -1;
        // Any list that is not a bullet list shows as numbering, the dash list included.
        // ToggleList divides the types in the same way, so a checked button removes the list when
        // pressed.
        m_actions.value(QStringLiteral("rvActionParaBullets1"))->setChecked(list >= 0 && listType == rvlstBullet);
        m_actions.value(QStringLiteral("rvActionParaNumbering1"))->setChecked(list >= 0 && listType != rvlstBullet);
        RVCaretTable t;
        const bool inTable = FindCaretTable(*ed, t);
        // The prefix covers the commands that need a table around the caret. The insert action's
        // name starts with "rvActionInsert", so it stays usable outside tables.
        for (const QString &n : m_names)
            if (n.startsWith(QLatin1String("rvActionTable")) && n != QLatin1String("rvActionTableProperties1"))
                m_actions.value(n)->setEnabled(editable && inTable);
        m_actions.value(QStringLiteral("rvActionTableProperties1"))->setEnabled(editable && inTable);
        m_actions.value(QStringLiteral("rvActionTableMergeCells1"))->setEnabled(editable && inTable && (t.Rows > 1 || t.Cols > 1));
        // Only a merged cell can be split.
        const QTextTableCell caretCell = inTable && t.Table ? t.Table->cellAt(t.Row, t.Col) : QTextTableCell();
        m_actions.value(QStringLiteral("rvActionTableSplitCells1"))
            ->setEnabled(editable && caretCell.isValid() && (caretCell.rowSpan() > 1 || caretCell.columnSpan() > 1));
        const bool hasSel = ed->textCursor().hasSelection();
        m_actions.value(QStringLiteral("rvActionCut1"))->setEnabled(editable && hasSel);
        // Copying changes nothing, so a selection is enough and a read-only editor allows it.
        m_actions.value(QStringLiteral("rvActionCopy1"))->setEnabled(hasSel);
        m_actions.value(QStringLiteral("rvActionSelectAll1"))->setEnabled(true);
        m_actions.value(QStringLiteral("rvActionUndo1"))->setEnabled(editable && ed->document()->isUndoAvailable());
        m_actions.value(QStringLiteral("rvActionRedo1"))->setEnabled(editable && ed->document()->isRedoAvailable());
        m_actions.value(QStringLiteral("rvActionPrintPreview1"))->setEnabled(bool(OnPrintPreview));
    }
    // Cleared before the signal, so that a receiver of StateUpdated may ask for another update.
    m_updating = false;
    emit StateUpdated();
}

void RVActionSet::ToggleStyle(int flag)
{
    RichViewEdit *ed = Target();
    if (!ed)
        return;
    // The caret's style decides whether the bit goes on, as in every word processor.
    const RVStyle &st = ed->Style();
    const int s = ed->CurTextStyleNo();
    // Decided once for the whole selection, so mixed text becomes uniform. With a caret style of 3
    // and flag 1 the bit is set, on is false, and the bit is cleared throughout the selection.
    const bool on = !(st.TextStyles.IsValid(s) && (st.TextStyles[s].Style & flag));
    Run([flag, on](RichViewEdit &e) { SetFontStyleOfSelection(e, flag, on); });
}

// Called directly rather than through a triggered action, so it refreshes the state itself. Null
// arguments leave that attribute unchanged.
void RVActionSet::ApplyFont(const QString *fontName, const int *size)
{
    Run([&](RichViewEdit &e) { SetFontOfSelection(e, fontName, size); });
    UpdateState();
}

void RVActionSet::ToggleList(int listType)
{
    RichViewEdit *ed = Target();
    if (!ed)
        return;
    const int current = CaretListStyle(*ed);
    const RVStyle &st = ed->Style();
    const int currentType = st.ListStyles.IsValid(current) && !st.ListStyles[current].Levels.empty()
                                ? st.ListStyles[current].Levels[0].ListType
                                : -1;
    // Only bullet or not bullet is compared. With the caret in a dash list, asking for numbering
    // counts as the same kind and ends the list; with the caret in bullets it turns them into
    // numbers.
    const bool same = current >= 0 && (listType == rvlstBullet) == (currentType == rvlstBullet);
    Run([&](RichViewEdit &e) {
        if (same)
            RemoveListFromSelection(e); // pressed again: the list ends
        else
            ApplyListToSelection(e, ListStyleOfKind(e.Style(), listType));
    });
}

void RVActionSet::ChooseTextColor(bool back)
{
    RichViewEdit *ed = Target();
    if (!ed)
        return;
    const RVStyle &st = ed->Style();
    const int s = ed->CurTextStyleNo();
    int color = st.TextStyles.IsValid(s) ? (back ? st.TextStyles[s].BackColor : st.TextStyles[s].Color)
                                         : (back ? kColorNone : kColorBlack);
    // With no background set, the picker starts from white.
    if (back && color == kColorNone)
        color = kColorWhite;
    int chosen = color;
    const bool ok = PickColor(*ed, color, chosen);
    if (ok)
        Run([chosen, back](RichViewEdit &e) { SetColorOfSelection(e, chosen, back); });
}

// A ChooseColor callback takes the place of the dialog. With the dialog, chosen is written only on
// acceptance, so the caller's value survives a cancel.
bool RVActionSet::PickColor(RichViewEdit &editor, int current, int &chosen)
{
    if (ChooseColor)
        return ChooseColor(current, chosen);
    QColorDialog cd(editor.window());
    cd.setCurrentColor(ColorToQColor(current, Qt::black));
    if (ShowModal(cd) != QDialog::Accepted)
        return false;
    chosen = QColorToColor(cd.currentColor());
    return true;
}

// The table is looked up inside Run, in the editor the command will change, so the cell block is
// the one current at that moment. With the caret outside a table, fn is not called.
void RVActionSet::TableCommand(const std::function<void(RichViewEdit &, RVCaretTable &)> &fn)
{
    Run([&fn](RichViewEdit &e) {
        RVCaretTable t;
        if (FindCaretTable(e, t))
            fn(e, t);
    });
}

namespace {
// Changes the cell properties of every cell of the block as one step.
void ChangeCells(RichViewEdit &e, RVCaretTable &t, const std::function<void(RVTableCell &)> &change)
{
    QTextCursor step(e.document());
    step.beginEditBlock();
    for (int r = t.Row; r < t.Row + t.Rows; ++r)
        for (int c = t.Col; c < t.Col + t.Cols; ++c) {
            const QTextTableCell cell = t.Table->cellAt(r, c);
            // For a position covered by a merged cell, cellAt returns the cell that covers it. If
            // the cell at row 1, column 1 spans two columns, asking for column 2 reports column 1
            // and is skipped, so the cell is changed once.
            if (cell.row() != r || cell.column() != c)
                continue; // merged away
            RVTableCell props;
            // The present properties are read first and written back whole, so those that change
            // does not touch keep their values.
            ReadCellProps(cell.format(), props);
            change(props);
            t.Scope->SetCellProperties(t.ItemNo, r, c, props);
        }
    step.endEditBlock();
}
} // namespace

void RVActionSet::SetCellsVAlign(int valign)
{
    TableCommand([valign](RichViewEdit &e, RVCaretTable &t) { ChangeCells(e, t, [valign](RVTableCell &c) { c.VAlign = valign; }); });
}

void RVActionSet::SetCellsBorders(int borders, bool toggle)
{
    TableCommand([borders, toggle](RichViewEdit &e, RVCaretTable &t) {
        // A toggle follows the first cell: its border on turns them all off.
        bool on = true;
        if (toggle) {
            RVTableCell first;
            ReadCellProps(t.Table->cellAt(t.Row, t.Col).format(), first);
            // Example: the first cell has borders 5 and the bit is 1. It is set, so on becomes
            // false and each cell in the block loses it: 5 becomes 4 and 7 becomes 6. Deciding per
            // cell would leave a mixed block mixed.
            on = !(first.VisibleBorders & borders);
        }
        ChangeCells(e, t, [&](RVTableCell &c) {
            if (!toggle)
                c.VisibleBorders = borders;
            else if (on)
                c.VisibleBorders |= borders;
            else
                c.VisibleBorders &= ~borders;
        });
    });
}

// ---------------- binding ----------------

void RVActionSet::Bind(QAbstractButton *button, QAction *action)
{
    if (!button || !action)
        return;
    button->setCheckable(action->isCheckable());
    // Copies the action's state to the button. setChecked does not emit clicked, so this cannot
    // trigger the action again.
    auto sync = [button, action] {
        button->setEnabled(action->isEnabled());
        if (action->isCheckable())
            button->setChecked(action->isChecked());
    };
    QObject::connect(button, &QAbstractButton::clicked, action, [action, sync] {
        action->trigger();
        sync(); // a click on a checkable button flips it; the action's state is what counts
    });
    // With the button as context object, Qt drops these connections when the button is destroyed,
    // so sync does not run on a dead pointer.
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(action, &QAction::toggled, button, sync);
    // An action whose state stays the same emits no signal. StateUpdated brings the button back
    // into line in that case too.
    if (auto *set = qobject_cast<RVActionSet *>(action->parent()))
        QObject::connect(set, &RVActionSet::StateUpdated, button, sync);
    sync();
}

void RVActionSet::Bind(QAction *item, QAction *action, bool withShortcut)
{
    if (!item || !action)
        return;
    item->setCheckable(action->isCheckable());
    if (withShortcut && !action->shortcut().isEmpty()) {
        // Shown in the menu; the key itself reaches the action from the focused editor.
        item->setShortcut(action->shortcut());
        // Limits the key to the item's own widget, so that it does not compete with the action's
        // identical shortcut, which Qt would treat as ambiguous.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    auto sync = [item, action] {
        item->setEnabled(action->isEnabled());
        if (action->isCheckable())
            item->setChecked(action->isChecked());
    };
    // Listens to triggered, which setChecked does not emit, so the sync after a trigger does not
    // start a loop.
    QObject::connect(item, &QAction::triggered, action, [action, sync] {
        // Triggering a checkable item flipped it; the action decides.
        action->trigger();
        sync();
    });
    QObject::connect(action, &QAction::changed, item, sync);
    if (auto *set = qobject_cast<RVActionSet *>(action->parent()))
        QObject::connect(set, &RVActionSet::StateUpdated, item, sync);
    sync();
}

} // namespace qv
