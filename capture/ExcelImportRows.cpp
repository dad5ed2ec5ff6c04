#include "capture/ExcelImportRows.h"

#include "core/CodeTables.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

enum Column { kCode, kNumber, kDate, kAmount, kCheckCode, kColumns };

// Compiled once; each must match a whole text.
const std::regex& CodePattern()
{
    static const std::regex pattern("^[0-9]{10}|[0-9]{12}$");
    return pattern;
}

const std::regex& NumberPattern()
{
    static const std::regex pattern("^[0-9]{8}$");
    return pattern;
}

const std::regex& DatePattern()
{
    static const std::regex pattern(
        "^(?:(?!0000)[0-9]{4}-(?:(?:0[1-9]|1[0-2])-(?:0[1-9]|1[0-9]|2[0-8])|(?:0[13-9]|1[0-2])-(?:29|30)|"
        "(?:0[13578]|1[02])-31)|(?:[0-9]{2}(?:0[48]|[2468][048]|[13579][26])|(?:0[48]|[2468][048]|[13579]["
        "26])00)-02-29)$");
    return pattern;
}

const std::regex& CheckCodePattern()
{
    static const std::regex pattern("^[0-9]{6}$");
    return pattern;
}

bool Matches(const QString& text, const std::regex& pattern)
{
    return std::regex_match(text.toStdString(), pattern);
}

bool IsDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Longer whole parts are no amount a clerk can mean, and no double keeps them exactly.
constexpr qsizetype kMaxAmountDigits = 15;

// "0" or a whole number without leading zeros, then at most two decimals after an optional ".".
// Checked by hand: a pattern engine recurses per character and a cell holds 32,767 of them.
bool IsAmountText(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    const QStringView whole = QStringView(text).left(dot < 0 ? text.size() : dot);
    const QStringView decimals = dot < 0 ? QStringView() : QStringView(text).mid(dot + 1);
    const bool wholeOk = whole == u"0" || (!whole.isEmpty() && whole.size() <= kMaxAmountDigits &&
                                           whole[0] != u'0' && IsDigits(whole));
    return wholeOk && decimals.size() <= 2 && IsDigits(decimals);
}

QString DateText(const WorkbookReader& book, double serial)
{
    int year = 0, month = 0, day = 0;
    if (!book.UnpackDate(serial, year, month, day))
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString CellText(const WorkbookReader& book, int row, int column)
{
    if (book.Kind(row, column) == CellKind::Number) {
        const double value = book.Number(row, column);
        if (column == kAmount)
            return QString::asprintf("%.2f", value);
        if (column == kDate)
            return book.IsDate(row, column) ? DateText(book, value) : QString();
        return QString::number(std::trunc(value), 'f', 0);
    }
    if (book.Kind(row, column) == CellKind::Empty)
        return {}; // a date format on an empty cell is no date
    if (book.IsDate(row, column))
        return DateText(book, book.Number(row, column));
    return book.Text(row, column);
}

void WriteRow(WorkbookWriter& book, int sheet, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        book.WriteText(sheet, row, column, texts[column]);
}

} // namespace

QString ExcelRowError(const InvoiceElementInfo& row)
{
    if (row.invoiceCode.isEmpty() || row.invoiceNumber.isEmpty() || row.billingDate.isEmpty())
        return QStringLiteral("发票代码、发票号码、开票日期 为必填项");
    if (!Matches(row.invoiceCode, CodePattern()))
        return QStringLiteral("[发票代码] 格式不正确！");
    if (!Matches(row.invoiceNumber, NumberPattern()))
        return QStringLiteral("[发票号码] 格式不正确！");
    if (!Matches(row.billingDate, DatePattern()))
        return QStringLiteral("[开票日期] 格式不正确！");
    const int type = InvoiceTypeFromCode(row.invoiceCode);
    if ((type == 1 || type == 2 || type == 8) && !IsAmountText(row.amount))
        return QStringLiteral("[金额] 格式不正确！");
    if ((type == 4 || type == 10 || type == 14) && !Matches(row.checkCode, CheckCodePattern()))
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
    return {std::max(book.FirstCol(), 0), std::min(book.LastCol(), int(kColumns))};
}

InvoiceElementInfo RowAt(const WorkbookReader& book, int r, ColumnSpan columns)
{
    QString texts[kColumns];
    for (int c = columns.first; c < columns.last; ++c)
        texts[c] = CellText(book, r, c);
    InvoiceElementInfo row;
    row.invoiceType = -1;
    row.invoiceCode = texts[kCode];
    row.invoiceNumber = texts[kNumber];
    row.billingDate = texts[kDate];
    row.amount = texts[kAmount];
    row.checkCode = texts[kCheckCode];
    return row;
}

// The rows after the headings that hold a value in the columns read: a stray cell far down
// or far right makes no rows.
std::vector<int> ValueRows(const WorkbookReader& book, ColumnSpan columns)
{
    return book.RowsWithValues(book.FirstRow() + 2, columns.first, columns.last);
}

} // namespace

int ReadExcelCellRows(const QString& path, QList<InvoiceElementInfo>& rows)
{
    const std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path);
    if (!book)
        return -1;
    const ColumnSpan columns = ReadColumns(*book);
    const std::vector<int> valued = ValueRows(*book, columns);
    const int end = valued.empty() ? 0 : valued.back() + 1;
    for (int r = book->FirstRow() + 2; r < end; ++r)
        rows.append(RowAt(*book, r, columns));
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
    for (const int r : ValueRows(*book, columns)) {
        InvoiceElementInfo row = RowAt(*book, r, columns);
        if (IsBlankExcelRow(row))
            continue;
        row.errorText = ExcelRowError(row);
        rows.append(row);
    }
    return 0;
}

QString ExcelImportNote()
{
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

bool WriteFailedRowsFile(const QList<InvoiceElementInfo>& rows, const QString& path)
{
    return WriteFailedRowsFile(rows, path, ExcelImportNote());
}

bool WriteFailedRowsFile(const QList<InvoiceElementInfo>& rows, const QString& path, const QString& note)
{
    WorkbookWriter book;
    const int sheet = book.AddSheet(QStringLiteral("错误数据"));
    book.WriteText(sheet, 0, 0, note);
    WriteRow(book, sheet, 1, ExcelImportHeadings() << QStringLiteral("错误原因"));
    for (int i = 0; i < rows.size(); ++i) {
        const InvoiceElementInfo& row = rows[i];
        WriteRow(
            book, sheet, i + 2,
            {row.invoiceCode, row.invoiceNumber, row.billingDate, row.amount, row.checkCode, row.errorText});
    }
    return book.Save(path);
}
