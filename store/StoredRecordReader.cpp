#include "store/StoredRecordReader.h"

#include "core/FlatJson.h"
#include "core/config/InvoiceTypeFields.h"
#include "store/CheckResultKeys.h"
#include "store/StoreJson.h"

#include <cmath>

namespace StoredRecordReader {

namespace {

// Two decimals, halves away from zero; the tiny nudge keeps 2.675 (stored as 2.67499...) at 2.68.
QString TwoDecimals(const QString& amount)
{
    const double value = amount.trimmed().toDouble();
    const double nudge = value >= 0 ? 1e-9 : -1e-9;
    return QString::number(std::round(value * 100.0 + nudge) / 100.0, 'f', 2);
}

// One element's cells: "key:value" per sub-field, joined by "&0_0&".
QString FlattenElement(const Json::Value& element, const QList<InvoiceFieldDetail>& details)
{
    QStringList cells;
    for (const InvoiceFieldDetail& detail : details) {
        const QByteArray key = detail.CloudName.toUtf8();
        const QString value = StoreJson::NestedText(element, key.constData());
        cells << detail.CloudName + QLatin1Char(':') + value;
    }
    return cells.join(QStringLiteral("&0_0&"));
}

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

void FillFromRow(const PreparedStatement& row, InvoiceRecord& record, Amounts amounts)
{
    auto text = [&row](const char* column) { return row.Text(row.ColumnIndex(column)); };
    auto number = [&row](const char* column) { return row.Int(row.ColumnIndex(column)); };

    record.id = number("ID");
    record.invoiceType = number("invoice_type");
    record.annexid = text("annexid");
    record.amountTax = text("amount_tax");
    if (amounts == Amounts::TwoDecimals && !record.amountTax.isEmpty())
        record.amountTax = TwoDecimals(record.amountTax);
    record.angle = number("angle");
    record.annexType = number("annex_type");
    record.billingDate = text("billing_date");
    record.checkCode = text("check_code");
    record.collectionType = number("collection_type");
    record.commodityName = text("commodity_name");
    record.createTime = text("create_time");
    record.imgPath = text("img_path");
    record.inputType = number("input_type");
    record.invoiceCode = text("invoice_code");
    record.invoiceNumber = text("invoice_number");
    record.orgId = number("org_id");
    record.depId = number("dep_id");
    record.salesName = text("sales_name");
    record.totalAmount = text("total_amount");
    record.uid = number("uid");
    record.vid = number("vid");
    record.examineState = number("examine_state");
    record.veragainState = number("veragain_state");
    record.origFileName = text("orig_file_name");
    record.purchaserName = text("purchaser_name");
    record.voucherPath = text("voucher_path");
    record.inputer = text("inputer");
    record.uploadState = text("uploadstate");
    const int mome = row.ColumnIndex("MomeInfo");
    if (!row.IsNull(mome))
        record.momeInfo = ParseJsonObject(row.Text(mome));
    record.linkInfo = ReadLinkInfo(text("link_info"));
}

QList<InvoiceCheckResult> ReadLinkInfo(const QString& linkInfo)
{
    QList<InvoiceCheckResult> results;
    Json::Value checks;
    if (linkInfo.isEmpty() || !StoreJson::Parse(linkInfo, checks) || !checks.isObject())
        return results;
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
    constexpr int kTypeWithoutFields = 1001;
    QList<InvoiceFieldItem> fields;
    Json::Value object;
    if (invoiceType == kTypeWithoutFields || !StoreJson::Parse(detail, object))
        return fields;
    for (const InvoiceTypeFields& type : invoiceTypes) {
        if (type.InvoiceTypeIndex != invoiceType)
            continue;
        for (InvoiceFieldItem field : type.vecFields) {
            field.value = FieldValue(object, field);
            fields.push_back(field);
        }
        break;
    }
    return fields;
}

} // namespace StoredRecordReader
