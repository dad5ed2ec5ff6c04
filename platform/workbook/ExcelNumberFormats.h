#pragma once

#include <QString>

// Whether a cell's number format shows a date or time: the built-in formats 14-22, 27-36, 45-47
// and 50-58, or a format code with y, m, d, h or s outside quotes, brackets and escapes.
namespace ExcelNumberFormats {

bool IsDateFormat(int numFmtId, const QString& formatCode);
bool IsDateFormatCode(const QString& formatCode);

} // namespace ExcelNumberFormats
