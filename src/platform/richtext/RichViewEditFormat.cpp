// Formatting without rebuilding: re-applying the style sheet, renumbering styles in place
// and converting the styles of a selection. The document's items, controls, caret and
// undo history stay as they are.

#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

void RichViewEdit::Quietly(const std::function<void()> &fn)
{
    const bool wasBuilding = std::exchange(m_building, true);
    try {
        fn();
    } catch (...) {
        m_building = wasBuilding;
        throw;
    }
    m_building = wasBuilding;
    m_positionsValid = false;
    m_undoSteps = document()->availableUndoSteps();
    m_commandAdded = false;
    if (!document()->isRedoAvailable())
        DropHeldControls(true);
}

void RichViewEdit::ApplyBackground()
{
    QPalette pal = palette();
    const int color = Layout.Color != kColorDefault && Layout.Color != kColorNone ? Layout.Color : Style().Color;
    const QColor base = color != kColorDefault && color != kColorNone ? ColorToQColor(color) : QColor(Qt::white);
    if (m_background.isNull()) {
        pal.setBrush(QPalette::Base, base);
    } else {
        // The picture is tiled over the colour (transparent parts show it).
        QImage tile(m_background.size(), QImage::Format_ARGB32_Premultiplied);
        tile.fill(base);
        QPainter p(&tile);
        p.drawImage(0, 0, m_background);
        p.end();
        pal.setBrush(QPalette::Base, QBrush(tile));
    }
    setPalette(pal);
}

void RichViewEdit::SetBiDiMode(int mode)
{
    m_bidiMode = mode;
    const Qt::LayoutDirection dir = mode == rvbdRightToLeft  ? Qt::RightToLeft
                                    : mode == rvbdLeftToRight ? Qt::LeftToRight
                                                              : Qt::LayoutDirectionAuto;
    // The document's default direction is what open paragraphs follow; the widget's own
    // direction puts the scroll bar on the reading side.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(dir);
    document()->setDefaultTextOption(option);
    if (dir == Qt::LayoutDirectionAuto)
        unsetLayoutDirection();
    else
        setLayoutDirection(dir);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

void RichViewEdit::SetBackgroundColor(int color)
{
    Layout.Color = color;
    ApplyBackground();
}

void RichViewEdit::SetBackgroundPicture(const QImage &picture)
{
    m_background = picture;
    ApplyBackground();
    viewport()->update();
}

namespace {
// The text format of a style, carrying over the item's identity and tag. A walk over many
// runs passes the style's format made once (made here otherwise).
QTextCharFormat StyledFormat(const RVStyle &st, int styleNo, const QTextFormat &old, const QTextCharFormat *styleFormat = nullptr)
{
    QTextCharFormat f = st.TextStyles.IsEmpty() ? QTextCharFormat()
                        : styleFormat          ? *styleFormat
                                               : TextStyleCharFormat(st.TextStyles[styleNo]);
    f.setProperty(rvfpStyleNo, styleNo);
    if (old.hasProperty(rvfpItemId))
        f.setProperty(rvfpItemId, old.property(rvfpItemId));
    if (old.hasProperty(rvfpTag)) {
        f.setProperty(rvfpTag, old.property(rvfpTag));
        if (f.isAnchor() && !old.stringProperty(rvfpTag).isEmpty())
            f.setAnchorHref(old.stringProperty(rvfpTag));
    }
    return f;
}
} // namespace

std::vector<RichViewEdit::FormatChange> RichViewEdit::OutdatedFormats() const
{
    std::vector<FormatChange> changes;
    const RVStyle &st = Style();
    QHash<quint64, int> counters;
    // The formats of the styles, each made once for the walk rather than once per run.
    std::vector<std::optional<QTextCharFormat>> textFormats(size_t(qMax(0, st.TextStyles.Count())));
    std::vector<std::optional<QTextBlockFormat>> paraFormats(size_t(qMax(0, st.ParaStyles.Count())));
    const auto textFormat = [&](int s) -> const QTextCharFormat * {
        if (s < 0 || size_t(s) >= textFormats.size())
            return nullptr;
        std::optional<QTextCharFormat> &made = textFormats[size_t(s)];
        if (!made)
            made = TextStyleCharFormat(st.TextStyles[s]);
        return &*made;
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        // Blocks Qt made around tables and in empty cells carry no paragraph style.
        if (bf.hasProperty(rvfpParaNo)) {
            const int p = st.ParaStyles.IsValid(bf.intProperty(rvfpParaNo)) ? bf.intProperty(rvfpParaNo) : 0;
            QTextBlockFormat want;
            if (st.ParaStyles.IsValid(p)) {
                std::optional<QTextBlockFormat> &made = paraFormats[size_t(p)];
                if (!made)
                    made = ParaStyleBlockFormat(st.ParaStyles[p]);
                want = *made;
            }
            want.setProperty(rvfpParaNo, p);
            if (bf.hasProperty(QTextFormat::PageBreakPolicy))
                want.setProperty(QTextFormat::PageBreakPolicy, bf.property(QTextFormat::PageBreakPolicy));
            if (!(want == bf))
                changes.push_back({FormatChange::Block, block.position(), block.position(), want});
        }
        if (block.length() <= 1) {
            const QTextCharFormat bcf = block.charFormat();
            if (!bcf.hasProperty(rvfpStyleNo))
                continue;
            const int s = st.TextStyles.IsValid(bcf.intProperty(rvfpStyleNo)) ? bcf.intProperty(rvfpStyleNo) : 0;
            // Merged: in a table cell this format also holds the cell's own.
            const QTextCharFormat want = StyledFormat(st, s, bcf, textFormat(s));
            if (!(MergedStyleChars(bcf, want) == bcf))
                changes.push_back({FormatChange::BlockChars, block.position(), block.position(), want});
            continue;
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.objectType() == kRVObjectType) {
                // List numbers follow the markers' order and the list styles as they are now.
                const RVItem *item = m_map->StoredItem(f.intProperty(rvfpItemId));
                if (!item || item->StyleNo != rvsListMarker)
                    continue;
                for (int k = 0; k < frag.length(); ++k) {
                    const QString text = m_map->MarkerText(*item, counters);
                    if (text != f.stringProperty(rvfpMarkerText)) {
                        QTextCharFormat want = f;
                        want.setProperty(rvfpMarkerText, text);
                        changes.push_back({FormatChange::Chars, frag.position() + k, frag.position() + k + 1, want});
                    }
                }
                continue;
            }
            if (!f.hasProperty(rvfpStyleNo))
                continue;
            const int s = st.TextStyles.IsValid(f.intProperty(rvfpStyleNo)) ? f.intProperty(rvfpStyleNo) : 0;
            const QTextCharFormat want = StyledFormat(st, s, f, textFormat(s));
            if (!(want == f))
                changes.push_back({FormatChange::Chars, frag.position(), frag.position() + frag.length(), want});
        }
    }
    return changes;
}

void RichViewEdit::ApplyFormatChanges(const std::vector<FormatChange> &changes)
{
    QTextCursor c(document());
    for (const FormatChange &ch : changes) {
        c.setPosition(ch.From);
        switch (ch.What) {
        case FormatChange::Block: c.setBlockFormat(ch.Format.toBlockFormat()); break;
        case FormatChange::BlockChars: c.setBlockCharFormat(MergedStyleChars(c.blockCharFormat(), ch.Format.toCharFormat())); break;
        case FormatChange::Chars:
            c.setPosition(ch.To, QTextCursor::KeepAnchor);
            c.setCharFormat(ch.Format.toCharFormat());
            break;
        }
    }
}

void RichViewEdit::Format()
{
    Guarded("Format", [this] { FormatUnguarded(); });
}

void RichViewEdit::FormatUnguarded()
{
    const bool modified = Modified();
    // A format that finds every format current moves no item: what was read of the positions
    // stays current (a caret put at the start after each format read the whole page again).
    const bool positionsKept = m_positionsValid;
    bool changed = false;
    Quietly([&] {
        document()->setDocumentMargin(qBound(0, Layout.LeftMargin, 1000));
        ApplyBackground();
        const std::vector<FormatChange> changes = OutdatedFormats();
        if (!changes.empty()) {
            changed = true;
            // A new look of text is no edit of its own: with undo steps it joins the last one,
            // without any it leaves none.
            const bool hadSteps = document()->isUndoAvailable();
            QTextCursor c(document());
            if (hadSteps)
                c.joinPreviousEditBlock();
            else
                c.beginEditBlock();
            ApplyFormatChanges(changes);
            c.endEditBlock();
            if (!hadSteps)
                document()->clearUndoRedoStacks(QTextDocument::UndoStack);
        }
        // Sizes of pictures and controls are asked again.
        document()->markContentsDirty(0, document()->characterCount());
    });
    if (!changed)
        m_positionsValid = positionsKept;
    SetModified(modified);
    CaretMoved();
}

void RVEditorBase::ControlChanged(int itemNo)
{
    const int pos = m_editor->ObjectPosition(Scope(), itemNo);
    if (pos < 0)
        throw Exception(QStringLiteral("Item %1 is no control.").arg(itemNo));
    // A new size or look moves no item: what was read of the positions stays current.
    const bool positionsKept = m_editor->m_positionsValid;
    m_editor->Quietly([&] { m_editor->document()->markContentsDirty(pos, 1); });
    m_editor->m_positionsValid = positionsKept;
    m_editor->viewport()->update();
}

void RichViewEdit::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles)
{
    const bool modified = Modified();
    RVStyle &st = Style();
    const size_t nt = size_t(st.TextStyles.Count()), np = size_t(st.ParaStyles.Count()), nl = size_t(st.ListStyles.Count());
    std::vector<bool> text(nt), para(np), list(nl);
    RVDocument::MarkUsedStyles(m_map->Read({}).Items(), text, para, list);
    const RVStyleRenumbering r = RVDocument::UnusedStylesRenumbering(text, para, list, textStyles, paraStyles, listStyles);

    // Undo steps may bring back formats the document no longer shows: every format it has
    // known counts for whether the history survives.
    std::vector<bool> known = text, knownPara = para, knownList = list;
    auto mark = [](std::vector<bool> &v, int n) { if (n >= 0 && n < int(v.size())) v[size_t(n)] = true; };
    const bool history = document()->isUndoAvailable() || document()->isRedoAvailable();
    const QList<QTextFormat> formats = history ? document()->allFormats() : QList<QTextFormat>();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (size_t(i) < m_unreferencedFormats.size() && m_unreferencedFormats[size_t(i)])
            continue;
        const QTextFormat &f = formats[i];
        if (f.hasProperty(rvfpStyleNo))
            mark(known, f.intProperty(rvfpStyleNo));
        if (f.hasProperty(rvfpParaNo))
            mark(knownPara, f.intProperty(rvfpParaNo));
        if (f.hasProperty(rvfpItemId))
            if (const RVItem *item = m_map->StoredItem(f.intProperty(rvfpItemId))) {
                if (item->StyleNo == rvsListMarker)
                    mark(knownList, item->Marker.ListNo);
                if (item->StyleNo == rvsTable)
                    mark(knownPara, item->ParaNo);
            }
    }
    bool historySurvives = true;
    auto keeps = [&](const std::vector<bool> &used, const std::vector<int> &map) {
        for (size_t i = 0; i < used.size(); ++i)
            if (used[i] && map[i] != int(i))
                historySurvives = false;
    };
    keeps(known, r.Text);
    keeps(knownPara, r.Para);
    keeps(knownList, r.List);

    if (!r.KeepsNumbers()) {
        Quietly([&] {
            QTextCursor c(document());
            c.beginEditBlock();
            for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
                c.setPosition(block.position());
                const QTextBlockFormat bf = block.blockFormat();
                if (bf.hasProperty(rvfpParaNo)) {
                    QTextBlockFormat f;
                    f.setProperty(rvfpParaNo, qMax(0, RVStyleRenumbering::Map(r.Para, bf.intProperty(rvfpParaNo))));
                    c.mergeBlockFormat(f);
                }
                const QTextCharFormat bcf = block.charFormat();
                if (bcf.hasProperty(rvfpStyleNo)) {
                    QTextCharFormat f;
                    f.setProperty(rvfpStyleNo, qMax(0, RVStyleRenumbering::Map(r.Text, bcf.intProperty(rvfpStyleNo))));
                    c.mergeBlockCharFormat(f);
                }
                for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment frag = it.fragment();
                    const QTextCharFormat ff = frag.charFormat();
                    if (ff.objectType() == kRVObjectType) {
                        if (RVItem *item = m_map->StoredItemMutable(ff.intProperty(rvfpItemId)))
                            if (item->StyleNo == rvsListMarker)
                                item->Marker.ListNo = qMax(0, RVStyleRenumbering::Map(r.List, item->Marker.ListNo));
                        continue;
                    }
                    if (!ff.hasProperty(rvfpStyleNo))
                        continue;
                    QTextCharFormat f;
                    f.setProperty(rvfpStyleNo, qMax(0, RVStyleRenumbering::Map(r.Text, ff.intProperty(rvfpStyleNo))));
                    c.setPosition(frag.position());
                    c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                    c.mergeCharFormat(f);
                }
            }
            // Tables keep their paragraph style in the item's payload.
            for (QTextFrame *frame : document()->rootFrame()->childFrames()) {
                std::function<void(QTextFrame *)> walk = [&](QTextFrame *fr) {
                    if (RVItem *item = m_map->StoredItemMutable(fr->format().intProperty(rvfpItemId)))
                        if (item->StyleNo == rvsTable)
                            item->ParaNo = qMax(0, RVStyleRenumbering::Map(r.Para, item->ParaNo));
                    for (QTextFrame *child : fr->childFrames())
                        walk(child);
                };
                walk(frame);
            }
            c.endEditBlock();
        });
    }
    RVDocument::ApplyRenumbering(st, r);
    m_curTextStyle = qMax(0, RVStyleRenumbering::Map(r.Text, m_curTextStyle));
    if (!historySurvives) {
        document()->clearUndoRedoStacks();
        DropHeldControls(false);
        m_undoSteps = 0;
        NoteUnreferencedFormats();
    }
    SetModified(modified);
    m_positionsValid = false;
    CaretMoved();
}

void RichViewEdit::NoteUnreferencedFormats()
{
    std::vector<bool> unref(size_t(document()->allFormats().size()), true);
    auto use = [&](int index) { if (index >= 0 && size_t(index) < unref.size()) unref[size_t(index)] = false; };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        use(block.blockFormatIndex());
        use(block.charFormatIndex());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            use(it.fragment().charFormatIndex());
    }
    std::function<void(QTextFrame *)> frames = [&](QTextFrame *f) {
        use(f->formatIndex());
        for (QTextFrame *child : f->childFrames())
            frames(child);
    };
    frames(document()->rootFrame());
    m_unreferencedFormats = std::move(unref);
}

// ---------------- styles of a selection ----------------

namespace {
// What intProperty reads of a property already taken from a format.
int IntOf(const QVariant &v) { return v.userType() == QMetaType::Int ? v.toInt() : 0; }
} // namespace

void RichViewEdit::MapSelectionStyles(const std::function<int(int)> &map)
{
    const std::vector<std::pair<int, int>> ranges = SelectionRanges();
    const RVStyle &st = Style();
    // Each paragraph's runs are read and set in one go, while their formats are still in
    // the cache: on a large page, reading every run's format costs more than the work on it.
    // Each distinct source style is mapped and turned into a format once; the whole change
    // is one undo step, laid out once when the step ends.
    struct Run {
        int From, To;
        bool BlockChars;  // the character format of an empty paragraph
        bool HasItemId;
        int ItemId;
        QVariant Tag;     // invalid: the run has none
        int StyleNo;
    };
    std::vector<Run> runs;
    // Source style -> new style (-1: left as it is, -2: not asked yet), by style number for
    // the sheet's styles and in a hash for numbers beyond it.
    std::vector<int> targets(size_t(st.TextStyles.Count()), -2);
    QHash<int, int> otherTargets;
    // The format of each new style, and a copy that each run of it fills in with its own
    // item, tag and link: once Qt has taken a run's format the copy is no longer shared and
    // is filled in place. Shape: the properties filled in, which keep their order.
    struct Target {
        QTextCharFormat Base, Work;
        int Shape = -1;
    };
    std::vector<std::unique_ptr<Target>> formats; // by new style
    // The map is asked on the first run of each style, in the order the selection holds them.
    auto target = [&](int source) {
        const bool inSheet = source >= 0 && size_t(source) < targets.size();
        if (inSheet && targets[size_t(source)] != -2)
            return targets[size_t(source)];
        if (!inSheet) {
            auto it = otherTargets.constFind(source);
            if (it != otherTargets.constEnd())
                return *it;
        }
        int styleNo = map(source);
        if (!st.TextStyles.IsValid(styleNo) || (st.TextStyles.IsValid(source) && (st.TextStyles[source].Protection & rvprStyleProtect)))
            styleNo = -1;
        if (inSheet)
            targets[size_t(source)] = styleNo;
        else
            otherTargets.insert(source, styleNo);
        return styleNo;
    };
    auto note = [&](int from, int to, bool blockChars, const QTextCharFormat &old, int styleNo, bool newItem) {
        const QVariant id = old.property(rvfpItemId);
        // A run cut by the selection becomes an item of its own.
        runs.push_back({from, to, blockChars, newItem || id.isValid(), newItem ? m_map->NewItemId() : IntOf(id),
                        old.property(rvfpTag), styleNo});
    };
    auto formatOf = [&](const Run &run) -> const QTextCharFormat & {
        if (formats.size() <= size_t(run.StyleNo))
            formats.resize(size_t(run.StyleNo) + 1);
        std::unique_ptr<Target> &f = formats[size_t(run.StyleNo)];
        if (!f) {
            f = std::make_unique<Target>();
            f->Base = StyledFormat(st, run.StyleNo, QTextFormat());
        }
        const bool id = !run.BlockChars || run.HasItemId;
        const bool tag = run.Tag.isValid();
        const bool href = tag && f->Base.isAnchor() && run.Tag.userType() == QMetaType::QString && !run.Tag.toString().isEmpty();
        const int shape = (id ? 1 : 0) | (tag ? 2 : 0) | (href ? 4 : 0);
        if (shape != f->Shape) {
            f->Work = f->Base;
            f->Shape = shape;
        }
        QTextCharFormat &format = f->Work;
        if (id)
            format.setProperty(rvfpItemId, run.ItemId);
        if (tag)
            format.setProperty(rvfpTag, run.Tag);
        if (href)
            format.setAnchorHref(run.Tag.toString());
        return format;
    };
    QTextCursor c(document());
    bool changed = false;
    auto apply = [&] {
        for (const Run &run : runs) {
            const QTextCharFormat &format = formatOf(run);
            // Runs follow one another: the end of the last is the start of this one.
            if (c.hasSelection() && c.position() == run.From)
                c.clearSelection();
            else
                c.setPosition(run.From);
            if (run.BlockChars) {
                c.setBlockCharFormat(MergedStyleChars(c.blockCharFormat(), format));
            } else {
                c.setPosition(run.To, QTextCursor::KeepAnchor);
                c.setCharFormat(format);
            }
            changed = true;
        }
        runs.clear();
    };
    c.beginEditBlock();
    try {
        // Each range of the selection (each selected table cell) in turn.
        for (const auto &[a, b] : ranges) {
            for (QTextBlock block = document()->findBlock(a); block.isValid() && block.position() <= b; block = block.next()) {
                // A paragraph's runs lie one after another from its start.
                int fs = block.position();
                for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment frag = it.fragment();
                    const int fe = fs + frag.length();
                    const int s = qMax(a, fs), e = qMin(b, fe);
                    const bool cut = s != fs || e != fe;
                    fs = fe;
                    if (s >= e)
                        continue;
                    const QTextCharFormat old = frag.charFormat();
                    if (old.objectType() == kRVObjectType)
                        continue;
                    const QVariant style = old.property(rvfpStyleNo);
                    const int styleNo = target(IntOf(style));
                    if (styleNo < 0 || (style.isValid() && styleNo == IntOf(style)))
                        continue;
                    note(s, e, false, old, styleNo, cut);
                }
                if (block.length() <= 1 && block.position() >= a && block.position() <= b) {
                    const QTextCharFormat old = block.charFormat();
                    const int styleNo = target(old.intProperty(rvfpStyleNo));
                    if (styleNo >= 0)
                        note(block.position(), block.position(), true, old, styleNo, false);
                }
                // Setting formats leaves the paragraphs as they are; only this one's runs change.
                apply();
            }
        }
    } catch (...) {
        // A failing map leaves the text as it was.
        c.endEditBlock();
        if (changed) {
            document()->undo();
            document()->clearUndoRedoStacks(QTextDocument::RedoStack);
        }
        throw;
    }
    {
        // Only formats changed: no control can have come or gone.
        m_formatOnlyEdit = true;
        const auto restore = qScopeGuard([this] { m_formatOnlyEdit = false; });
        c.endEditBlock();
    }
    m_curTextStyle = -1;
    CaretMoved();
}

void RichViewEdit::ApplyTextStyle(int styleNo)
{
    if (!Style().TextStyles.IsValid(styleNo))
        throw Exception(QStringLiteral("Text style %1 does not exist.").arg(styleNo));
    if (!textCursor().hasSelection()) {
        SetCurTextStyleNo(styleNo);
        return;
    }
    if (isReadOnly())
        return;
    MapSelectionStyles([styleNo](int) { return styleNo; });
}

void RichViewEdit::ApplyStyleConversion(int code)
{
    Guarded("ApplyStyleConversion", [this, code] { ApplyStyleConversionUnguarded(code); });
}

void RichViewEdit::ApplyStyleConversionUnguarded(int code)
{
    if (!OnStyleConversion)
        return;
    RVEditorBase &editor = InnermostEditor();
    const QTextCursor sel = textCursor();
    if (!sel.hasSelection()) {
        int newStyle = m_curTextStyle;
        OnStyleConversion(editor, m_curTextStyle, newStyle, code);
        if (newStyle != m_curTextStyle && Style().TextStyles.IsValid(newStyle))
            SetCurTextStyleNo(newStyle);
        return;
    }
    if (isReadOnly())
        return;
    // Each distinct style is asked once, on its first run in the selection.
    std::map<int, int> answers;
    MapSelectionStyles([&](int s) {
        auto it = answers.find(s);
        if (it != answers.end())
            return it->second;
        int newStyle = s;
        OnStyleConversion(editor, s, newStyle, code);
        answers.emplace(s, newStyle);
        return newStyle;
    });
}

} // namespace qv
