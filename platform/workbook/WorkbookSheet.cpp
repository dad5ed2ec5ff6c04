/*
 * Keeps a sheet's non-empty cells in one array sorted by row and column, plus a row index that
 * records where each row's cells begin. Set appends cells and extends that index for as long as
 * they arrive in order. When they do not, Seal sorts the cells, drops duplicates and rebuilds the
 * index, and it must run before any lookup. FindRow and RowFrom locate a row's cells, and
 * PointAtRow spreads them over a caller's slots for At, ReadRow and TakeRow.
 */
#include "platform/workbook/WorkbookSheet.h"

#include <algorithm>

namespace {

bool Before(int rowA, int columnA, int rowB, int columnB)
{
    return rowA != rowB ? rowA < rowB : columnA < columnB;
}

} // namespace

void WorkbookSheet::Set(int row, int column, WorkbookCell cell)
{
    if (cell.kind == CellKind::Empty)
        return;
    const bool first = m_cells.empty();
    // A cell at or before the last one breaks the order, and so does a repeat of the last
    // position, which Seal later removes as a duplicate.
    if (!first && !Before(m_cells.back().row, m_cells.back().column, row, column))
        m_inOrder = false;
    if (m_inOrder && (first || m_cells.back().row != row))
        m_rows.push_back({row, m_cells.size()}); // the index grows with the cells while they come in order
    m_cells.push_back({row, column, std::move(cell)});
    // The first cell sets the range outright: at row 3, column 2 it gives rows 3 to 4 and columns
    // 2 to 3, which min and max then widen.
    m_firstRow = first ? row : std::min(m_firstRow, row);
    m_lastRow = first ? row + 1 : std::max(m_lastRow, row + 1);
    m_firstCol = first ? column : std::min(m_firstCol, column);
    m_lastCol = first ? column + 1 : std::max(m_lastCol, column + 1);
}

void WorkbookSheet::Seal()
{
    if (m_inOrder)
        return;
    // Stable, so that of a cell set twice the later value comes last and is kept.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [](const Entry& a, const Entry& b) { return Before(a.row, a.column, b.row, b.column); });
    // Walking backwards, std::unique keeps the first of each run of equal positions, which is the
    // one set last. The kept cells end up at the back in order, from kept.base() on.
    const auto kept = std::unique(m_cells.rbegin(), m_cells.rend(), [](const Entry& a, const Entry& b) {
        return a.row == b.row && a.column == b.column;
    });
    m_cells.erase(m_cells.begin(), kept.base());
    m_inOrder = true;
    m_rows.clear();
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_rows.empty() || m_rows.back().row != m_cells[i].row)
            m_rows.push_back({m_cells[i].row, i});
}

std::span<const WorkbookSheet::Entry> WorkbookSheet::RowCells(size_t rowIndex) const
{
    const size_t end = rowIndex + 1 < m_rows.size() ? m_rows[rowIndex + 1].begin : m_cells.size();
    return std::span<const Entry>(m_cells).subspan(m_rows[rowIndex].begin, end - m_rows[rowIndex].begin);
}

size_t WorkbookSheet::FindRow(int row) const
{
    // Most sheets have no gaps between their rows: the row then sits as far in as it is below
    // the first. Rows are unique, so a match is the row.
    const size_t dense = m_rows.empty() ? 0 : size_t(row) - size_t(m_rows.front().row);
    if (dense < m_rows.size() && m_rows[dense].row == row)
        return dense;
    const auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                    [](const RowStart& start, int wanted) { return start.row < wanted; });
    return r == m_rows.end() || r->row != row ? m_rows.size() : size_t(r - m_rows.begin());
}

const WorkbookCell& WorkbookSheet::At(int row, int column) const
{
    const WorkbookCell* cell = nullptr;
    // ReadRow always fills the one slot, with the shared empty cell when the column holds none, so
    // the pointer is never null here.
    ReadRow(row, column, std::span<const WorkbookCell*>(&cell, 1));
    return *cell;
}

std::pair<size_t, size_t> WorkbookSheet::RowFrom(int row, int firstColumn) const
{
    const size_t index = FindRow(row);
    if (index == m_rows.size())
        return {0, 0};
    const std::span<const Entry> entries = RowCells(index);
    const auto entry = std::lower_bound(entries.begin(), entries.end(), firstColumn,
                                        [](const Entry& e, int wanted) { return e.column < wanted; });
    const size_t begin = m_rows[index].begin;
    return {begin + size_t(entry - entries.begin()), begin + entries.size()};
}

// Cell is WorkbookCell or const WorkbookCell, as Sheet is.
template <typename Sheet, typename Cell>
void WorkbookSheet::PointAtRow(Sheet& sheet, int row, int firstColumn, std::span<Cell*> cells, Cell* missing)
{
    std::fill(cells.begin(), cells.end(), missing);
    const auto [begin, end] = sheet.RowFrom(row, firstColumn);
    // Cells are sorted by column, so the loop stops at the first one past the last slot. RowFrom
    // already starts at firstColumn, so no column before it appears.
    for (size_t i = begin; i < end && size_t(sheet.m_cells[i].column - firstColumn) < cells.size(); ++i)
        cells[size_t(sheet.m_cells[i].column - firstColumn)] = &sheet.m_cells[i].cell;
}

void WorkbookSheet::ReadRow(int row, int firstColumn, std::span<const WorkbookCell*> cells) const
{
    // A single static empty cell stands for every missing column, so the pointers stay valid after
    // the call.
    static const WorkbookCell kEmpty;
    PointAtRow(*this, row, firstColumn, cells, &kEmpty);
}

void WorkbookSheet::TakeRow(int row, int firstColumn, std::span<WorkbookCell*> cells)
{
    PointAtRow(*this, row, firstColumn, cells, static_cast<WorkbookCell*>(nullptr));
}

bool WorkbookSheet::HasValueIn(size_t rowIndex, int firstColumn, int lastColumn) const
{
    const std::span<const Entry> cells = RowCells(rowIndex);
    const auto c = std::lower_bound(cells.begin(), cells.end(), firstColumn,
                                    [](const Entry& entry, int wanted) { return entry.column < wanted; });
    // The first cell at or after firstColumn decides the answer: it must lie before lastColumn.
    return c != cells.end() && c->column < lastColumn;
}

std::vector<int> WorkbookSheet::RowsWithValues(int fromRow, int firstColumn, int lastColumn) const
{
    std::vector<int> rows;
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), fromRow,
                              [](const RowStart& start, int wanted) { return start.row < wanted; });
    for (; r != m_rows.end(); ++r)
        if (HasValueIn(size_t(r - m_rows.begin()), firstColumn, lastColumn))
            rows.push_back(r->row);
    return rows;
}

int WorkbookSheet::LastRowWithValue(std::span<const int> columns) const
{
    // Scans from the last indexed row upward and stops at the first row with a value in a listed
    // column. With columns {0} and cells at row 3 column 0 and row 9 column 1, it returns 4.
    for (size_t r = m_rows.size(); r-- > 0;)
        for (int column : columns)
            if (HasValueIn(r, column, column + 1))
                return m_rows[r].row + 1;
    return 0;
}
