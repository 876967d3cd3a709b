#pragma once
// Tables: rows of cells, each cell a document of its own that shares the table's style
// sheet. A cell covered by another cell's span is merged away (null).

#include "platform/richtext/RVDocument.h"

#include <memory>
#include <vector>

namespace qv {

enum RVCellBorder : int { rvcbLeft = 1, rvcbTop = 2, rvcbRight = 4, rvcbBottom = 8, rvcbAll = 15 };

class RVTableCell {
public:
    explicit RVTableCell(std::shared_ptr<RVStyle> style = nullptr) : Doc(std::move(style)) {}
    RVDocument Doc;
    int Color = kColorNone;
    int BorderColor = kColorNone;      // none: the table's cell border colour
    int BorderLightColor = kColorNone;
    int VisibleBorders = rvcbAll;
    int BestWidth = 0;  // > 0 pixels, < 0 percent of the table, 0 automatic
    int BestHeight = 0;
    int VAlign = 0;     // 0 top, 1 middle, 2 bottom
    int Padding = -1;   // -1: the table's cell padding
    int RowSpan = 1, ColSpan = 1;
    QMap<int, int> ExtraInt;
    QMap<int, QString> ExtraStr;
    bool operator==(const RVTableCell &o) const;
};

class RVTable {
public:
    RVTable(int rows, int cols, std::shared_ptr<RVStyle> style = nullptr);
    RVTable(const RVTable &other);
    RVTable &operator=(const RVTable &other);
    RVTable(RVTable &&) noexcept = default;
    RVTable &operator=(RVTable &&) noexcept = default;

    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    // The cell, or nullptr when it is merged away. Raises qv::Exception out of range.
    RVTableCell *Cell(int row, int col);
    const RVTableCell *Cell(int row, int col) const;
    // Merges the block into its top-left cell; the covered cells go (their items are lost,
    // as in every editor). Raises qv::Exception on a block outside the table or one that
    // cuts through an existing span.
    void MergeCells(int row, int col, int rowSpan, int colSpan);
    // Used by the stream: puts a cell (or none) at a position as it was stored.
    void SetCell(int row, int col, std::unique_ptr<RVTableCell> cell);
    void SetStyle(const std::shared_ptr<RVStyle> &style);

    int BestWidth = 0; // > 0 pixels, < 0 percent
    int Color = kColorNone;
    int BorderWidth = 1;
    int BorderColor = kColorBlack;
    int BorderLightColor = kColorNone;
    int BorderStyle = 0;
    int CellBorderWidth = 1;
    int CellBorderColor = kColorBlack;
    int CellBorderLightColor = kColorNone;
    int CellBorderStyle = 0;
    int CellPadding = 2;
    int CellSpacing = 0;
    int BorderSpacing = 0;
    QMap<int, int> ExtraInt;
    QMap<int, QString> ExtraStr;
    // Set when cell text was changed outside an editor, so that the table is measured again.
    bool Changed = false;

    bool operator==(const RVTable &o) const;

private:
    int m_rows, m_cols;
    std::vector<std::unique_ptr<RVTableCell>> m_cells; // row-major
};

// The colour of a cell's borders: its own, else the table's cell border colour, else black.
int CellBorderColorOf(const RVTable &table, const RVTableCell &cell);
// True when the table's own border already draws the cell's borders: a table border, all
// four sides visible, in the table's border colour. Otherwise the writers and the editor
// give the cell its borders side by side.
bool CellBordersFollowTable(const RVTable &table, const RVTableCell &cell);

} // namespace qv
