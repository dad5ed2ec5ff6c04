#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "expense/forms/ReimbDrawList.h"
#include "expense/forms/ReimbFormInput.h"
#include "expense/forms/ReimbMetrics.h"

// The travel form ("差旅费报销单") as drawn on the form page: title, claimant and trip purpose,
// the table of legs, subsidy and other fees with its subtotal and total rows, the remarks block
// and the signature row. Sizes follow the page width alone.
ReimbDrawList LayoutTravelForm(const ReimbFormInput& input, const ReimbMetrics& metrics);

// The grand total of a travel form (subsidy, legs and other fees) and its two texts, stored in
// the form: totalAcount with two decimals, totalAcountCn in capitals.
double TravelFormTotal(const ReimbBillInfo& info);
void ApplyTravelTotals(ReimbBillRecord& form);
