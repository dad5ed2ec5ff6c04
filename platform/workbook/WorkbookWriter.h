#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

// Builds an .xlsx workbook and writes it on Save. Cells may be written in any order (a caller may
// fill row 0 last). Rows and columns count from 0. Cells go straight into libxlsxwriter's own
// tables, which hold the book until it is written: the adapter keeps no second copy.
class WorkbookWriter {
public:
    // Excel keeps at most this many characters in a cell.
    static constexpr int kMaxCellText = 32767;

    WorkbookWriter();
    // With rowByRow the cells must come row by row, each row's columns from left to right (a cell
    // out of that order fails the book): libxlsxwriter then holds only the row being written
    // instead of the whole book, and texts go into the cells themselves.
    explicit WorkbookWriter(bool rowByRow);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Appends a sheet and returns its index.
    int AddSheet(const QString& name);
    // A cell format showing numbers in one of Excel's built-in number formats (9 is "0%"); pass
    // the result to WriteNumber.
    int AddNumberFormat(int builtInFormat);
    // Longer texts are cut to kMaxCellText characters (never inside a character), and logged.
    void WriteText(int sheet, int row, int column, QStringView text);
    // The same for a text given as its UTF-8 and its length in UTF-16 units, in which the cut is
    // measured: a writer that builds a long text in UTF-8 spares converting it.
    void WriteUtf8Text(int sheet, int row, int column, QByteArrayView utf8, qsizetype units);
    void WriteNumber(int sheet, int row, int column, double value, int format = -1);
    // Merges the range; a text written to its first cell, before or after, stays.
    void MergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Writes the book under a temporary name in the target folder and renames it over path only
    // when it was written whole, so a failure never leaves a file or destroys an existing one.
    // The first save that gets as far as writing the book fixes its content: it may be saved
    // again under other names, but cells written after it are refused.
    bool Save(const QString& path);

private:
    class Book;
    std::unique_ptr<Book> m_book;
};

// The .xlsx name for a book a caller would name .xls: ".xls" in any case becomes ".xlsx", ".xlsx"
// stays, any other name gets ".xlsx" appended.
QString XlsxNameFor(const QString& path);
