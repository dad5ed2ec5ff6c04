#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/records/InvoiceRecord.h"

#include <QList>

class QWidget;

// What the my-forms tree asks of the form's invoice list pane.
class IExpenseFormList {
public:
    virtual ~IExpenseFormList() = default;
    virtual QWidget* Widget() = 0;
    // Shows a form with every row of it (invoices followed by their attachment rows); an empty
    // record empties the list.
    virtual void ShowBill(const ReimbBillRecord& form, const QList<InvoiceRecord>& rows) = 0;
    // Takes the fetched form's data and keeps the rows shown.
    virtual void SetBillHeader(const ReimbBillRecord& form) = 0;
};
