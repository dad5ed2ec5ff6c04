#pragma once

#include "cloud/ReimbBillWriter.h"
#include "cloud/records/ReimbBillRecord.h"
#include "core/records/CompanyInfo.h"
#include "render/kit/GdiRect.h"

#include <QList>

// What a drawn reimbursement form shows: the form (its figures computed, the bank and payee
// fallbacks and the travel totals already in it), the expense form's fee summary, the
// organisation's companies and payee switch, and where the page shows it.
struct ReimbFormInput {
    ReimbBillRecord form;
    QList<FeeSummaryLine> feeLines;
    QList<CompanyInfo> companies;
    int orgPayeeSwitch = 0;
    GdiRect client;
    int scroll = 0;
};
