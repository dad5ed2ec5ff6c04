/*
 * Opens a workbook by choosing a reader from the file's first four bytes. That reader fills one
 * WorkbookSheet and reports the book's date system, and both are handed to a WorkbookReader whose
 * constructor seals the sheet. Later, UnpackDate turns serials back into calendar dates using the
 * date system kept from the read.
 */
#include "platform/workbook/WorkbookReader.h"

#include "platform/workbook/ExcelDates.h"
#include "platform/workbook/XlsSheetReader.h"
#include "platform/workbook/XlsxSheetReader.h"

#include <QFile>

namespace {

enum class BookFormat { Unknown, Xls, Xlsx };

BookFormat FormatBySignature(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BookFormat::Unknown;
    // A file shorter than four bytes, such as an empty one, matches neither signature and gives
    // Unknown.
    const QByteArray head = file.read(4);
    if (head == QByteArray::fromHex("D0CF11E0"))
        return BookFormat::Xls;
    if (head == QByteArray("PK\x03\x04", 4))
        return BookFormat::Xlsx;
    return BookFormat::Unknown;
}

} // namespace

std::unique_ptr<WorkbookReader> WorkbookReader::Open(const QString& path)
{
    WorkbookSheet sheet;
    bool date1904 = false;
    bool read = false;
    switch (FormatBySignature(path)) {
    case BookFormat::Xls:
        read = XlsSheetReader::Read(path, sheet, date1904);
        break;
    case BookFormat::Xlsx:
        read = XlsxSheetReader::Read(path, sheet, date1904);
        break;
    case BookFormat::Unknown:
        break;
    }
    if (!read)
        return nullptr;
    return std::unique_ptr<WorkbookReader>(new WorkbookReader(std::move(sheet), date1904));
}

bool WorkbookReader::UnpackDate(double serial, int& year, int& month, int& day) const
{
    return ExcelDates::Unpack(serial, m_date1904, year, month, day);
}
