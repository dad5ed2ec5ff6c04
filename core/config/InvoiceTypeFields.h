#pragma once

#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>

// One invoice or attachment type with its field definitions.
struct InvoiceTypeFields {
    QString InvoiceTypeName;
    int InvoiceTypeIndex = 0; // the type code
    QList<InvoiceFieldItem> vecFields;

    bool operator==(const InvoiceTypeFields&) const = default;
};
