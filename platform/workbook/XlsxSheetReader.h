#pragma once

#include "platform/workbook/WorkbookSheet.h"

#include <QString>

// Reads the first sheet of an .xlsx file: the sheet the workbook lists first, its shared and
// inline strings, cached formula values, and which number cells are dates by their style.
class XlsxSheetReader {
public:
    // False when the file is not a readable .xlsx book with a sheet, a part is oversized, or the
    // sheet reaches beyond Excel's rows or columns.
    static bool Read(const QString& path, WorkbookSheet& sheet, bool& date1904);
};
