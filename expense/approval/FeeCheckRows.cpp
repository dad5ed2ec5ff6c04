/*
 * Turns a form's invoices into the approver's fee grid and reads the reasons of its previous
 * rejection. ComputeFeeCheckRows sums the invoices' true amounts per fee type. It lists the
 * organisation's types first and then each further type it met, and compares each sum with the
 * claimant's quota in whole fen.
 */
#include "expense/approval/FeeCheckRows.h"

#include "core/CodeTables.h"
#include "core/JsonAccess.h"
#include "core/TextUtils.h"
#include "core/config/SettingsLookups.h"

#include <cmath>

namespace {

qint64 Fen(double amount)
{
    // Amounts are compared as rounded fen, so float noise cannot tip a comparison. For example,
    // invoices of 0.1 and 0.2 sum to 30 fen, which equals a quota of 0.3 and is not over it.
    return std::llround(amount * 100.0);
}

QString QuotaOf(const ReimbBillRecord& form, const QString& feeType)
{
    // The first quota whose key is the fee type wins; no match gives an empty text.
    for (const UserQuotaItem& quota : form.userfee)
        if (quota.key == feeType)
            return quota.value;
    return QString();
}

} // namespace

PreviousRejectReasons ReadRejectReasons(const QString& errorInfo)
{
    PreviousRejectReasons reasons;
    Json::Value info;
    // Empty text, unparsable JSON or a value that is not an object gives no reasons, and members
    // that are not strings are skipped.
    if (errorInfo.isEmpty() || !JsonParseString(errorInfo.toStdString(), info) || !info.isObject())
        return reasons;
    if (info["bill"].isString())
        reasons.bill = QString::fromStdString(info["bill"].asString());
    const Json::Value& fee = info["fee"];
    if (fee.isObject())
        for (const std::string& name : fee.getMemberNames())
            if (fee[name].isString())
                reasons.fee.insert(QString::fromStdString(name),
                                   QString::fromStdString(fee[name].asString()));
    return reasons;
}

QList<FeeCheckRow> ComputeFeeCheckRows(const QStringList& feeTypes, const ReimbBillRecord& form,
                                       const PreviousRejectReasons& previous,
                                       const SystemSettingInfo& settings)
{
    QStringList names = feeTypes;
    QMap<QString, double> sums;
    for (const InvoiceRecord& invoice : form.invoices) {
        if (invoice.invoiceType == kInvoiceAttachment)
            continue;
        const QString feeType =
            invoice.costType.isEmpty() ? GetFeeTypeName(settings, invoice) : invoice.costType;
        sums[feeType] += ParseDecimalText(invoice.trueAmount);
        if (!names.contains(feeType))
            names.append(feeType);
    }
    QList<FeeCheckRow> rows;
    for (const QString& name : names) {
        FeeCheckRow row;
        row.feeType = name;
        row.previousReason = previous.fee.value(name);
        row.sum = sums.value(name);
        row.sumText = QString::asprintf("%.2f", row.sum);
        const QString quota = QuotaOf(form, name);
        const qint64 quotaFen = Fen(ParseDecimalText(quota));
        // An empty quota, or one of 0 fen or less, means no limit. A quota of "0" therefore shows
        // 无上限 and never flags the row as over quota.
        if (!quota.isEmpty() && quotaFen > 0) {
            row.quotaText = quota;
            row.overQuota = Fen(row.sum) > quotaFen;
        } else {
            row.quotaText = QStringLiteral("无上限");
        }
        rows.append(row);
    }
    return rows;
}
