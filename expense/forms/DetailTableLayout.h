#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/forms/ReimbDrawList.h"
#include "expense/forms/ReimbMetrics.h"
#include "render/kit/GdiRect.h"

// The detail table "报销明细表" of a form: one row per invoice (reasons wrapped in their column),
// a totals row and a signature line. signatureTop receives the top of the signature line, from
// which the page sets its scroll range.
ReimbDrawList LayoutDetailTable(const ReimbBillRecord& form, const SystemSettingInfo& settings,
                                const GdiRect& client, int scroll, const ReimbMetrics& metrics,
                                int* signatureTop = nullptr);

// The deductible tax of an invoice by the organisation's tax rates and deduction rules, with two
// decimals; empty when nothing applies.
QString DeductionText(const InvoiceRecord& invoice, const SystemSettingInfo& settings);
