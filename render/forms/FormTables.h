#pragma once

#include "render/forms/FormCall.h"

// The form of each invoice type, per page and mode. Types without a row of their own are drawn
// as the field list.
enum class FormTable {
    InputPaint,          // the input page
    ManagePaint,         // the management page
    ManageExportDetails, // saving and the export engine (type 8 as a field list)
    ManageExportExpense, // reimbursement prints (type 8 as a VAT form)
};

FormFunction FormFor(FormTable table, int invoiceType);
