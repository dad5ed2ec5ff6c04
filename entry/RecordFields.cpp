/*
 * Finds a field's value by CloudName; the first match wins, and no match gives empty text.
 */
#include "entry/RecordFields.h"

QString FirstFieldValue(const QList<InvoiceFieldItem>& items, const QString& key)
{
    for (const InvoiceFieldItem& item : items)
        if (item.CloudName == key)
            return item.value;
    return {};
}
