#include "platform/workbook/WorkbookSheet.h"

#include <algorithm>

void WorkbookSheet::Set(int row, int column, WorkbookCell cell)
{
    if (cell.kind == CellKind::Empty)
        return;
    const bool first = m_rows.empty();
    m_rows[row][column] = std::move(cell);
    m_firstRow = first ? row : std::min(m_firstRow, row);
    m_lastRow = first ? row + 1 : std::max(m_lastRow, row + 1);
    m_firstCol = first ? column : std::min(m_firstCol, column);
    m_lastCol = first ? column + 1 : std::max(m_lastCol, column + 1);
}

const WorkbookCell& WorkbookSheet::At(int row, int column) const
{
    static const WorkbookCell kEmpty;
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return kEmpty;
    const auto c = r->second.find(column);
    return c == r->second.end() ? kEmpty : c->second;
}

std::vector<int> WorkbookSheet::RowsWithValues(int fromRow, int firstColumn, int lastColumn) const
{
    std::vector<int> rows;
    for (auto row = m_rows.lower_bound(fromRow); row != m_rows.end(); ++row) {
        const auto cell = row->second.lower_bound(firstColumn);
        if (cell != row->second.end() && cell->first < lastColumn)
            rows.push_back(row->first);
    }
    return rows;
}

int WorkbookSheet::LastRowWithValue(std::span<const int> columns) const
{
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row)
        for (int column : columns)
            if (row->second.count(column) != 0)
                return row->first + 1;
    return 0;
}
