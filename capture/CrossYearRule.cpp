/*
 * Applies the cross-year check to a record's first check of that name, either marking it not run
 * or failing it along with the record.
 */
#include "capture/CrossYearRule.h"

#include "core/CodeTables.h"
#include "core/CrossYearDate.h"

namespace {

InvoiceCheckResult* FirstCrossYearCheck(InvoiceRecord& record)
{
    for (InvoiceCheckResult& check : record.linkInfo)
        if (check.name == QStringLiteral("跨年发票检测"))
            return &check;
    return nullptr;
}

} // namespace

void ApplyCrossYearRule(InvoiceRecord& record, bool enabled, const QString& monthDay, const QDateTime& now)
{
    InvoiceCheckResult* check = FirstCrossYearCheck(record);
    if (!check)
        return;
    if (!enabled) {
        check->code = InvoiceCheckResult::NotRun;
        check->msg = QStringLiteral("不检测");
        return;
    }
    if (IsCrossYearInvoice(record.billingDate, monthDay, now)) {
        check->code = InvoiceCheckResult::Failed;
        check->msg = QStringLiteral("跨年发票");
        // Only a cross-year invoice changes the examine state; any other leaves both check and
        // state untouched.
        record.examineState = kExamineFailed;
    }
}

void ApplyCrossYearRuleWhenOn(InvoiceRecord& record, const OrgInvoiceSetups& setups, const QDateTime& now)
{
    // With the flag off the record is not touched at all, unlike ApplyCrossYearRule with enabled
    // false.
    if (setups.bCheckCrossYear != 0)
        ApplyCrossYearRule(record, true, setups.checkCrossYear, now);
}
