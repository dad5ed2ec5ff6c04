/*
 * Collects the values of an invoice's field items whose CloudName matches a key exactly, keeping
 * record order.
 */
#include "render/kit/FieldValues.h"

#include "core/records/InvoiceRecord.h"

QStringList ValuesByKey(const InvoiceRecord& record, const QString& key)
{
    QStringList values;
    for (const InvoiceFieldItem& item : record.fields) {
        if (item.CloudName == key)
            values.append(item.value);
    }
    return values;
}

// With duplicates the last match in record order wins; none is returned when nothing matches.
QString LastValueByKey(const InvoiceRecord& record, const QString& key, const QString& none)
{
    const QStringList values = ValuesByKey(record, key);
    return values.isEmpty() ? none : values.last();
}
