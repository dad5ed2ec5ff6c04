/*
 * Reads the first worksheet of an .xls book through FreeXL, asking for every cell within the
 * reported dimensions and storing each one in a WorkbookSheet. The date mode is read first because
 * FreeXL hands date, datetime and time cells over as text, and they are turned back into serials
 * in that system. FreexlBook closes the handle on every return.
 */
#include "platform/workbook/XlsSheetReader.h"

#include "platform/workbook/ExcelDates.h"

#include <QDate>
#include <QTime>
#include <freexl.h>

namespace {

class FreexlBook {
public:
    explicit FreexlBook(const QString& path)
    {
        if (freexl_open(path.toUtf8().constData(), &m_handle) != FREEXL_OK)
            m_handle = nullptr;
    }
    ~FreexlBook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreexlBook(const FreexlBook&) = delete;
    FreexlBook& operator=(const FreexlBook&) = delete;
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

WorkbookCell DateCell(const FreeXL_CellValue& value, bool date1904)
{
    const QString text = QString::fromUtf8(value.value.text_value);
    QDate date(1899, 12, 30);
    QTime time;
    if (value.type == FREEXL_CELL_DATE) {
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (value.type == FREEXL_CELL_DATETIME) {
        const QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        date = dateTime.date();
        time = dateTime.time();
    } else {
        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        // A time alone is paired with a fixed base date of the book's system before Serial adds
        // the time of day.
        date = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    }
    WorkbookCell cell;
    // A text that does not parse stays a text cell with its raw text, rather than becoming a wrong
    // serial.
    if (!date.isValid()) {
        cell.kind = CellKind::Text;
        cell.text = text;
        return cell;
    }
    cell.kind = CellKind::Number;
    cell.number = ExcelDates::Serial(date, time, date1904);
    cell.isDate = true;
    return cell;
}

WorkbookCell ReadCell(const FreeXL_CellValue& value, bool date1904)
{
    WorkbookCell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = CellKind::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return DateCell(value, date1904);
    // Any other type stays an empty cell, which Set drops.
    default:
        break;
    }
    return cell;
}

} // namespace

bool XlsSheetReader::Read(const QString& path, WorkbookSheet& sheet, bool& date1904)
{
    FreexlBook book(path);
    if (!book.get())
        return false;
    unsigned int sheets = 0, dateMode = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(book.get(), 0) != FREEXL_OK)
        return false;
    // If the query fails, the book keeps the 1900 system.
    date1904 = freexl_get_info(book.get(), FREEXL_BIFF_DATEMODE, &dateMode) == FREEXL_OK &&
               dateMode == FREEXL_BIFF_DATEMODE_1904;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Dimensions beyond Excel's limits are refused before the loop, which visits rows times
    // columns cells.
    if (freexl_worksheet_dimensions(book.get(), &rows, &columns) != FREEXL_OK ||
        rows > unsigned(WorkbookSheet::kMaxRows) || columns > WorkbookSheet::kMaxColumns)
        return false;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // One failed cell read fails the whole book, though cells already set stay in the
            // caller's sheet.
            if (freexl_get_cell_value(book.get(), r, c, &value) != FREEXL_OK)
                return false;
            sheet.Set(int(r), int(c), ReadCell(value, date1904));
        }
    }
    return true;
}
