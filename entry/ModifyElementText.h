#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceRecord.h"
#include "entry/ElementTextWriter.h"

#include <QList>
#include <QPair>
#include <QString>

// What the field editor holds when the modify dialog saves: the field texts by key (in editor
// order) and the detail rows.
struct EditedInvoiceTexts {
    QList<QPair<QString, QString>> fields;
    QList<ElementTextWriter::Row> detailRows;
};

// The element text of an edited invoice of type `typeCode` with the definitions of `type`, one
// member per definition in definition order:
// - the list definition (the key of the last definition with sub-fields) takes the detail rows,
//   a full-width colon of a "time" cell becoming ":";
// - a hidden definition takes the record's stored value of its key ("amountTax" counts as shown
//   for attachment rows);
// - "invoiceType" takes the type code;
// - any other takes the text of the first edit of its key, and without such an edit it is left
//   out.
QString BuildModifyElementText(const InvoiceTypeFields& type, int typeCode, const InvoiceRecord& record,
                               const EditedInvoiceTexts& edited);
