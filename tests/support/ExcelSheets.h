#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvtest {

// One cell of a workbook fixture: text, a plain number, or a date (an Excel serial).
struct Cell {
    int row, column;
    char kind; // 't', 'n', 'd'; 'b' a blank cell in date format (.xls only)
    QString text;
    double number = 0;
};

// The text cells of one row (empty texts leave their cell out).
QList<Cell> RowCells(int row, const QStringList& texts);

// The cells as the first sheet of an .xlsx book (libxlsxwriter) or a binary .xls book (Perl's
// Spreadsheet::WriteExcel); date cells carry a date format. False when the book was not written.
bool WriteXlsx(const QString& path, const QList<Cell>& cells);
bool WriteXls(const QString& path, const QList<Cell>& cells);

} // namespace qvtest
