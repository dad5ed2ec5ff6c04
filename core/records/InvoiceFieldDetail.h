#pragma once

#include <QString>

// One sub-field of a list-valued field (a column of the goods lines, for example).
struct InvoiceFieldDetail {
    QString value;
    QString FieldName;
    QString CloudName; // JSON key of the sub-field inside each element of the list
    int bEditShow = 0;
    int nImperSort = 0;
    QString auxText; // the owning field's CloudName in the cloud's definitions

    bool operator==(const InvoiceFieldDetail&) const = default;
};
