#pragma once

#include "core/records/InvoiceFieldDetail.h"

#include <QList>
#include <QString>

// One named field: an invoice's value, or a field definition of an invoice type. A list-valued
// field keeps its rows in `value` as flattened detail text and its sub-fields in `details`.
struct InvoiceFieldItem {
    QString value;
    QString FieldName;  // Chinese label
    QString auxText;    // second label, only export templates fill it
    QString CloudName;  // JSON key
    int bEditShow = 0;  // 1: shown and editable
    int nImperSort = 0; // display order, 0 = none (sorts last)
    QList<InvoiceFieldDetail> details;

    bool operator==(const InvoiceFieldItem&) const = default;
};
