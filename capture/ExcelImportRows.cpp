/*
 * Reads the five invoice columns of a workbook into InvoiceElementInfo rows, checks rows against
 * the text rules, and writes failed rows back as a workbook that imports again. Both readers share
 * ReadColumns, ValueRows and RowAt: the column span is clamped to the used range, only rows
 * holding a value in it are visited, and each visited row's cells are taken once and turned to
 * text by column. ReadExcelCellRows keeps blank gaps as runs so row positions survive, while
 * ReadExcelImportRows drops blank rows and fills errorText.
 */
#include "capture/ExcelImportRows.h"

#include "capture/ExcelTextRules.h"
#include "capture/TwoDecimals.h"
#include "core/CodeTables.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Column indexes in sheet order A to E; kColumns (5) sizes the cell and text arrays and caps the
// span read.
enum Column { kCode, kNumber, kDate, kAmount, kCheckCode, kColumns };

QString DateText(const WorkbookReader& book, double serial)
{
    int year = 0, month = 0, day = 0;
    if (!book.UnpackDate(serial, year, month, day))
        return {};
    // Zero-padded: year 2023, month 3, day 7 gives 2023-03-07; a serial that cannot be unpacked
    // gives the empty text.
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// The cell's text, moved out of it: each row is read once.
QString CellText(const WorkbookReader& book, WorkbookCell& cell, int column)
{
    // The result depends on the column as well as the cell kind: one number becomes an amount, a
    // date or a whole number depending on where it sits.
    switch (cell.kind) {
    case CellKind::Number:
        if (column == kAmount)
            return TwoDecimalsText(cell.number);
        if (column == kDate)
            return cell.isDate ? DateText(book, cell.number) : QString();
        // Other number columns drop any fraction without rounding: 12345678.9 becomes 12345678.
        return QString::number(std::trunc(cell.number), 'f', 0);
    case CellKind::Empty:
        return {}; // a date format on an empty cell is no date
    default:
        // Text is moved out rather than copied; a non-number cell marked as a date is still
        // converted from its number.
        return cell.isDate ? DateText(book, cell.number) : std::move(cell.text);
    }
}

void WriteRow(WorkbookWriter& book, int sheet, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        book.WriteText(sheet, row, column, texts[column]);
}

} // namespace

QString ExcelRowError(const InvoiceElementInfo& row)
{
    // Reads the current two-digit year for this one row; list readers call the two-argument form
    // to read it once.
    return ExcelRowError(row, CurrentTwoDigitYear());
}

QString ExcelRowError(const InvoiceElementInfo& row, int currentTwoDigitYear)
{
    // Rules run in order and the first failure wins, so a row missing its date reports the
    // required-fields text even when its code is malformed too.
    if (row.invoiceCode.isEmpty() || row.invoiceNumber.isEmpty() || row.billingDate.isEmpty())
        return QStringLiteral("发票代码、发票号码、开票日期 为必填项");
    if (!IsDigitsOfLength(row.invoiceCode, 10) && !IsDigitsOfLength(row.invoiceCode, 12))
        return QStringLiteral("[发票代码] 格式不正确！");
    if (!IsDigitsOfLength(row.invoiceNumber, 8))
        return QStringLiteral("[发票号码] 格式不正确！");
    if (!IsCalendarDate(row.billingDate))
        return QStringLiteral("[开票日期] 格式不正确！");
    // The type is derived only after code, number and date pass; the amount is checked only for
    // types 1, 2 and 8, the six-digit check code only for types 4, 10 and 14, and other types need
    // neither.
    const int type = InvoiceTypeFromCode(row.invoiceCode, currentTwoDigitYear);
    if ((type == 1 || type == 2 || type == 8) && !IsAmountText(row.amount))
        return QStringLiteral("[金额] 格式不正确！");
    if ((type == 4 || type == 10 || type == 14) && !IsDigitsOfLength(row.checkCode, 6))
        return QStringLiteral("[校验码] 应由6位数字组成！");
    return {};
}

namespace {

// The columns read: A to E, within the sheet's used range.
struct ColumnSpan {
    int first = 0;
    int last = 0;
};

ColumnSpan ReadColumns(const WorkbookReader& book)
{
    // A sheet used from column C reads only C to E, and a negative first column becomes 0; last is
    // one past the final column read.
    return {std::max(book.FirstCol(), 0), std::min(book.LastCol(), int(kColumns))};
}

InvoiceElementInfo RowAt(WorkbookReader& book, int r, ColumnSpan columns)
{
    InvoiceElementInfo row;
    row.invoiceType = -1;
    // Maps each column index to the field it fills, so the loop below needs no switch.
    QString* const texts[kColumns] = {&row.invoiceCode, &row.invoiceNumber, &row.billingDate, &row.amount,
                                      &row.checkCode};
    WorkbookCell* cells[kColumns];
    // A null pointer is a missing cell and leaves that field empty.
    book.TakeRow(r, 0, cells);
    for (int c = columns.first; c < columns.last; ++c)
        if (cells[c])
            *texts[c] = CellText(book, *cells[c], c);
    return row;
}

// The rows after the headings that hold a value in the columns read: a stray cell far down
// or far right makes no rows.
std::vector<int> ValueRows(const WorkbookReader& book, ColumnSpan columns)
{
    // Data starts two rows below the first used row, after the note and heading rows.
    return book.RowsWithValues(book.FirstRow() + 2, columns.first, columns.last);
}

} // namespace

int ReadExcelCellRows(const QString& path, ExcelRowList& rows)
{
    const std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path);
    if (!book)
        return -1;
    InvoiceElementInfo blank;
    blank.invoiceType = -1;
    const ColumnSpan columns = ReadColumns(*book);
    // next is the first row not yet accounted for: with first row 0 and valued rows 2 and 5, this
    // adds row 2, a run of 2 blanks, then row 5; rows after the last valued one are never added.
    int next = book->FirstRow() + 2;
    for (const int r : ValueRows(*book, columns)) {
        rows.Append(blank, r - next); // the blank rows before it, as one run
        rows.append(RowAt(*book, r, columns));
        next = r + 1;
    }
    return 0;
}

bool IsBlankExcelRow(const InvoiceElementInfo& row)
{
    return row.invoiceCode.isEmpty() && row.invoiceNumber.isEmpty() && row.billingDate.isEmpty() &&
           row.amount.isEmpty() && row.checkCode.isEmpty();
}

int ReadExcelImportRows(const QString& path, QList<InvoiceElementInfo>& rows)
{
    const std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path);
    if (!book)
        return -1;
    // Blank rows are skipped, without building one per blank line.
    const ColumnSpan columns = ReadColumns(*book);
    const int year = CurrentTwoDigitYear();
    const std::vector<int> valued = ValueRows(*book, columns);
    rows.reserve(rows.size() + qsizetype(valued.size()));
    for (const int r : valued) {
        InvoiceElementInfo row = RowAt(*book, r, columns);
        // A row can hold a value in the span yet read as blank, such as a number in the date
        // column that is no date, which CellText turns into the empty text.
        if (IsBlankExcelRow(row))
            continue;
        row.errorText = ExcelRowError(row, year);
        rows.append(std::move(row));
    }
    return 0;
}

QString ExcelImportNote()
{
    // The three numbered notes are joined by seven tabs into the one A1 text.
    const QString tabs(7, u'\t');
    return QStringLiteral("说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。") +
           tabs + QStringLiteral("2.增值税普通发票必填项为发票代码、发票号码、开票日期、校验码后六位。") +
           tabs + QStringLiteral("3.此模板只适用于增值税专用发票与增值税普通发票。");
}

QStringList ExcelImportHeadings()
{
    return {QStringLiteral("发票代码"), QStringLiteral("发票号码"), QStringLiteral("开票日期"),
            QStringLiteral("金额"), QStringLiteral("校验码后六位")};
}

bool WriteFailedRowsFile(const ExcelRowList& rows, const QString& path)
{
    return WriteFailedRowsFile(rows, path, ExcelImportNote());
}

bool WriteFailedRowsFile(const ExcelRowList& rows, const QString& path, const QString& note)
{
    WorkbookWriter book;
    const int sheet = book.AddSheet(QStringLiteral("错误数据"));
    book.WriteText(sheet, 0, 0, note);
    // The reason column sits in F, beyond the A to E span the readers take, so the file imports
    // again unchanged.
    WriteRow(book, sheet, 1, ExcelImportHeadings() << QStringLiteral("错误原因"));
    int next = 2;
    rows.ForEach([&](const InvoiceElementInfo& row) {
        WriteRow(
            book, sheet, next++,
            {row.invoiceCode, row.invoiceNumber, row.billingDate, row.amount, row.checkCode, row.errorText});
    });
    return book.Save(path);
}
