/*
 * Builds the review text by joining labelled entries with blank lines. For an expanded invoice,
 * ShownValue turns the type code, seal flag and state of each field into words, using the
 * settings' invoice type table.
 */
#include "expense/approval/ReviewInfoText.h"

#include <QStringList>

namespace {

// Two line breaks leave a blank line between entries.
const QString kGap = QStringLiteral("\r\n\r\n");

QString TypeNameInTable(const SystemSettingInfo& settings, int code)
{
    for (const InvoiceTypeFields& type : settings.vecInvoiceType)
        if (type.InvoiceTypeIndex == code)
            return type.InvoiceTypeName;
    return QString();
}

QString ShownValue(const InvoiceFieldItem& item, const SystemSettingInfo& settings)
{
    // A type code missing from the table shows as empty text.
    if (item.CloudName == u"invoiceType")
        return TypeNameInTable(settings, item.value.toInt());
    // The seal and state fields read "1" as yes or suspect; any other value, including an empty
    // one, reads as no or normal.
    if (item.CloudName == u"companySeal")
        return item.value == u"1" ? QStringLiteral("是") : QStringLiteral("否");
    if (item.CloudName == u"state")
        return item.value == u"1" ? QStringLiteral("疑票") : QStringLiteral("正常");
    return item.value;
}

} // namespace

QString ReviewInfoText(const InvoiceRecord& invoice, bool expanded, const SystemSettingInfo& settings)
{
    const QString common = QStringLiteral("开票日期: ") + invoice.billingDate + kGap +
                           QStringLiteral("实报金额: ") + invoice.trueAmount + kGap +
                           QStringLiteral("票面金额: ") + invoice.amountTax + kGap +
                           QStringLiteral("事由: ") + invoice.cause;
    if (!expanded)
        return common;
    // Fields whose names already appear in the fixed part are skipped so nothing shows twice. The
    // expanded text also ends with a gap.
    static const QStringList kShownAbove = {QStringLiteral("开票日期"), QStringLiteral("票面金额"),
                                            QStringLiteral("实报金额"), QStringLiteral("事由"),
                                            QStringLiteral("发票类型")};
    QString text = QStringLiteral("发票类型: ") + invoice.invoiceTypeDesc + kGap + common + kGap;
    for (const InvoiceFieldItem& item : invoice.fields)
        if (!kShownAbove.contains(item.FieldName))
            text += item.FieldName + QStringLiteral(": ") + ShownValue(item, settings) + kGap;
    return text;
}
