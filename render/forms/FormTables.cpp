/*
 * Maps an invoice type to the function that draws its form, by table. Each FormTable uses one of
 * two row lists, which differ only in type 8: only the manage list draws it with
 * DrawVatInvoiceForm. A type missing from the chosen list is drawn by DrawFieldListForm.
 */
#include "render/forms/FormTables.h"

#include "render/forms/AirItineraryForm.h"
#include "render/forms/FieldListForm.h"
#include "render/forms/MotorVehicleInvoiceForm.h"
#include "render/forms/QuotaInvoiceForm.h"
#include "render/forms/TaxiInvoiceForm.h"
#include "render/forms/TrainTicketForm.h"
#include "render/forms/UsedCarInvoiceForm.h"
#include "render/forms/VatInvoiceForm.h"
#include "render/forms/VatRollInvoiceForm.h"

#include <span>

namespace {

struct FormRow {
    int invoiceType;
    FormFunction draw;
};

constexpr FormRow kInputRows[] = {
    {1, DrawVatInvoiceForm},    {2, DrawVatInvoiceForm},      {3, DrawMotorVehicleInvoiceForm},
    {4, DrawVatInvoiceForm},    {10, DrawVatInvoiceForm},     {11, DrawVatRollInvoiceForm},
    {14, DrawVatInvoiceForm},   {15, DrawUsedCarInvoiceForm}, {20, DrawTrainTicketForm},
    {23, DrawQuotaInvoiceForm}, {25, DrawTaxiInvoiceForm},    {27, DrawAirItineraryForm},
};

constexpr FormRow kManageRows[] = {
    {1, DrawVatInvoiceForm},      {2, DrawVatInvoiceForm},    {3, DrawMotorVehicleInvoiceForm},
    {4, DrawVatInvoiceForm},      {8, DrawVatInvoiceForm},    {10, DrawVatInvoiceForm},
    {11, DrawVatRollInvoiceForm}, {14, DrawVatInvoiceForm},   {15, DrawUsedCarInvoiceForm},
    {20, DrawTrainTicketForm},    {23, DrawQuotaInvoiceForm}, {25, DrawTaxiInvoiceForm},
    {27, DrawAirItineraryForm},
};

// InputPaint and ManageExportDetails share the input rows, while ManagePaint and
// ManageExportExpense share the manage rows; a value outside the enum gets an empty span.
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

// The first matching row wins; e.g. type 8 under InputPaint matches no row and is drawn as a field
// list.
FormFunction FormFor(FormTable table, int invoiceType)
{
    for (const FormRow& row : Rows(table)) {
        if (row.invoiceType == invoiceType)
            return row.draw;
    }
    return DrawFieldListForm;
}
