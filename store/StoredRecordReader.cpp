/*
 * Rebuilds parts of a stored invoice record from text: amounts are rounded for the list, a
 * link_info JSON becomes check results in the order of kCheckResultKeys, and a detail JSON becomes
 * the invoice type's field list with each value as text. Scalar members keep their text, while
 * array members are flattened into rows joined by "&&", each row holding "key:value" cells joined
 * by "&0_0&".
 */
#include "store/StoredRecordReader.h"

#include "core/config/InvoiceTypeFields.h"
#include "store/CheckResultKeys.h"
#include "store/StoreJson.h"

#include <algorithm>
#include <cmath>

namespace StoredRecordReader {

namespace {

// One element's cells: "key:value" per sub-field, joined by "&0_0&".
QString FlattenElement(const Json::Value& element, const QList<InvoiceFieldDetail>& details)
{
    // Every sub-field definition yields a cell, in definition order, whether or not the element
    // holds it, so sub-fields a and b give "a:1&0_0&b:2".
    QStringList cells;
    for (const InvoiceFieldDetail& detail : details) {
        const QByteArray key = detail.CloudName.toUtf8();
        const QString value = StoreJson::NestedText(element, key.constData());
        cells << detail.CloudName + QLatin1Char(':') + value;
    }
    return cells.join(QStringLiteral("&0_0&"));
}

// A detail that is not an object, or lacks the field, gives an empty value. A scalar member gives
// its text. An array gives one flattened row per element, so two elements give
// "a:1&0_0&b:2&&a:3&0_0&b:4".
QString FieldValue(const Json::Value& detail, const InvoiceFieldItem& field)
{
    const QByteArray key = field.CloudName.toUtf8();
    if (!detail.isObject() || !detail.isMember(key.constData()))
        return {};
    const Json::Value& member = detail[key.constData()];
    if (!member.isArray())
        return StoreJson::ValueText(member);
    QStringList rows;
    for (const Json::Value& element : member)
        rows << FlattenElement(element, field.details);
    return rows.join(QStringLiteral("&&"));
}

} // namespace

// The tiny nudge keeps 2.675 (stored as 2.67499...) at 2.68.
QString TwoDecimals(const QString& amount)
{
    // Text that is not a number parses to 0 and so gives "0.00". The nudge takes the value's sign,
    // so -2.675 rounds to -2.68 in the same way.
    const double value = amount.trimmed().toDouble();
    const double nudge = value >= 0 ? 1e-9 : -1e-9;
    return QString::number(std::round(value * 100.0 + nudge) / 100.0, 'f', 2);
}

QList<InvoiceCheckResult> ReadLinkInfo(const QString& linkInfo)
{
    QList<InvoiceCheckResult> results;
    Json::Value checks;
    if (linkInfo.isEmpty() || !StoreJson::Parse(linkInfo, checks) || !checks.isObject())
        return results;
    // The first kAlwaysStoredChecks checks are listed even when link_info lacks them. Later checks
    // are listed only when their key is present. Either way, the output follows the order of
    // kCheckResultKeys.
    for (size_t i = 0; i < kCheckResultKeys.size(); ++i) {
        const CheckResultKey& check = kCheckResultKeys[i];
        if (int(i) >= kAlwaysStoredChecks && !checks.isMember(check.key))
            continue;
        InvoiceCheckResult result;
        result.code = StoreJson::NestedInt(checks, check.key, "code");
        result.msg = StoreJson::NestedText(checks, check.key, "msg");
        result.name = QString::fromUtf8(check.label);
        results.push_back(result);
    }
    return results;
}

QList<InvoiceFieldItem> FieldsFromDetail(const QString& detail, int invoiceType,
                                         const QList<InvoiceTypeFields>& invoiceTypes)
{
    // This type returns before the detail is parsed or any definition is looked up.
    constexpr int kTypeWithoutFields = 1001;
    QList<InvoiceFieldItem> fields;
    if (invoiceType == kTypeWithoutFields)
        return fields;
    const auto type = std::find_if(invoiceTypes.begin(), invoiceTypes.end(), [invoiceType](const auto& t) {
        return t.InvoiceTypeIndex == invoiceType;
    });
    Json::Value object;
    // A type without definitions has no fields whatever the detail holds: it need not be parsed.
    if (type == invoiceTypes.end() || !StoreJson::Parse(detail, object))
        return fields;
    // Each field is copied, so the shared type definitions never receive values.
    for (InvoiceFieldItem field : type->vecFields) {
        field.value = FieldValue(object, field);
        fields.push_back(field);
    }
    return fields;
}

} // namespace StoredRecordReader
