/*
 * Checks hand-typed invoice elements against whole-text digit patterns, and picks which elements a
 * type code requires.
 */
#include "entry/manual/ManualEntryChecks.h"

#include <QRegularExpression>

namespace {

// Whole-text matching relies on the ^ and $ anchors in each pattern, because match alone would
// accept any substring.
bool FullMatch(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

bool IsInvoiceCode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:[0-9]{10}|[0-9]{12})$"));
    return FullMatch(pattern, text);
}

bool IsInvoiceNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{8}$"));
    return FullMatch(pattern, text);
}

bool IsBillingDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return FullMatch(pattern, text);
}

bool IsCheckCode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6,20}$"));
    return FullMatch(pattern, text);
}

// The same eight codes that IsRequired lists explicitly.
bool IsElementEntryType(int typeCode)
{
    switch (typeCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}

// Checks run in a fixed order (code, number, date, then amount or check code), and the first
// failure is returned. With code "1234567890" and number "1234567", the result is the 8-digit
// refusal. For codes 1, 2, 3 and 15 the amount only has to be non-empty; its format is not
// checked.
QString CheckTypedElements(const InvoiceElementInfo& e, int typeCode)
{
    if (e.invoiceCode.isEmpty())
        return QStringLiteral("发票代码不能为空！");
    if (!IsInvoiceCode(e.invoiceCode))
        return QStringLiteral("发票代码为10或12位数字组成！");
    if (e.invoiceNumber.isEmpty())
        return QStringLiteral("发票号码不能为空！");
    if (!IsInvoiceNumber(e.invoiceNumber))
        return QStringLiteral("发票号码为8位数字组成！");
    if (e.billingDate.isEmpty())
        return QStringLiteral("开票日期不能为空！");
    if (!IsBillingDate(e.billingDate))
        return QStringLiteral("开票日期为'年-月-日'结构！");
    const bool amountType = typeCode == 1 || typeCode == 2 || typeCode == 3 || typeCode == 15;
    if (amountType && e.amount.isEmpty())
        return QStringLiteral("金额不能为空！");
    const bool checkCodeType = typeCode == 4 || typeCode == 10 || typeCode == 11 || typeCode == 14;
    if (checkCodeType && !IsCheckCode(e.checkCode))
        return QStringLiteral("校验码为6-20位数字！");
    return {};
}
