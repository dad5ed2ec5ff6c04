#pragma once

#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>

// One invoice type of a naming template: the fields whose values make up a file name.
struct ExportTemplateItem {
    QString name;        // the invoice type's name
    QString invoiceType; // the type code as decimal text
    QList<InvoiceFieldItem> fields;

    bool operator==(const ExportTemplateItem&) const = default;
};
