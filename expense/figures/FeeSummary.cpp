/*
 * Summarises a form's invoices per fee type. The lines start as the organisation's fee types, plus
 * the other and subsidy names when these are missing. Each invoice that is not an attachment adds
 * its true amount and one count to its type's line, and unused lines are dropped at the end.
 */
#include "expense/figures/FeeSummary.h"

#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/config/SettingsLookups.h"
#include "expense/figures/ReimbFeeNames.h"

#include <algorithm>

namespace {

QList<FeeSummaryLine> SeedLines(const SystemSettingInfo& settings)
{
    QList<FeeSummaryLine> lines;
    for (const FeeTypeInfo& fee : settings.invoiceSetups.feeTypelist)
        lines.append({fee.key, 0.0, 0});
    for (const QString& name : {ReimbFeeNames::Other(), ReimbFeeNames::Subsidy()}) {
        const bool listed = std::any_of(settings.invoiceSetups.feeTypelist.cbegin(),
                                        settings.invoiceSetups.feeTypelist.cend(),
                                        [&](const FeeTypeInfo& fee) { return fee.key == name; });
        if (!listed)
            lines.append({name, 0.0, 0});
    }
    return lines;
}

} // namespace

QList<FeeSummaryLine> ComputeFeeSummary(const QList<InvoiceRecord>& invoices,
                                        const SystemSettingInfo& settings)
{
    QList<FeeSummaryLine> lines = SeedLines(settings);
    for (const InvoiceRecord& invoice : invoices) {
        if (invoice.invoiceType == kInvoiceAttachment)
            continue;
        const QString feeType =
            invoice.costType.isEmpty() ? GetFeeTypeName(settings, invoice) : invoice.costType;
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const FeeSummaryLine& l) { return l.feeType == feeType; });
        // A type outside the seeded list gets a new line at the end, after the seeded lines.
        if (line == lines.end()) {
            lines.append({feeType, 0.0, 0});
            line = lines.end() - 1;
        }
        line->amount += ParseDecimalText(invoice.trueAmount);
        line->invCount += 1;
    }
    // Lines with no invoice are removed, so a seeded type shows only when an invoice uses it; the
    // remaining lines keep their order.
    lines.removeIf([](const FeeSummaryLine& l) { return l.invCount <= 0; });
    return lines;
}
