#pragma once

#include <QString>

// Fee types and the quota key with a fixed meaning on reimbursement forms.
namespace ReimbFeeNames {
// Invoices of this fee type carry the travel legs of a travel form.
inline QString Travel()
{
    return QStringLiteral("异地交通费");
}
// Invoices of this fee type back the travel subsidy.
inline QString Subsidy()
{
    return QStringLiteral("差旅补贴");
}
// The fallback fee type.
inline QString Other()
{
    return QStringLiteral("其他费");
}
// The claimant's quota item that holds the subsidy per day.
inline QString PerDayQuota()
{
    return QStringLiteral("差旅补贴/天");
}
} // namespace ReimbFeeNames
