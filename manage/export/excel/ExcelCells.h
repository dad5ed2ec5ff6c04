#pragma once

#include <QByteArrayView>
#include <QString>

class WorkbookWriter;

// The cells of one sheet as the export writers write them: text, numbers and percents. Every
// percent cell shares the one "0%" format of the book.
class ExcelCells {
public:
    ExcelCells(WorkbookWriter& book, int sheet) : m_book(book), m_sheet(sheet) {}

    void Text(int row, int column, QStringView text);
    // A text given as its UTF-8 and its length in UTF-16 units.
    void Utf8Text(int row, int column, QByteArrayView utf8, qsizetype units);
    void Number(int row, int column, double value);
    // value is a fraction: 0.13 shows as 13%.
    void Percent(int row, int column, double value);

private:
    WorkbookWriter& m_book;
    int m_sheet;
    int m_percentFormat = -1;
};
