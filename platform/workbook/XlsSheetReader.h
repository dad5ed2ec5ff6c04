#pragma once

#include "platform/workbook/WorkbookSheet.h"

#include <QString>

// Reads the first sheet of an Excel 97-2003 (.xls) file through freexl. freexl hands dates and
// times over as text; they become serials in the book's date system with isDate set, so that
// both readers answer alike.
class XlsSheetReader {
public:
    static bool Read(const QString& path, WorkbookSheet& sheet, bool& date1904);
};
