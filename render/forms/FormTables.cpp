#include "render/forms/FormTables.h"

#include "render/forms/FieldListForm.h"
#include "render/forms/VatInvoiceForm.h"

#include <span>

namespace {

struct FormRow {
    int invoiceType;
    FormFunction draw;
};

constexpr FormRow kInputRows[] = {
    {1, DrawVatInvoiceForm},  {2, DrawVatInvoiceForm},  {4, DrawVatInvoiceForm},
    {10, DrawVatInvoiceForm}, {14, DrawVatInvoiceForm},
};

constexpr FormRow kManageRows[] = {
    {1, DrawVatInvoiceForm}, {2, DrawVatInvoiceForm},  {4, DrawVatInvoiceForm},
    {8, DrawVatInvoiceForm}, {10, DrawVatInvoiceForm}, {14, DrawVatInvoiceForm},
};

std::span<const FormRow> Rows(FormTable table)
{
    switch (table) {
    case FormTable::InputPaint:
    case FormTable::ManageExportDetails:
        return kInputRows;
    case FormTable::ManagePaint:
    case FormTable::ManageExportExpense:
        return kManageRows;
    }
    return {};
}

} // namespace

FormFunction FormFor(FormTable table, int invoiceType)
{
    for (const FormRow& row : Rows(table)) {
        if (row.invoiceType == invoiceType)
            return row.draw;
    }
    return DrawFieldListForm;
}
