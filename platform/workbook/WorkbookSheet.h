#pragma once

#include "platform/workbook/WorkbookCell.h"

#include <initializer_list>
#include <map>
#include <vector>
#include <span>

// The cells of one sheet as the readers fill them (rows and columns from 0), and the used range
// over the cells that hold a value.
class WorkbookSheet {
public:
    // Sheets larger than Excel's own are refused by the readers.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // Stores a cell; an empty one is dropped, so it never widens the used range.
    void Set(int row, int column, WorkbookCell cell);
    const WorkbookCell& At(int row, int column) const;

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
    std::map<int, std::map<int, WorkbookCell>> m_rows;
    int m_firstRow = 0, m_lastRow = 0, m_firstCol = 0, m_lastCol = 0;
};
