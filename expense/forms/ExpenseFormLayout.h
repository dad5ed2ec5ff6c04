#pragma once

#include "expense/forms/ReimbDrawList.h"
#include "expense/forms/ReimbFormInput.h"
#include "expense/forms/ReimbMetrics.h"

// The expense form ("费用报销单") as drawn on the form page: title, claimant line, the fee summary
// table with the department written down its first column, the amount in capitals and in digit
// boxes, the remarks block and the approval row. Sizes follow the page width alone.
ReimbDrawList LayoutExpenseForm(const ReimbFormInput& input, const ReimbMetrics& metrics);
