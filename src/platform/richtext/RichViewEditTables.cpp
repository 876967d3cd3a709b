// Table editing in the editor: rows, columns, merged cells and properties. Qt's own table
// operations do the work, so each change is one step of the document's undo history; the
// table and cell properties travel in the Qt formats and follow their cells.

#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QTextCursor>
#include <QTextTable>

namespace qv {

namespace {
QTextTable *TableItem(const std::vector<RVMappedItem> &where, int itemNo)
{
    if (itemNo < 0 || itemNo >= int(where.size()) || !where[size_t(itemNo)].Table)
        throw Exception(QStringLiteral("Item %1 is no table.").arg(itemNo));
    return where[size_t(itemNo)].Table;
}

// Whether a block of cells can become one cell: every cell it touches lies wholly inside.
bool BlockIsWhole(QTextTable *t, int row, int col, int rowSpan, int colSpan)
{
    if (row < 0 || col < 0 || rowSpan < 1 || colSpan < 1 || row + rowSpan > t->rows() || col + colSpan > t->columns())
        return false;
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = col; c < col + colSpan; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() < row || cell.column() < col || cell.row() + cell.rowSpan() > row + rowSpan
                || cell.column() + cell.columnSpan() > col + colSpan)
                return false;
        }
    return true;
}
} // namespace

bool RVEditorBase::TableInsertRows(int tableItemNo, int row, int count)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || count < 1 || row < 0 || row > t->rows())
        return false;
    if (row == t->rows())
        t->appendRows(count);
    else
        t->insertRows(row, count);
    return true;
}

bool RVEditorBase::TableInsertCols(int tableItemNo, int col, int count)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || count < 1 || col < 0 || col > t->columns())
        return false;
    if (col == t->columns())
        t->appendColumns(count);
    else
        t->insertColumns(col, count);
    return true;
}

bool RVEditorBase::TableDeleteRows(int tableItemNo, int row, int count)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || count < 1 || row < 0 || row + count > t->rows())
        return false;
    const QTextTableCell first = t->cellAt(row, 0), last = t->cellAt(row + count - 1, t->columns() - 1);
    if (!m_editor->CanEditRange(first.firstPosition(), last.lastPosition(), false))
        return false;
    t->removeRows(row, count); // all rows: the table goes
    return true;
}

bool RVEditorBase::TableDeleteCols(int tableItemNo, int col, int count)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || count < 1 || col < 0 || col + count > t->columns())
        return false;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = col; c < col + count; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (!m_editor->CanEditRange(cell.firstPosition(), cell.lastPosition(), false))
                return false;
        }
    t->removeColumns(col, count);
    return true;
}

bool RVEditorBase::TableMergeCells(int tableItemNo, int row, int col, int rowSpan, int colSpan)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || !BlockIsWhole(t, row, col, rowSpan, colSpan) || (rowSpan == 1 && colSpan == 1))
        return false;
    t->mergeCells(row, col, rowSpan, colSpan);
    return true;
}

bool RVEditorBase::TableSplitCell(int tableItemNo, int row, int col)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || row < 0 || col < 0 || row >= t->rows() || col >= t->columns())
        return false;
    const QTextTableCell cell = t->cellAt(row, col);
    if (cell.rowSpan() == 1 && cell.columnSpan() == 1)
        return false;
    t->splitCell(cell.row(), cell.column(), 1, 1);
    return true;
}

bool RVEditorBase::SetTableProperties(int tableItemNo, const RVTable &props)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly())
        return false;
    QTextTableFormat f = t->format();
    ApplyTableLook(f, props);
    WriteTableProps(f, props);
    if (f == t->format())
        return true;
    t->setFormat(f);
    ApplyCellBorders(t);
    return true;
}

bool RVEditorBase::SetCellProperties(int tableItemNo, int row, int col, const RVTableCell &props)
{
    QTextTable *t = TableItem(Where(), tableItemNo);
    if (m_editor->isReadOnly() || row < 0 || col < 0 || row >= t->rows() || col >= t->columns())
        return false;
    QTextTableCell cell = t->cellAt(row, col);
    if (cell.row() != row || cell.column() != col)
        return false; // merged away
    QTextCharFormat f = cell.format();
    if (props.Color != kColorNone && props.Color != kColorDefault)
        f.setBackground(ColorToQColor(props.Color));
    else
        f.clearBackground();
    QTextTableCellFormat cf = f.toTableCellFormat();
    if (props.Padding >= 0)
        cf.setPadding(qMin(props.Padding, 100));
    else
        for (int p : {QTextFormat::TableCellTopPadding, QTextFormat::TableCellBottomPadding,
                      QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding})
            cf.clearProperty(p);
    WriteCellProps(cf, props);
    if (cf == cell.format())
        return true;
    cell.setFormat(cf);
    ApplyCellBorders(t);
    return true;
}

} // namespace qv
