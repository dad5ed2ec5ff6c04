#pragma once

#include "platform/workbook/WorkbookCell.h"

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

// The cells of one sheet as the readers fill them (rows and columns from 0), and the used range
// over the cells that hold a value. The cells sit in one array in row and column order, so a
// sheet of many rows costs no node per cell and a lookup is a binary search.
class WorkbookSheet {
public:
    // Sheets larger than Excel's own are refused by the readers.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // Stores a cell; an empty one is dropped, so it never widens the used range. A cell set
    // twice keeps its last value.
    void Set(int row, int column, WorkbookCell cell);
    // Brings cells that came out of order into order once the reader is done; lookups need it.
    void Seal();
    const WorkbookCell& At(int row, int column) const;
    // The cells of one row from firstColumn on, one per slot of cells (the empty cell where a
    // column holds none): one search for the row, where At would search once per cell.
    void ReadRow(int row, int firstColumn, std::span<const WorkbookCell*> cells) const;
    // As ReadRow, for a reader that reads each row once and keeps its texts: they may be moved out
    // of the cells. Null where a column holds no cell.
    void TakeRow(int row, int firstColumn, std::span<WorkbookCell*> cells);

    // The used range; the last row and column are one past. All 0 for a sheet without values.
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }
    int FirstCol() const { return m_firstCol; }
    int LastCol() const { return m_lastCol; }
    // The rows from fromRow on that hold a value in columns firstColumn up to (not including)
    // lastColumn, in order; found without visiting the empty rows between.
    std::vector<int> RowsWithValues(int fromRow, int firstColumn, int lastColumn) const;
    // One past the last row holding a value in any of these columns; 0 when none does. A stray
    // cell in a column an import ignores does not stretch the rows it reads.
    int LastRowWithValue(std::span<const int> columns) const;
    int LastRowWithValue(std::initializer_list<int> columns) const
    {
        return LastRowWithValue(std::span<const int>(columns.begin(), columns.size()));
    }

private:
    struct Entry {
        int row;
        int column;
        WorkbookCell cell;
    };
    // Where a row's cells start in m_cells; the next row's start ends them.
    struct RowStart {
        int row;
        size_t begin;
    };
    std::span<const Entry> RowCells(size_t rowIndex) const;
    // The index of the row in m_rows, or m_rows.size() when it holds no cell.
    size_t FindRow(int row) const;
    bool HasValueIn(size_t rowIndex, int firstColumn, int lastColumn) const;
    // Where the row's cells from firstColumn on start in m_cells and where they end; empty when
    // the row holds none.
    std::pair<size_t, size_t> RowFrom(int row, int firstColumn) const;
    // Points each slot of cells at the row's cell in its column, or at missing.
    template <typename Sheet, typename Cell>
    static void PointAtRow(Sheet& sheet, int row, int firstColumn, std::span<Cell*> cells, Cell* missing);

    std::vector<Entry> m_cells;
    std::vector<RowStart> m_rows;
    bool m_inOrder = true;
    int m_firstRow = 0, m_lastRow = 0, m_firstCol = 0, m_lastCol = 0;
};
