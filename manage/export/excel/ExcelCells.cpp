/*
 * Passes one sheet's cell writes to the workbook writer, adding the shared percent number format
 * lazily.
 */
#include "manage/export/excel/ExcelCells.h"

#include "platform/workbook/WorkbookWriter.h"

namespace {
constexpr int kBuiltInPercent = 9;
}

void ExcelCells::Text(int row, int column, QStringView text)
{
    m_book.WriteText(m_sheet, row, column, text);
}

void ExcelCells::Utf8Text(int row, int column, QByteArrayView utf8, qsizetype units)
{
    m_book.WriteUtf8Text(m_sheet, row, column, utf8, units);
}

void ExcelCells::Number(int row, int column, double value)
{
    m_book.WriteNumber(m_sheet, row, column, value);
}

void ExcelCells::Percent(int row, int column, double value)
{
    // -1 means the format is not yet added; it is registered on the first percent cell and reused
    // for every later one.
    if (m_percentFormat < 0)
        m_percentFormat = m_book.AddNumberFormat(kBuiltInPercent);
    m_book.WriteNumber(m_sheet, row, column, value, m_percentFormat);
}
