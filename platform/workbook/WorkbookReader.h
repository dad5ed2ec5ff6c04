#pragma once

#include "platform/workbook/WorkbookSheet.h"

#include <QString>
#include <memory>

// The first sheet of a workbook, read whole: .xlsx or .xls, told apart by the file's signature,
// not its name. Rows and columns count from 0; the last row and column are one past the last
// cell holding a value. Release is destruction.
class WorkbookReader {
public:
    // Null when the file is neither kind, cannot be read, or has no sheet.
    static std::unique_ptr<WorkbookReader> Open(const QString& path);

    int FirstRow() const { return m_sheet.FirstRow(); }
    int LastRow() const { return m_sheet.LastRow(); }
    int FirstCol() const { return m_sheet.FirstCol(); }
    int LastCol() const { return m_sheet.LastCol(); }
    std::vector<int> RowsWithValues(int fromRow, int firstColumn, int lastColumn) const
    {
        return m_sheet.RowsWithValues(fromRow, firstColumn, lastColumn);
    }
    // One past the last row holding a value in any of these columns; 0 when none does.
    int LastRowWithValue(std::span<const int> columns) const { return m_sheet.LastRowWithValue(columns); }
    int LastRowWithValue(std::initializer_list<int> columns) const
    {
        return m_sheet.LastRowWithValue(columns);
    }

    // The whole cell at once, for readers that look at more than one of its parts.
    const WorkbookCell& Cell(int row, int column) const { return m_sheet.At(row, column); }
    // The cells of a row from firstColumn on, one per slot (the empty cell where none is).
    void ReadRow(int row, int firstColumn, std::span<const WorkbookCell*> cells) const
    {
        m_sheet.ReadRow(row, firstColumn, cells);
    }
    // As ReadRow, for a reader that reads each row once and keeps its texts: they may be moved out
    // of the cells. Null where a column holds no cell.
    void TakeRow(int row, int firstColumn, std::span<WorkbookCell*> cells)
    {
        m_sheet.TakeRow(row, firstColumn, cells);
    }
    CellKind Kind(int row, int column) const { return m_sheet.At(row, column).kind; }
    bool IsDate(int row, int column) const { return m_sheet.At(row, column).isDate; }
    // A number cell's format id in an .xlsx book (9 is "0%"); 0 for .xls books and other cells.
    int NumberFormat(int row, int column) const { return m_sheet.At(row, column).numberFormat; }
    // A number cell's value (a date's serial, a boolean's 0 or 1); 0 for other cells.
    double Number(int row, int column) const { return m_sheet.At(row, column).number; }
    // A text cell's text (an error cell's code, as "#N/A"); empty for other cells.
    QString Text(int row, int column) const { return m_sheet.At(row, column).text; }

    bool Is1904() const { return m_date1904; }
    // The calendar date of a serial in this book's date system; false when it is out of range.
    bool UnpackDate(double serial, int& year, int& month, int& day) const;

private:
    WorkbookReader(WorkbookSheet sheet, bool date1904) : m_sheet(std::move(sheet)), m_date1904(date1904)
    {
        m_sheet.Seal();
    }

    WorkbookSheet m_sheet;
    bool m_date1904 = false;
};
