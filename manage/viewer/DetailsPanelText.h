#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The texts of the details viewer's right-hand panel, built from a record. Every line ends in
// CR LF.

// The tag kind of a check result's code (0 passed, 1 failed, 2 not checked, 3 pending), or -1
// for the codes that get no tag.
int CheckTagKind(int code);

// All recognised fields: one line per field, the detail lists as tables with their heading.
QString BuildDetailText(const InvoiceRecord& record, const QList<InvoiceTypeFields>& types);

// "重审结果:<state text>" for re-verification states 2 and 3, else empty.
QString RecheckLabelText(const InvoiceRecord& record);

// The reimbursement form holding an invoice: its name and one line per label and value (in the
// labels' order), then the record's reimbursed amount, fee type and cause. Both empty when the
// invoice is on no form or the query failed.
struct ReimbursementPanel {
    QString billName;
    QString info;
};
ReimbursementPanel ReimbursementPanelOf(const InvoiceRecord& record);
