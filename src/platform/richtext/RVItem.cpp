/*
 * Implements the items of a rich text document: pictures decoded on demand from their stored
 * bytes, deep copying and comparison of items, and tables with merged cells. An item carries
 * fields common to all kinds plus a payload for pictures, breaks, markers, controls or tables, and
 * StyleNo decides which payload counts. A table keeps its cells in one row-by-row array in which a
 * null slot is a position covered by a merged cell, so code that walks the cells has to expect
 * nulls. Impossible table sizes, positions and merges are reported by throwing Exception.
 */
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QBuffer>
#include <QImageReader>

namespace qv {

bool IsKnownItemStyle(int styleNo)
{
    // Numbers from zero up are text styles; the other kinds are negative constants, and any
    // negative number not listed here is unknown.
    return styleNo >= 0 || styleNo == rvsBreak || styleNo == rvsPicture || styleNo == rvsHotPicture
        || styleNo == rvsControl || styleNo == rvsTab || styleNo == rvsListMarker
        || styleNo == rvsPageBreak || styleNo == rvsTable;
}

QImage RVPicture::Image() const
{
    if (Data.isEmpty())
        return QImage();
    // With an image cached, the cheap shared-buffer test comes first and the bytes are compared
    // only when the buffers differ. With a null cache, a key equal to Data means these bytes
    // already failed to decode, so they are not tried again.
    if (m_cache.isNull() ? m_cacheKey != Data || m_cacheKey.isNull() : !m_cacheKey.isSharedWith(Data) && m_cacheKey != Data) {
        QBuffer buffer;
        buffer.setData(Data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, Format.isEmpty() ? QByteArray() : Format);
        // Guard against pictures that claim huge sizes.
        reader.setAllocationLimit(256);
        m_cache = reader.read();
        // The stored format name may not match the bytes, so a second reader detects the format
        // itself. The first reader may have moved the buffer's position, hence the seek.
        if (m_cache.isNull() && !Format.isEmpty()) {
            buffer.seek(0);
            QImageReader any(&buffer);
            any.setAllocationLimit(256);
            m_cache = any.read();
        }
        // Stored after a failed decode too, which is what prevents a new attempt on each call.
        m_cacheKey = Data;
    }
    return m_cache;
}

QSize RVPicture::DisplaySize() const
{
    QSize natural = Image().size();
    // A picture that cannot be decoded still gets a 32 by 32 box.
    if (natural.isEmpty())
        natural = QSize(32, 32);
    // Each side is chosen on its own: Width 100 and Height 0 on a 40 by 30 image give 100 by 30.
    int w = Width > 0 ? Width : natural.width();
    int h = Height > 0 ? Height : natural.height();
    return QSize(qMin(w, 32000), qMin(h, 32000));
}

RVPicture RVPicture::FromImage(const QImage &image, const QByteArray &format)
{
    RVPicture p;
    QBuffer buffer(&p.Data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format.constData());
    p.Format = format;
    return p;
}

RVPicture RVPicture::FromData(const QByteArray &data, const QByteArray &format)
{
    RVPicture p;
    p.Data = data;
    p.Format = format;
    // An unnamed format is read from the bytes; it stays empty if they are not recognised, and
    // Image() then leaves the detection to the reader.
    if (p.Format.isEmpty()) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        p.Format = QImageReader::imageFormat(&buffer);
    }
    return p;
}

// Defaulted here, where RVControl.h and RVTable.h are included, because destroying an owned table
// needs its complete type.
RVItem::RVItem() = default;
RVItem::~RVItem() = default;
RVItem::RVItem(RVItem &&) noexcept = default;
RVItem &RVItem::operator=(RVItem &&) noexcept = default;

// Copies deeply: the control is cloned and the table rebuilt, so the two items share neither. The
// list is written by hand, so a new field must be added here and in operator==.
RVItem::RVItem(const RVItem &o)
    : StyleNo(o.StyleNo), ParaNo(o.ParaNo), ParaStart(o.ParaStart), LineBreak(o.LineBreak), Text(o.Text),
      Tag(o.Tag), Checkpoint(o.Checkpoint), ExtraInt(o.ExtraInt), ExtraStr(o.ExtraStr), VAlign(o.VAlign),
      Picture(o.Picture), Break(o.Break), Marker(o.Marker),
      Control(o.Control ? o.Control->Clone() : nullptr),
      Table(o.Table ? std::make_unique<RVTable>(*o.Table) : nullptr)
{
}

RVItem &RVItem::operator=(const RVItem &o)
{
    if (this != &o) {
        // The copy is finished before this item is touched, so an exception while copying leaves
        // it unchanged. Moving from it then uses the move assignment instead of calling this
        // operator again.
        RVItem copy(o);
        *this = std::move(copy);
    }
    return *this;
}

RVItem RVItem::MakeText(const QString &text, int styleNo, int paraNo, bool paraStart)
{
    RVItem item;
    item.Text = text;
    item.StyleNo = styleNo;
    item.ParaNo = paraNo;
    item.ParaStart = paraStart;
    return item;
}

bool RVItem::operator==(const RVItem &o) const
{
    if (StyleNo != o.StyleNo || ParaNo != o.ParaNo || ParaStart != o.ParaStart || LineBreak != o.LineBreak
        || Text != o.Text || Tag != o.Tag || Checkpoint != o.Checkpoint || ExtraInt != o.ExtraInt
        || ExtraStr != o.ExtraStr || VAlign != o.VAlign)
        return false;
    // Only the payload that belongs to StyleNo is compared; leftovers in the others do not make
    // items differ. Two items that both lack their control or table are equal.
    switch (StyleNo) {
    case rvsPicture: case rvsHotPicture: return Picture == o.Picture;
    case rvsBreak: return Break == o.Break;
    case rvsListMarker: return Marker == o.Marker;
    case rvsControl: return (!Control && !o.Control) || (Control && o.Control && *Control == *o.Control);
    case rvsTable: return (!Table && !o.Table) || (Table && o.Table && *Table == *o.Table);
    default: return true;
    }
}

bool RVTableCell::operator==(const RVTableCell &o) const
{
    return Doc == o.Doc && Color == o.Color && BorderColor == o.BorderColor && BorderLightColor == o.BorderLightColor
        && VisibleBorders == o.VisibleBorders && BestWidth == o.BestWidth && BestHeight == o.BestHeight
        && VAlign == o.VAlign && Padding == o.Padding && RowSpan == o.RowSpan && ColSpan == o.ColSpan
        && ExtraInt == o.ExtraInt && ExtraStr == o.ExtraStr;
}

// The cell's own colour wins, then the table's cell border colour, then black; "none" and
// "default" both count as unset.
int CellBorderColorOf(const RVTable &table, const RVTableCell &cell)
{
    for (int c : {cell.BorderColor, table.CellBorderColor})
        if (c != kColorNone && c != kColorDefault)
            return c;
    return kColorBlack;
}

bool CellBordersFollowTable(const RVTable &table, const RVTableCell &cell)
{
    // Unset becomes black as in CellBorderColorOf, so a table and cell with no colours set compare
    // as equal.
    const int tableColor = table.BorderColor == kColorNone || table.BorderColor == kColorDefault ? kColorBlack : table.BorderColor;
    return table.BorderWidth > 0 && table.CellBorderWidth > 0 && cell.VisibleBorders == rvcbAll &&
           CellBorderColorOf(table, cell) == tableColor;
}

RVTable::RVTable(int rows, int cols, std::shared_ptr<RVStyle> style) : m_rows(rows), m_cols(cols)
{
    // The product is taken in 64 bits because 70000 by 70000 would overflow an int and could slip
    // under the limit of a million cells.
    if (rows < 0 || cols < 0 || qint64(rows) * cols > 1000000)
        throw Exception(QStringLiteral("A table of %1 by %2 cells cannot be made.").arg(rows).arg(cols));
    m_cells.resize(size_t(rows) * size_t(cols));
    // Made once before the loop, so all the cells share one default sheet.
    if (!style)
        style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    for (auto &c : m_cells)
        c = std::make_unique<RVTableCell>(style);
}

RVTable::RVTable(const RVTable &o)
    : BestWidth(o.BestWidth), Color(o.Color), BorderWidth(o.BorderWidth), BorderColor(o.BorderColor),
      BorderLightColor(o.BorderLightColor), BorderStyle(o.BorderStyle), CellBorderWidth(o.CellBorderWidth),
      CellBorderColor(o.CellBorderColor), CellBorderLightColor(o.CellBorderLightColor),
      CellBorderStyle(o.CellBorderStyle), CellPadding(o.CellPadding), CellSpacing(o.CellSpacing),
      BorderSpacing(o.BorderSpacing), ExtraInt(o.ExtraInt), ExtraStr(o.ExtraStr), Changed(o.Changed),
      m_rows(o.m_rows), m_cols(o.m_cols)
{
    // Null slots are copied as null, which keeps merged areas in the same places.
    m_cells.reserve(o.m_cells.size());
    for (const auto &c : o.m_cells)
        m_cells.push_back(c ? std::make_unique<RVTableCell>(*c) : nullptr);
}

RVTable &RVTable::operator=(const RVTable &o)
{
    if (this != &o) {
        RVTable copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Returns null for a slot covered by a merge and throws outside the table. The index runs row by
// row: with 3 columns, row 1, column 2 is slot 5.
RVTableCell *RVTable::Cell(int row, int col)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        throw Exception(QStringLiteral("There is no cell %1,%2 in a table of %3 by %4.").arg(row).arg(col).arg(m_rows).arg(m_cols));
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)].get();
}

const RVTableCell *RVTable::Cell(int row, int col) const { return const_cast<RVTable *>(this)->Cell(row, col); }

void RVTable::SetCell(int row, int col, std::unique_ptr<RVTableCell> cell)
{
    // Called only for its range check, which throws before the array is indexed.
    Cell(row, col);
    m_cells[size_t(row) * size_t(m_cols) + size_t(col)] = std::move(cell);
}

// All checks run before the first change, so a merge that throws leaves the table as it was.
void RVTable::MergeCells(int row, int col, int rowSpan, int colSpan)
{
    if (rowSpan < 1 || colSpan < 1 || row < 0 || col < 0 || row + rowSpan > m_rows || col + colSpan > m_cols)
        throw Exception(QStringLiteral("Cells %1,%2 spanning %3 by %4 lie outside the table.").arg(row).arg(col).arg(rowSpan).arg(colSpan));
    // Every cell of the block must be whole: present, or covered from inside the block. A
    // covered cell whose owner lies outside (a column span over a row span of imported HTML,
    // say) would give overlapping cells that no stream can hold.
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = col; c < col + colSpan; ++c) {
            const RVTableCell *cell = Cell(r, c);
            // For a 2 by 2 block at 0,0, a cell at 0,1 with ColSpan 2 ends at column 3, past the
            // block's edge at 2, so the merge is refused.
            if (cell && (r + cell->RowSpan > row + rowSpan || c + cell->ColSpan > col + colSpan))
                throw Exception(QStringLiteral("The cells to merge cut through a merged cell."));
            if (!cell) {
                bool ownerInside = false;
                // A merged cell sits at the top left of its area, so an owner can only be above or
                // to the left. For slot 1,0, a cell at 0,0 with RowSpan 2 qualifies: 0+2 > 1 and
                // 0+1 > 0.
                for (int orow = row; orow <= r && !ownerInside; ++orow)
                    for (int ocol = col; ocol <= c && !ownerInside; ++ocol) {
                        const RVTableCell *o = Cell(orow, ocol);
                        ownerInside = o && orow + o->RowSpan > r && ocol + o->ColSpan > c;
                    }
                if (!ownerInside)
                    throw Exception(QStringLiteral("The cells to merge cut through a merged cell."));
            }
        }
    RVTableCell *top = Cell(row, col);
    if (!top)
        throw Exception(QStringLiteral("The cells to merge cut through a merged cell."));
    // The other cells are destroyed along with their documents, and nothing is moved into the top
    // cell. Pointers to them obtained from Cell() are invalid afterwards.
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = col; c < col + colSpan; ++c)
            if (r != row || c != col)
                m_cells[size_t(r) * size_t(m_cols) + size_t(c)].reset();
    top->RowSpan = rowSpan;
    top->ColSpan = colSpan;
}

void RVTable::SetStyle(const std::shared_ptr<RVStyle> &style)
{
    for (auto &c : m_cells)
        if (c)
            c->Doc.SetStyle(style);
}

bool RVTable::operator==(const RVTable &o) const
{
    // Changed is copied with a table but not compared here. Equal dimensions are established
    // first, which lets the loop below index both arrays with the same i.
    if (m_rows != o.m_rows || m_cols != o.m_cols || BestWidth != o.BestWidth || Color != o.Color
        || BorderWidth != o.BorderWidth || BorderColor != o.BorderColor || BorderLightColor != o.BorderLightColor
        || BorderStyle != o.BorderStyle || CellBorderWidth != o.CellBorderWidth
        || CellBorderColor != o.CellBorderColor || CellBorderLightColor != o.CellBorderLightColor
        || CellBorderStyle != o.CellBorderStyle || CellPadding != o.CellPadding || CellSpacing != o.CellSpacing
        || BorderSpacing != o.BorderSpacing || ExtraInt != o.ExtraInt || ExtraStr != o.ExtraStr)
        return false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const auto &a = m_cells[i], &b = o.m_cells[i];
        // Slots match when both are null or both hold equal cells, so tables merged differently
        // are unequal.
        if (bool(a) != bool(b) || (a && !(*a == *b)))
            return false;
    }
    return true;
}

} // namespace qv
