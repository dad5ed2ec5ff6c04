#pragma once

#include <QString>
#include <string>
#include <vector>

// Builds an .xlsx workbook in memory and writes it on Save. Cells may be written in any order
// (a caller may fill row 0 last). Rows and columns count from 0.
class WorkbookWriter {
public:
    // Excel keeps at most this many characters in a cell.
    static constexpr int kMaxCellText = 32767;

    // Appends a sheet and returns its index.
    int AddSheet(const QString& name);
    // A cell format showing numbers in one of Excel's built-in number formats (9 is "0%"); pass
    // the result to WriteNumber.
    int AddNumberFormat(int builtInFormat);
    // Longer texts are cut to kMaxCellText characters (never inside a character), and logged.
    void WriteText(int sheet, int row, int column, const QString& text);
    void WriteNumber(int sheet, int row, int column, double value, int format = -1);
    // Merges the range; a text written to its first cell stays.
    void MergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Writes the book under a temporary name in the target folder and renames it over path only
    // when it was written whole, so a failure never leaves a file or destroys an existing one.
    bool Save(const QString& path) const;

private:
    struct Cell {
        int sheet, row, column;
        bool isText;
        std::string text;
        double number;
        int format;
    };
    struct Merge {
        int sheet, firstRow, firstColumn, lastRow, lastColumn;
    };
    bool WriteBook(const QString& file) const;

    std::vector<std::string> m_sheets;
    std::vector<int> m_formats;
    std::vector<Cell> m_cells;
    std::vector<Merge> m_merges;
};

// The .xlsx name for a book a caller would name .xls: ".xls" in any case becomes ".xlsx", ".xlsx"
// stays, any other name gets ".xlsx" appended.
QString XlsxNameFor(const QString& path);
