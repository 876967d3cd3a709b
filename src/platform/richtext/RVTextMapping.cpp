/*
 * Turns a document's items into a QTextDocument for display and editing, and reads the edited
 * result back into items. Build writes text, tables and object characters whose formats carry
 * style numbers and an item id; what Qt cannot hold is kept in a store under that id. Read walks
 * the frames and blocks, takes text and structure from Qt and the rest from the store, so both
 * directions must agree on the format properties. The object handler uses the same store to
 * measure and paint pictures, controls, breaks and list markers.
 */
#include "platform/richtext/RVTextMapping.h"
#include "platform/system/Exception.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <optional>
#include <unordered_set>

namespace qv {

namespace {
// The font properties a text style's format holds only when they are on.
constexpr QTextFormat::Property kFontFlags[] = {QTextFormat::FontWeight, QTextFormat::FontItalic,
                                                QTextFormat::FontUnderline, QTextFormat::TextUnderlineStyle,
                                                QTextFormat::FontOverline, QTextFormat::FontStrikeOut};
} // namespace

// Font flags that are off are left out of the format rather than set to off, which is how
// MergedStyleChars tells what a style does not ask for. Just the sign of VShift counts here: 5 and
// 30 both become superscript.
QTextCharFormat TextStyleCharFormat(const RVTextStyle &s)
{
    QTextCharFormat f;
    f.setFont(TextStyleFont(s), QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (!(s.Style & fsBold))
        f.clearProperty(QTextFormat::FontWeight);
    if (!(s.Style & fsItalic))
        f.clearProperty(QTextFormat::FontItalic);
    if (!(s.Style & fsUnderline)) {
        f.clearProperty(QTextFormat::FontUnderline);
        f.clearProperty(QTextFormat::TextUnderlineStyle);
    }
    if (!(s.StyleEx & rvfsOverline))
        f.clearProperty(QTextFormat::FontOverline);
    if (!(s.Style & fsStrikeOut))
        f.clearProperty(QTextFormat::FontStrikeOut);
    f.setForeground(ColorToQColor(s.Color, Qt::black));
    if (s.BackColor != kColorNone && s.BackColor != kColorDefault)
        f.setBackground(ColorToQColor(s.BackColor));
    if (s.VShift > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.VShift < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // The link target is not known from the style. MakeTextFormat and BuildItems set it from the
    // item's tag, and an empty tag leaves the anchor without one.
    if (s.Jump)
        f.setAnchor(true);
    return f;
}

// Style formats leave out flags that are off, so Qt takes those from the document's default font.
// With a bold default font, text of a non-bold style would show bold. Family and size are left as
// they are.
void KeepDefaultFontPlain(QTextDocument *doc)
{
    QFont f = doc->defaultFont();
    if (f.weight() == QFont::Normal && f.style() == QFont::StyleNormal && !f.underline() && !f.overline() && !f.strikeOut())
        return;
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setUnderline(false);
    f.setOverline(false);
    f.setStrikeOut(false);
    doc->setDefaultFont(f);
}

// A merge adds or overwrites properties but removes none, so flags the style lacks are cleared
// first. If the block is bold and the style is not, the bold would otherwise stay. Properties
// outside kFontFlags that the style does not set survive, among them those of a table cell.
QTextCharFormat MergedStyleChars(QTextCharFormat blockChars, const QTextCharFormat &style)
{
    for (const QTextFormat::Property p : kFontFlags)
        if (!style.hasProperty(p))
            blockChars.clearProperty(p);
    blockChars.merge(style);
    return blockChars;
}

QTextBlockFormat ParaStyleBlockFormat(const RVParaStyle &s)
{
    QTextBlockFormat f;
    switch (s.Alignment) {
    case rvaCenter: f.setAlignment(Qt::AlignHCenter); break;
    case rvaRight: f.setAlignment(Qt::AlignRight); break;
    case rvaJustify: f.setAlignment(Qt::AlignJustify); break;
    default: f.setAlignment(Qt::AlignLeft); break;
    }
    f.setLeftMargin(s.LeftIndent);
    f.setRightMargin(s.RightIndent);
    f.setTextIndent(s.FirstIndent);
    f.setTopMargin(s.SpaceBefore);
    f.setBottomMargin(s.SpaceAfter);
    switch (s.LineSpacingType) {
    case rvlsSpaceBetween: f.setLineHeight(s.LineSpacing, QTextBlockFormat::LineDistanceHeight); break;
    case rvlsLineHeightAtLeast: f.setLineHeight(s.LineSpacing, QTextBlockFormat::MinimumHeight); break;
    case rvlsLineHeightExact: f.setLineHeight(s.LineSpacing, QTextBlockFormat::FixedHeight); break;
    default:
        // 100 percent and values of 0 or less leave the line height unset, so Qt's normal spacing
        // applies; 150 gives one and a half times the line height.
        if (s.LineSpacing != 100 && s.LineSpacing > 0)
            f.setLineHeight(s.LineSpacing, QTextBlockFormat::ProportionalHeight);
        break;
    }
    if (s.BiDiMode == rvbdRightToLeft)
        f.setLayoutDirection(Qt::RightToLeft);
    else if (s.BiDiMode == rvbdLeftToRight)
        f.setLayoutDirection(Qt::LeftToRight);
    if (s.Options & rvpaoNoWrap)
        f.setNonBreakableLines(true);
    if (s.BackgroundColor != kColorNone && s.BackgroundColor != kColorDefault)
        f.setBackground(ColorToQColor(s.BackgroundColor));
    return f;
}

// ---- table and cell properties in Qt formats ----

namespace {
// A QVariantMap takes string keys, so the entry 5 = 12 is stored as "5" = 12. FromMap turns the
// keys back into numbers.
QVariantMap IntMap(const QMap<int, int> &m)
{
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(QString::number(it.key()), it.value());
    return out;
}
QVariantMap StrMap(const QMap<int, QString> &m)
{
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(QString::number(it.key()), it.value());
    return out;
}
// A variant that holds no map gives an empty result.
template <typename V> QMap<int, V> FromMap(const QVariant &v)
{
    QMap<int, V> out;
    const QVariantMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().toInt(), it.value().value<V>());
    return out;
}
} // namespace

// Stores the values as they are, without the limits ApplyTableLook puts on what is shown, so a
// border width of 150 is drawn as 100 but read back as 150. The list holds 13 numbers and two
// maps, and its order must match ReadTableProps: a new field has to be added to both, and to the
// size check there.
void WriteTableProps(QTextTableFormat &f, const RVTable &t)
{
    f.setProperty(rvfpTableProps, QVariantList{t.BestWidth, t.Color, t.BorderWidth, t.BorderColor, t.BorderLightColor,
                                               t.BorderStyle, t.CellBorderWidth, t.CellBorderColor,
                                               t.CellBorderLightColor, t.CellBorderStyle, t.CellPadding, t.CellSpacing,
                                               t.BorderSpacing, IntMap(t.ExtraInt), StrMap(t.ExtraStr)});
}

void ReadTableProps(const QTextFormat &f, RVTable &t)
{
    const QVariantList v = f.property(rvfpTableProps).toList();
    // A missing or short list leaves the table as the caller made it, which for a new RVTable
    // means the defaults.
    if (v.size() < 15)
        return;
    int i = 0;
    for (int *field : {&t.BestWidth, &t.Color, &t.BorderWidth, &t.BorderColor, &t.BorderLightColor, &t.BorderStyle,
                       &t.CellBorderWidth, &t.CellBorderColor, &t.CellBorderLightColor, &t.CellBorderStyle,
                       &t.CellPadding, &t.CellSpacing, &t.BorderSpacing})
        *field = v[i++].toInt();
    t.ExtraInt = FromMap<int>(v[i++]);
    t.ExtraStr = FromMap<QString>(v[i++]);
}

// Eight numbers and two maps, in the order ReadCellProps expects. The spans are not among them,
// because Qt's own table holds them and may change them; Read asks Qt for them.
void WriteCellProps(QTextCharFormat &f, const RVTableCell &c)
{
    f.setProperty(rvfpCellProps, QVariantList{c.Color, c.BorderColor, c.BorderLightColor, c.VisibleBorders, c.BestWidth,
                                              c.BestHeight, c.VAlign, c.Padding, IntMap(c.ExtraInt), StrMap(c.ExtraStr)});
}

void ReadCellProps(const QTextFormat &f, RVTableCell &c)
{
    const QVariantList v = f.property(rvfpCellProps).toList();
    if (v.size() < 10)
        return; // a cell Qt made (an inserted row or column, a split): the defaults
    int i = 0;
    for (int *field : {&c.Color, &c.BorderColor, &c.BorderLightColor, &c.VisibleBorders, &c.BestWidth, &c.BestHeight,
                       &c.VAlign, &c.Padding})
        *field = v[i++].toInt();
    c.ExtraInt = FromMap<int>(v[i++]);
    c.ExtraStr = FromMap<QString>(v[i++]);
}

// Sets only what Qt shows, with border, padding and spacing held to 0 to 100. The format may come
// from a table that already has a look, so width and background are cleared when the table names
// none; otherwise the old ones would remain.
void ApplyTableLook(QTextTableFormat &tf, const RVTable &t)
{
    tf.setBorder(qBound(0, t.BorderWidth, 100));
    tf.setCellPadding(qBound(0, t.CellPadding, 100));
    tf.setCellSpacing(qBound(0, t.CellSpacing, 100));
    tf.setBorderBrush(ColorToQColor(t.BorderColor, Qt::black));
    tf.setBorderStyle(t.BorderWidth > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    // A positive width is in pixels and a negative one in percent: -50 gives 50 percent, and -150
    // is cut to 100.
    if (t.BestWidth > 0)
        tf.setWidth(QTextLength(QTextLength::FixedLength, t.BestWidth));
    else if (t.BestWidth < 0)
        tf.setWidth(QTextLength(QTextLength::PercentageLength, qMin(100, -t.BestWidth)));
    else
        tf.clearProperty(QTextFormat::FrameWidth);
    if (t.Color != kColorNone && t.Color != kColorDefault)
        tf.setBackground(ColorToQColor(t.Color));
    else
        tf.clearBackground();
}

// Each side is replaced on its own, without keeping the proportions: a picture of 100 by 50 with
// an extra width of 300 becomes 300 by 50. Values of 0 or less count as not set, and 32000 is the
// upper limit.
QSizeF PictureItemSize(const RVItem &item)
{
    // A size set through the item's extra properties wins over the picture's.
    QSizeF size = item.Picture.DisplaySize();
    if (item.ExtraInt.value(rvepImageWidth, 0) > 0)
        size.setWidth(qMin(item.ExtraInt.value(rvepImageWidth), 32000));
    if (item.ExtraInt.value(rvepImageHeight, 0) > 0)
        size.setHeight(qMin(item.ExtraInt.value(rvepImageHeight), 32000));
    return size;
}

// ---- drawing of object items ----

QSizeF RVObjectHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    // An id the store does not hold gets a small fixed size here, and drawObject paints nothing
    // for it.
    const RVItem *item = m_mapping.StoredItem(format.intProperty(rvfpItemId));
    if (!item)
        return QSizeF(8, 8);
    // Room for items that span the line. The page width stands in while no text width is set, and
    // 40 is the least: a text width of 600 with a margin of 10 gives 600 - 20 - 8 = 572.
    const qreal lineWidth = qMax<qreal>(40, (doc->textWidth() > 0 ? doc->textWidth() : doc->pageSize().width())
                                                - 2 * doc->documentMargin() - 8);
    switch (item->StyleNo) {
    case rvsPicture: case rvsHotPicture: return PictureItemSize(*item);
    case rvsControl: return item->Control ? QSizeF(item->Control->Size()) : QSizeF(24, 18);
    case rvsBreak: return QSizeF(lineWidth, qBound(1, item->Break.Width, 100) + 6);
    case rvsPageBreak: return QSizeF(lineWidth, 6);
    case rvsListMarker: {
        // The font must stay the same as in drawObject, or the marker would be painted in a space
        // measured for another font.
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        return QSizeF(QFontMetricsF(f).horizontalAdvance(format.stringProperty(rvfpMarkerText)) + 6,
                      QFontMetricsF(f).height());
    }
    default: return QSizeF(8, 8);
    }
}

void RVObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const RVItem *item = m_mapping.StoredItem(format.intProperty(rvfpItemId));
    if (!item)
        return;
    // Saved and restored around the switch, so that pens and fonts set here do not reach the text
    // painted afterwards.
    painter->save();
    switch (item->StyleNo) {
    case rvsPicture: case rvsHotPicture: {
        const QImage img = item->Picture.Image();
        // A picture that gives no image shows as a red box with a diagonal. The box is one unit
        // smaller so that its right and bottom lines fall inside the rectangle.
        if (img.isNull()) {
            painter->setPen(QPen(Qt::red, 1));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            painter->drawLine(rect.topLeft(), rect.bottomRight());
        } else {
            painter->drawImage(rect, img);
        }
        break;
    }
    case rvsControl:
        if (item->Control)
            item->Control->Paint(*painter, rect);
        break;
    case rvsBreak: {
        // The same limits on the width as in intrinsicSize, which adds 6 to leave space around the
        // line.
        painter->setPen(QPen(ColorToQColor(item->Break.Color, Qt::black), qBound(1, item->Break.Width, 100)));
        const qreal y = rect.center().y();
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        break;
    }
    case rvsPageBreak:
        painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter->drawLine(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
        break;
    case rvsListMarker: {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        painter->setFont(f);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, format.stringProperty(rvfpMarkerText));
        break;
    }
    default: break;
    }
    painter->restore();
}

// ---- building ----

RVTextMapping::RVTextMapping(QTextDocument *doc)
    : m_doc(doc), m_style(std::make_shared<RVStyle>(RVStyle::MakeDefault())), m_handler(new RVObjectHandler(*this, doc))
{
    m_doc->documentLayout()->registerHandler(kRVObjectType, m_handler);
    KeepDefaultFontPlain(m_doc);
}

RVTextMapping::~RVTextMapping()
{
    // The handler was made with a reference to this mapping, so a document that outlives the
    // mapping must stop calling it.
    if (m_doc && m_doc->documentLayout())
        m_doc->documentLayout()->unregisterHandler(kRVObjectType, m_handler);
}

// Returns nullptr for an id with nothing stored, which is the normal case for plain text without
// extras. The pointer must not be kept across Build, which clears the store.
const RVItem *RVTextMapping::StoredItem(int id) const
{
    auto it = m_store.find(id);
    return it == m_store.end() ? nullptr : &it->second;
}

// The generation goes up before the caller has changed anything, since the change is made later
// through the returned pointer and cannot be noticed here.
RVItem *RVTextMapping::StoredItemMutable(int id)
{
    ++m_storeGeneration;
    auto it = m_store.find(id);
    return it == m_store.end() ? nullptr : &it->second;
}

// Takes a new item id on each call. Read joins neighbouring runs only when their ids agree, so
// text inserted with this format becomes an item of its own. An invalid style number falls back to
// style 0, and with an empty sheet the format holds just the number, id and tag.
QTextCharFormat RVTextMapping::MakeTextFormat(int styleNo, const QString &tag)
{
    if (!m_style->TextStyles.IsValid(styleNo))
        styleNo = 0;
    QTextCharFormat f = m_style->TextStyles.IsEmpty() ? QTextCharFormat() : TextStyleCharFormat(m_style->TextStyles[styleNo]);
    f.setProperty(rvfpStyleNo, styleNo);
    f.setProperty(rvfpItemId, NewItemId());
    if (!tag.isEmpty()) {
        f.setProperty(rvfpTag, tag);
        if (f.isAnchor())
            f.setAnchorHref(tag);
    }
    return f;
}

// Gives the item an id and stores a copy only when Qt cannot hold all of it: callers pass
// keepPayload for tabs, objects and tables, while text is stored just for a checkpoint, extras or
// a vertical alignment off the baseline. The id is returned either way. Text is removed from the
// copy because the QTextDocument holds the current text, and a stale one must not come back.
int RVTextMapping::Remember(const RVItem &item, bool keepPayload)
{
    ++m_storeGeneration;
    const int id = NewItemId();
    const bool extras = item.Checkpoint || !item.ExtraInt.isEmpty() || !item.ExtraStr.isEmpty() || item.VAlign != rvvaBaseline;
    if (keepPayload || extras) {
        RVItem copy = item;
        if (copy.IsText())
            copy.Text.clear();
        if (copy.Table)
            for (int r = 0; r < copy.Table->RowCount(); ++r)
                for (int c = 0; c < copy.Table->ColCount(); ++c)
                    if (RVTableCell *cell = copy.Table->Cell(r, c))
                        cell->Doc.Clear(); // the cells' items live in the QTextDocument
        m_store.emplace(id, std::move(copy));
    }
    return id;
}

// Counts the marker even when its list is not valid, and then shows a bullet. With StartFrom 1,
// three markers of one level get 1, 2, 3, while markers of another level count under their own
// key. The caller's counters are passed on into table cells, so numbering runs on through them.
QString RVTextMapping::MarkerText(const RVItem &item, QHash<quint64, int> &counters) const
{
    const quint64 key = (quint64(quint32(item.Marker.ListNo)) << 32) | quint32(item.Marker.Level);
    int &n = counters[key];
    n = item.Marker.UseStartFrom ? item.Marker.StartFrom : (n == 0 ? item.Marker.StartFrom : n + 1);
    if (!m_style->ListStyles.IsValid(item.Marker.ListNo))
        return QString(QChar(0x2022));
    const RVListStyle &list = m_style->ListStyles[item.Marker.ListNo];
    if (list.Levels.empty())
        return QString(QChar(0x2022));
    return list.Levels[size_t(qBound(0, item.Marker.Level, int(list.Levels.size()) - 1))].MarkerText(n);
}

void RVTextMapping::Build(const RVDocument &src) { Build(src, src.Layout.LeftMargin, nullptr); }

// The style sheet must be taken over before BuildItems, which looks up formats in it. Clearing the
// store makes every pointer from StoredItem invalid.
void RVTextMapping::Build(const RVDocument &src, int documentMargin, const std::function<void(QTextDocument &)> &finish)
{
    m_style = src.StylePtr();
    m_store.clear();
    ++m_storeGeneration;
    m_doc->clear();
    m_doc->setDocumentMargin(qBound(0, documentMargin, 1000));
    QTextCursor c(m_doc);
    // Everything up to endEditBlock, including what finish does, is one edit for Qt, so the layout
    // is not brought up to date after each inserted item.
    c.beginEditBlock();
    QHash<quint64, int> counters;
    // Gets one entry for each root item, in order. Items inside table cells are not listed, and a
    // table too empty to insert gets 0.
    m_rootIds.clear();
    m_rootIds.reserve(src.Items().size());
    BuildItems(c, src.Items(), true, counters, &m_rootIds);
    if (finish)
        finish(*m_doc);
    c.endEditBlock();
}

// Works on a copy because the first item's ParaStart is replaced by the caller's choice. Counters
// start empty, so inserted list markers do not continue the numbering of the text around them.
// With intoFreshBlock the first item takes over the empty block at the cursor instead of opening
// another.
void RVTextMapping::InsertItems(QTextCursor &cursor, const std::vector<RVItem> &items, bool firstStartsParagraph,
                                bool intoFreshBlock)
{
    QHash<quint64, int> counters;
    std::vector<RVItem> copy = items;
    if (!copy.empty())
        copy.front().ParaStart = firstStartsParagraph;
    BuildItems(cursor, copy, intoFreshBlock, counters);
}

// Writes the items at the cursor and leaves it after the last one. For each item it takes an id,
// makes a format with that id, opens or takes over a block where a paragraph starts, and then
// inserts the text or one object character. Table cells come back here through InsertTable with
// the same counters.
void RVTextMapping::BuildItems(QTextCursor &c, const std::vector<RVItem> &items, bool firstInFrame, QHash<quint64, int> &counters,
                              std::vector<int> *ids)
{
    // Formats per text style, made once, and only for the styles used: every table cell
    // comes through here, and the sheet may hold many styles.
    std::vector<std::optional<QTextCharFormat>> styleFormats(size_t(m_style->TextStyles.Count()));
    auto textFormat = [&](int styleNo, const QString &tag, int id) {
        if (!m_style->TextStyles.IsValid(styleNo))
            styleNo = 0;
        QTextCharFormat f;
        if (!styleFormats.empty()) {
            std::optional<QTextCharFormat> &made = styleFormats[size_t(styleNo)];
            if (!made)
                made = TextStyleCharFormat(m_style->TextStyles[styleNo]);
            f = *made;
        }
        // Number, id and tag go into the copy f. The cached format is shared by all items of the
        // style and must stay free of them.
        f.setProperty(rvfpStyleNo, styleNo);
        f.setProperty(rvfpItemId, id);
        if (!tag.isEmpty()) {
            f.setProperty(rvfpTag, tag);
            if (f.isAnchor())
                f.setAnchorHref(tag);
        }
        return f;
    };
    auto blockFormat = [&](int paraNo) {
        QTextBlockFormat bf = m_style->ParaStyles.IsValid(paraNo) ? ParaStyleBlockFormat(m_style->ParaStyles[paraNo]) : QTextBlockFormat();
        // The number lets Read find the paragraph style again. An invalid one is written as 0 and
        // gets a plain block format.
        bf.setProperty(rvfpParaNo, m_style->ParaStyles.IsValid(paraNo) ? paraNo : 0);
        return bf;
    };

    bool freshBlock = firstInFrame; // the cursor stands in an empty block no item has taken
    for (size_t i = 0; i < items.size(); ++i) {
        const RVItem &item = items[i];
        // A table stands between blocks, so the item after it starts a paragraph even when its
        // ParaStart is false.
        const bool startsPara = item.ParaStart || item.StyleNo == rvsTable || (i > 0 && items[i - 1].StyleNo == rvsTable);
        if (item.StyleNo == rvsTable) {
            if (!item.Table || item.Table->RowCount() == 0 || item.Table->ColCount() == 0) {
                // Keeps the ids in step with the items although nothing is inserted.
                if (ids)
                    ids->push_back(0);
                continue;
            }
            // After a table the cursor already stands in the empty block behind it, so a second
            // table in a row, like one at the start of a cell, needs no block of its own.
            if (!freshBlock)
                c.insertBlock(blockFormat(item.ParaNo), QTextCharFormat());
            // Relies on Remember being the first thing in InsertTable to take an id. Any id taken
            // between here and there would make this entry point to another item.
            if (ids)
                ids->push_back(m_lastId + 1); // the table's own id, taken first
            InsertTable(c, item, counters);
            freshBlock = true;
            continue;
        }
        int id = 0;
        QTextCharFormat fmt;
        if (item.IsText() || item.StyleNo == rvsTab) {
            id = Remember(item, item.StyleNo == rvsTab);
            // A tab has its own StyleNo, so its text style is kept in ExtraInt under key 0; Read
            // writes it back there.
            fmt = textFormat(item.IsText() ? item.StyleNo : item.ExtraInt.value(0, 0), item.Tag, id);
        } else {
            id = Remember(item, true);
            fmt.setObjectType(kRVObjectType);
            fmt.setProperty(rvfpItemId, id);
            if (item.VAlign == rvvaMiddle || item.VAlign == rvvaAbsMiddle)
                fmt.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            else if (item.VAlign == rvvaAbsTop)
                fmt.setVerticalAlignment(QTextCharFormat::AlignTop);
            else if (item.VAlign == rvvaAbsBottom)
                fmt.setVerticalAlignment(QTextCharFormat::AlignBottom);
            if (item.StyleNo == rvsListMarker)
                fmt.setProperty(rvfpMarkerText, MarkerText(item, counters));
        }
        if (ids)
            ids->push_back(id);
        // The first item takes over a fresh block even if it does not start a paragraph. A second
        // block would leave an empty paragraph before it.
        if (startsPara || (i == 0 && freshBlock)) {
            if (freshBlock) {
                c.setBlockFormat(blockFormat(item.ParaNo));
                // Merged, not set: in a table cell this format also holds the cell's own
                // (span, padding, background).
                c.setBlockCharFormat(MergedStyleChars(c.blockCharFormat(), fmt));
            } else {
                // The format is also given to the block itself. An empty paragraph has no
                // characters, and Read then finds its id, style and tag in the block's character
                // format.
                c.insertBlock(blockFormat(item.ParaNo), fmt);
            }
        } else if (item.LineBreak) {
            c.insertText(QString(QChar::LineSeparator), c.charFormat().hasProperty(rvfpItemId) ? c.charFormat() : fmt);
        }
        freshBlock = false;
        switch (item.StyleNo) {
        case rvsTab: c.insertText(QStringLiteral("\t"), fmt); break;
        case rvsPageBreak: {
            c.insertText(QString(QChar::ObjectReplacementCharacter), fmt);
            // Changes a copy of the current block format, so the paragraph number and margins set
            // above stay in place.
            QTextBlockFormat bf = c.blockFormat();
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            c.setBlockFormat(bf);
            break;
        }
        default:
            if (item.IsText()) {
                // Empty text inserts no character. When it starts a paragraph, the block's
                // character format set above already carries its id.
                if (!item.Text.isEmpty())
                    c.insertText(item.Text, fmt);
                else
                    c.setCharFormat(fmt);
            } else {
                c.insertText(QString(QChar::ObjectReplacementCharacter), fmt);
            }
            break;
        }
    }
}

// Works in two passes. The first reads each cell's stored properties and finds out whether any
// cell departs from the table's border; the second writes the result to all cells. A single such
// cell switches the whole table to collapsed borders with every side given explicitly. Otherwise
// the side borders are cleared and the table's own border does the drawing. It relies on the
// stored properties alone, so WriteTableProps and WriteCellProps must have run before.
void ApplyCellBorders(QTextTable *table)
{
    RVTable t(0, 0);
    ReadTableProps(table->format(), t);
    std::vector<std::pair<QTextTableCell, RVTableCell>> cells;
    bool own = false;
    for (int r = 0; r < table->rows(); ++r)
        for (int col = 0; col < table->columns(); ++col) {
            const QTextTableCell qc = table->cellAt(r, col);
            // For a covered position Qt returns the spanning cell, whose row and column differ
            // from the ones asked for. Skipping it means each cell is collected once.
            if (qc.row() != r || qc.column() != col)
                continue; // covered by a span
            RVTableCell cell;
            ReadCellProps(qc.format(), cell);
            own = own || !CellBordersFollowTable(t, cell);
            cells.emplace_back(qc, std::move(cell));
        }
    QTextTableFormat tf = table->format();
    if (tf.borderCollapse() != own) {
        tf.setBorderCollapse(own);
        table->setFormat(tf);
    }
    // One row per side: the bit in VisibleBorders, then the Qt properties for width, brush and
    // style.
    static const int kSides[4][4] = {
        {rvcbLeft, QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellLeftBorderStyle},
        {rvcbTop, QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellTopBorderStyle},
        {rvcbRight, QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellRightBorderStyle},
        {rvcbBottom, QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush,
         QTextFormat::TableCellBottomBorderStyle}};
    for (auto &[qc, cell] : cells) {
        // Starting from the cell's current format keeps its span, padding, background and stored
        // properties; only the border properties below change.
        QTextTableCellFormat cf = qc.format().toTableCellFormat();
        const QBrush brush(ColorToQColor(CellBorderColorOf(t, cell), Qt::black));
        for (const auto &side : kSides) {
            if (!own) {
                for (int k = 1; k < 4; ++k)
                    cf.clearProperty(side[k]);
                continue;
            }
            // A hidden side gets width 0 and no style instead of being left out. For a cell border
            // width of 30 the visible sides are drawn at 20, the limit.
            const bool shown = t.CellBorderWidth > 0 && (cell.VisibleBorders & side[0]) != 0;
            cf.setProperty(side[1], shown ? qreal(qMin(t.CellBorderWidth, 20)) : qreal(0));
            cf.setProperty(side[2], brush);
            cf.setProperty(side[3], int(shown ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None));
        }
        // Cells whose format would stay the same are not written, which spares the document a
        // change.
        if (cf != qc.format())
            qc.setFormat(cf);
    }
}

// Needs a table with at least one row and column, which BuildItems checks. The order matters: the
// id first, then cell formats, spans, contents and borders. Spans are merged while the cells are
// still empty, so Qt has no text to move, and contents then go into the final cells.
void RVTextMapping::InsertTable(QTextCursor &c, const RVItem &item, QHash<quint64, int> &counters)
{
    const RVTable &t = *item.Table;
    const int id = Remember(item, true);
    QTextTableFormat tf;
    tf.setProperty(rvfpItemId, id);
    ApplyTableLook(tf, t);
    WriteTableProps(tf, t);
    QTextTable *table = c.insertTable(t.RowCount(), t.ColCount(), tf);
    // Cell formats first: setting a cell's format afterwards would drop its span.
    for (int r = 0; r < t.RowCount(); ++r)
        for (int col = 0; col < t.ColCount(); ++col) {
            const RVTableCell *cell = t.Cell(r, col);
            if (!cell)
                continue;
            QTextTableCell qc = table->cellAt(r, col);
            QTextTableCellFormat cf = qc.format().toTableCellFormat();
            if (cell->Color != kColorNone && cell->Color != kColorDefault)
                cf.setBackground(ColorToQColor(cell->Color));
            // 0 is a padding of the cell's own, while -1 sets nothing and leaves the table's
            // padding in force.
            if (cell->Padding >= 0)
                cf.setPadding(qMin(cell->Padding, 100));
            WriteCellProps(cf, *cell);
            qc.setFormat(cf);
        }
    for (int r = 0; r < t.RowCount(); ++r)
        for (int col = 0; col < t.ColCount(); ++col)
            if (const RVTableCell *cell = t.Cell(r, col))
                if (cell->RowSpan > 1 || cell->ColSpan > 1)
                    table->mergeCells(r, col, cell->RowSpan, cell->ColSpan);
    for (int r = 0; r < t.RowCount(); ++r)
        for (int col = 0; col < t.ColCount(); ++col)
            if (const RVTableCell *cell = t.Cell(r, col)) {
                QTextCursor cc = table->cellAt(r, col).firstCursorPosition();
                BuildItems(cc, cell->Doc.Items(), true, counters);
            }
    // Comes after the merging, so that the walk over the cells meets each spanning cell once and
    // writes to the final formats.
    ApplyCellBorders(table);
    // Moves past the table into the block behind it, which BuildItems then treats as fresh.
    c.setPosition(table->lastPosition() + 1);
}

// ---- reading back ----

namespace {
// State of one Read call; a table cell is read by a call of its own and so gets its own state.
// items and where grow together and share their indexes. linear is the next position in the text
// as a plain count, and paraStart, paraNo and pendingLineBreak describe how the next pushed item
// begins.
struct ReadState {
    std::vector<RVItem> items;
    std::vector<RVMappedItem> where;
    std::unordered_set<int> seen;
    int linear = 0;
    bool pendingLineBreak = false;
    bool paraStart = true;
    int paraNo = 0;
};
} // namespace

// The end leaves out the final paragraph separator that Qt counts: a document with just "abc" has
// 4 characters and the bounds 0 and 3.
std::pair<int, int> RVTextMapping::ScopeBounds(const RVScope &scope) const
{
    if (scope.IsRoot())
        return {0, m_doc->characterCount() - 1};
    const QTextTableCell cell = scope.Table->cellAt(scope.Row, scope.Col);
    return {cell.firstPosition(), cell.lastPosition()};
}

// Costs as much as a full Read, whose document is dropped.
std::vector<RVMappedItem> RVTextMapping::Positions(const RVScope &scope) const
{
    std::vector<RVMappedItem> where;
    Read(scope, &where);
    return where;
}

// Builds new items from the scope's blocks and tables without changing the QTextDocument. Text,
// tags, style numbers and spans come from Qt, the rest from the store. When where is given, it
// receives one entry for each item, at the same index.
RVDocument RVTextMapping::Read(const RVScope &scope, std::vector<RVMappedItem> *where) const
{
    ++m_reads;
    ReadState st;
    // Restores what the QTextDocument does not carry: checkpoint, extras, payload. An id met
    // again (text copied inside the editor) gets the payload but not the checkpoint.
    auto applyStored = [&](RVItem &item, int id) {
        const RVItem *stored = StoredItem(id);
        const bool first = st.seen.insert(id).second;
        if (!stored)
            return;
        if (first)
            item.Checkpoint = stored->Checkpoint;
        item.ExtraInt = stored->ExtraInt;
        item.ExtraStr = stored->ExtraStr;
        item.VAlign = stored->VAlign;
    };
    // Every item enters the list here, and paragraph start, line break and paragraph number are
    // taken from the state, not from the item passed in. Each new line counts one linear position:
    // the paragraphs "ab" and "cd" start at 0 and 3, which is 2 characters and 1 break. The state
    // is then reset so that the next item continues the line.
    auto push = [&](RVItem &&item, int qtStart, int qtEnd, int length, int id) {
        const bool isFirst = st.items.empty();
        item.ParaNo = st.paraNo;
        item.ParaStart = st.paraStart || isFirst;
        item.LineBreak = !item.ParaStart && st.pendingLineBreak;
        if (!isFirst && item.FromNewLine())
            st.linear += 1;
        st.paraStart = false;
        st.pendingLineBreak = false;
        RVMappedItem m;
        m.QtStart = qtStart;
        m.QtEnd = qtEnd;
        m.LinearStart = st.linear;
        m.Length = length;
        m.Id = id;
        st.linear += length;
        st.items.push_back(std::move(item));
        st.where.push_back(m);
    };

    std::function<void(QTextFrame::iterator, QTextFrame::iterator, bool)> readFrame;
    // Reads the cells by calling Read for each, and enters the table as a single item of length 1.
    // Rows, columns and spans come from Qt, so changes made in the editor are kept.
    auto readTable = [&](QTextTable *table) {
        RVItem item;
        item.StyleNo = rvsTable;
        const int id = table->format().intProperty(rvfpItemId);
        const RVItem *stored = StoredItem(id);
        const int rows = table->rows(), cols = table->columns();
        auto t = std::make_unique<RVTable>(rows, cols, m_style);
        ReadTableProps(table->format(), *t);
        if (stored)
            item.ParaNo = stored->ParaNo;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell qc = table->cellAt(r, c);
                // Covered positions become empty cells in the RVTable, in line with its rule for
                // merged cells.
                if (qc.row() != r || qc.column() != c) {
                    t->SetCell(r, c, nullptr);
                    continue;
                }
                auto cell = std::make_unique<RVTableCell>(m_style);
                ReadCellProps(qc.format(), *cell);
                cell->RowSpan = qc.rowSpan();
                cell->ColSpan = qc.columnSpan();
                cell->Doc = Read(RVScope{table, r, c});
                t->SetCell(r, c, std::move(cell));
            }
        item.Table = std::move(t);
        applyStored(item, id);
        const int paraNo = item.ParaNo;
        // push takes the paragraph number from the state, so the table's own number has to be put
        // there first.
        st.paraStart = true;
        st.paraNo = paraNo;
        push(std::move(item), table->firstPosition(), table->lastPosition() + 1, 1, id);
        st.where.back().Table = table;
        // Whatever follows the table starts a new paragraph.
        st.paraStart = true;
    };

    auto readBlock = [&](const QTextBlock &block, bool nextToTable, bool onlyBlock) {
        st.paraStart = true;
        st.pendingLineBreak = false;
        st.paraNo = block.blockFormat().intProperty(rvfpParaNo);
        if (!m_style->ParaStyles.IsValid(st.paraNo))
            st.paraNo = 0;
        if (block.length() <= 1) {
            const QTextCharFormat bcf = block.charFormat();
            // An item id on the block shows that an item stands for the empty paragraph, so it is
            // kept even beside a table. An empty block without one is dropped only there or when
            // it is alone in its frame; elsewhere it is an empty paragraph.
            if (!bcf.hasProperty(rvfpItemId) && (nextToTable || onlyBlock))
                return; // the block Qt keeps around tables and in empty cells
            RVItem item = RVItem::MakeText(QString(), bcf.intProperty(rvfpStyleNo));
            item.Tag = bcf.stringProperty(rvfpTag);
            applyStored(item, bcf.intProperty(rvfpItemId));
            push(std::move(item), block.position(), block.position(), 0, bcf.intProperty(rvfpItemId));
            return;
        }
        // Id of the text run pushed last, or -1 when the next run must not be joined to it.
        int lastId = -1;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat fmt = frag.charFormat();
            const QString text = frag.text();
            const int base = frag.position();
            const int id = fmt.intProperty(rvfpItemId);
            if (fmt.objectType() == kRVObjectType) {
                // Equal formats share one fragment, so an object copied next to itself gives one
                // fragment with two characters. Each becomes an item, and only the first one met
                // keeps the checkpoint.
                for (int k = 0; k < text.size(); ++k) {
                    const RVItem *stored = StoredItem(id);
                    if (!stored)
                        continue;
                    RVItem item = *stored;
                    const bool first = st.seen.insert(id).second;
                    if (!first)
                        item.Checkpoint.reset();
                    push(std::move(item), base + k, base + k + 1, 1, id);
                }
                lastId = -1;
                continue;
            }
            const int styleNo = m_style->TextStyles.IsValid(fmt.intProperty(rvfpStyleNo)) ? fmt.intProperty(rvfpStyleNo) : 0;
            const QString tag = fmt.stringProperty(rvfpTag);
            int runStart = 0;
            // Turns the characters from runStart up to end into an item, and does nothing for an
            // empty run.
            auto flushRun = [&](int end) {
                if (end <= runStart)
                    return;
                const QString run = text.mid(runStart, end - runStart);
                // Qt may split one item into several fragments. If "Hel" and "lo" carry the same
                // id, style and tag, they become one item of length 5. After a line break they
                // must stay apart, since the second part begins a new line.
                if (lastId == id && !st.items.empty() && st.items.back().IsText() && !st.pendingLineBreak
                    && st.items.back().StyleNo == styleNo && st.items.back().Tag == tag) {
                    st.items.back().Text += run;
                    st.where.back().QtEnd = base + end;
                    st.where.back().Length += int(run.size());
                    st.linear += int(run.size());
                    return;
                }
                RVItem item = RVItem::MakeText(run, styleNo);
                item.Tag = tag;
                applyStored(item, id);
                push(std::move(item), base + runStart, base + end, int(run.size()), id);
                lastId = id;
            };
            for (int k = 0; k < text.size(); ++k) {
                const QChar ch = text[k];
                // These characters end a run and are not part of its text. "a", a tab and "b" give
                // three items at linear positions 0, 1 and 2.
                if (ch == QChar::LineSeparator || ch == QLatin1Char('\t') || ch == QChar::ObjectReplacementCharacter
                    || ch == QChar::ParagraphSeparator) {
                    flushRun(k);
                    runStart = k + 1;
                    if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) {
                        // For "a", two breaks and "b", the second break pushes an empty item, and
                        // the three items start at 0, 2 and 3, just as in the plain text.
                        if (st.pendingLineBreak) // two breaks in a row: an empty line between them
                            push(RVItem::MakeText(QString(), styleNo), base + k, base + k, 0, 0);
                        st.pendingLineBreak = true;
                    } else if (ch == QLatin1Char('\t')) {
                        const RVItem *stored = StoredItem(id);
                        // A tab typed in the editor carries the id of the surrounding text, so the
                        // store has no tab for it and a new item is made.
                        RVItem tab = stored && stored->StyleNo == rvsTab ? *stored : RVItem();
                        tab.StyleNo = rvsTab;
                        tab.ExtraInt[0] = styleNo;
                        st.seen.insert(id);
                        push(std::move(tab), base + k, base + k + 1, 1, id);
                    }
                    lastId = -1;
                }
            }
            // The text after the last separator has no character behind it to end its run.
            flushRun(int(text.size()));
        }
        // The position is that of the block's closing separator: a block at 10 holding "ab" and a
        // break has length 4, so the empty line lies at 13.
        if (st.pendingLineBreak) // a break at the end of the paragraph: an empty last line
            push(RVItem::MakeText(QString(), st.items.empty() ? 0 : (st.items.back().IsText() ? st.items.back().StyleNo : 0)),
                 block.position() + block.length() - 1, block.position() + block.length() - 1, 0, 0);
    };

    // The parts are collected first so that each block can look at the part before and the part
    // after it. A frame that is not a table adds its items to the same list, as if its blocks
    // stood in the parent.
    readFrame = [&](QTextFrame::iterator it, QTextFrame::iterator end, bool) {
        std::vector<QTextFrame::iterator> parts;
        for (; it != end; ++it)
            parts.push_back(it);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (QTextFrame *f = parts[i].currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(f))
                    readTable(table);
                else
                    readFrame(f->begin(), f->end(), false);
                continue;
            }
            const QTextBlock block = parts[i].currentBlock();
            if (!block.isValid())
                continue;
            // Tells readBlock that an empty block may be there just because Qt keeps one around a
            // table.
            const bool nextToTable = (i > 0 && parts[i - 1].currentFrame()) || (i + 1 < parts.size() && parts[i + 1].currentFrame());
            readBlock(block, nextToTable, parts.size() == 1);
        }
    };

    // Both ways use the same walk, because a cell gives the same kind of frame iterators as the
    // root frame.
    if (scope.IsRoot()) {
        readFrame(m_doc->rootFrame()->begin(), m_doc->rootFrame()->end(), true);
    } else {
        const QTextTableCell cell = scope.Table->cellAt(scope.Row, scope.Col);
        readFrame(cell.begin(), cell.end(), true);
    }

    RVDocument out(m_style);
    for (auto &item : st.items)
        out.Items().push_back(std::move(item));
    // Moved out last, once no more entries can be added.
    if (where)
        *where = std::move(st.where);
    return out;
}

} // namespace qv
