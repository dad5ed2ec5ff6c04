#pragma once

#include "capture/ExcelImportRows.h"
#include "platform/workbook/WorkbookWriter.h"

// An invoice list as the program's own workbooks (and Excel) write it: the two heading rows, then
// rows that pass every rule, their texts in the shared strings and the amount a number.
inline bool WriteListBook(const QString& path, int rows)
{
    WorkbookWriter book;
    const int sheet = book.AddSheet(QStringLiteral("Sheet1"));
    book.WriteText(sheet, 0, 0, ExcelImportNote());
    const QStringList headings = ExcelImportHeadings();
    for (int c = 0; c < headings.size(); ++c)
        book.WriteText(sheet, 1, c, headings[c]);
    for (int r = 2; r < rows + 2; ++r) {
        book.WriteText(sheet, r, 0, QStringLiteral("1100251100"));
        book.WriteText(sheet, r, 1, QString::number(10000000 + r));
        book.WriteText(sheet, r, 2, QStringLiteral("2025-10-03"));
        book.WriteNumber(sheet, r, 3, 100 + r);
        book.WriteText(sheet, r, 4, QStringLiteral("123456"));
    }
    return book.Save(path);
}
