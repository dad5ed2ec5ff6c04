/*
 * Builds the column list for one of the four lists from the column definitions, and names an
 * invoice's fee type from the organisation's rules. Column visibility is encoded per list: one
 * character of strVisible, one bit of bShow and a three-character slice of OrderIndex for each
 * list number.
 */
#include "core/config/SettingsLookups.h"

#include "core/config/DecimalText.h"

#include <utility>

namespace {

void AppendOffered(const QList<TitleFieldInfo>& columns, int listNumber, QList<TitleFieldInfo>& result,
                   int& maxShownPosition)
{
    // For example, list number 3 gives mask 4, checks character 2 of strVisible and takes
    // characters 6 to 8 of OrderIndex, so "001005012" gives position "012", that is 12.
    const int mask = 1 << (listNumber - 1);
    for (const TitleFieldInfo& column : columns) {
        // A column whose strVisible is shorter than the list number is treated as not offered in
        // that list.
        if (column.strVisible.size() < listNumber || column.strVisible[listNumber - 1] != u'1')
            continue;
        TitleFieldInfo offered;
        offered.FieldNameEN = column.FieldNameEN;
        offered.FieldNameCN = column.FieldNameCN;
        offered.OrderIndex = column.OrderIndex.mid(3 * (listNumber - 1), 3);
        offered.bVisible = 1;
        offered.bShow = (column.bShow & mask) ? 1 : 0;
        const int position = DecimalValue(offered.OrderIndex);
        // Only shown columns raise maxShownPosition; the caller resets it, and both calls share
        // it.
        if (offered.bShow && position > maxShownPosition)
            maxShownPosition = position;
        result.append(offered);
    }
}

bool RuleMatches(const FeeTypeRule& rule, const InvoiceRecord& record)
{
    for (const QString& value : rule.fieldValue) {
        if (value.isEmpty())
            continue;
        // The invoice-type rule compares its value numerically with record.invoiceType and never
        // looks at the fields.
        if (rule.name == u"发票类型") {
            if (DecimalValue(value) == record.invoiceType)
                return true;
            continue;
        }
        // Any other rule matches when a field with the rule's name contains the value as a
        // substring.
        for (const InvoiceFieldItem& field : record.fields)
            if (field.FieldName == rule.name && field.value.contains(value))
                return true;
    }
    return false;
}

} // namespace

QList<TitleFieldInfo> GetVisibleTitleFields(const SystemSettingInfo& settings, int listNumber,
                                            int& maxShownPosition)
{
    maxShownPosition = 0;
    QList<TitleFieldInfo> result;
    // Outside lists 1 to 4 the answer is empty and maxShownPosition stays 0.
    if (listNumber < 1 || listNumber > 4)
        return result;
    AppendOffered(settings.vecTitleField, listNumber, result, maxShownPosition);
    if (settings.invoiceSetups.openMome)
        AppendOffered(settings.vecCustomTitleField, listNumber, result, maxShownPosition);
    // An exchange sort: columns with equal positions end up in the order it gives.
    for (qsizetype i = 0; i < result.size(); ++i)
        for (qsizetype j = i + 1; j < result.size(); ++j)
            if (DecimalValue(result[j].OrderIndex) < DecimalValue(result[i].OrderIndex))
                std::swap(result[i], result[j]);
    return result;
}

QList<TitleFieldInfo> GetVisibleTitleFields(int listNumber, int& maxShownPosition)
{
    return GetVisibleTitleFields(g_SystemSetting, listNumber, maxShownPosition);
}

QString GetFeeTypeName(const SystemSettingInfo& settings, const InvoiceRecord& record)
{
    // Fee types are tried in list order and their rules in order, so the first match wins.
    for (const FeeTypeInfo& feeType : settings.invoiceSetups.feeTypelist)
        for (const FeeTypeRule& rule : feeType.value)
            if (RuleMatches(rule, record))
                return feeType.key;
    return QStringLiteral("其他费");
}

QString GetFeeTypeName(InvoiceRecord record)
{
    return GetFeeTypeName(g_SystemSetting, record);
}
