/*
 * Builds the element text for a modified invoice: one member per field definition of the type,
 * written in definition order. Each value comes from the edited detail rows, the stored record,
 * the type code or the edited texts. A shown field with no edited text is left out entirely.
 */
#include "entry/ModifyElementText.h"

#include "core/CodeTables.h"
#include "entry/RecordFields.h"

#include <optional>

namespace {

// The key of the last field that has detail definitions; empty when none has any, which disables
// the rows branch below.
QString ListKey(const InvoiceTypeFields& type)
{
    QString key;
    for (const InvoiceFieldItem& definition : type.vecFields)
        if (!definition.details.isEmpty())
            key = definition.CloudName;
    return key;
}

// Nullopt, rather than an empty string, tells "not edited" apart from "edited to empty".
std::optional<QString> EditedText(const EditedInvoiceTexts& edited, const QString& key)
{
    for (const auto& [editKey, text] : edited.fields)
        if (editKey == key)
            return text;
    return std::nullopt;
}

// Replaces full-width colons with ASCII colons only in "time" cells, so "12：30" becomes "12:30";
// all other cells are left unchanged.
QList<ElementTextWriter::Row> RowsWithAsciiTimes(QList<ElementTextWriter::Row> rows)
{
    for (ElementTextWriter::Row& row : rows)
        for (auto& [key, text] : row)
            if (key == QLatin1String("time"))
                text.replace(QChar(0xFF1A), u':');
    return rows;
}

} // namespace

QString BuildModifyElementText(const InvoiceTypeFields& type, int typeCode, const InvoiceRecord& record,
                               const EditedInvoiceTexts& edited)
{
    const QString listKey = ListKey(type);
    ElementTextWriter writer;
    for (const InvoiceFieldItem& definition : type.vecFields) {
        const QString& key = definition.CloudName;
        // For attachments, amountTax counts as shown even when its definition hides it, so its
        // value comes from the edited texts, not the record.
        const bool shown = definition.bEditShow != 0 ||
                           (typeCode == kInvoiceAttachment && key == QLatin1String("amountTax"));
        // The list field is tested first, so it always gets the edited rows whether it is shown or
        // not.
        if (!listKey.isEmpty() && key == listKey)
            writer.AddRows(key, RowsWithAsciiTimes(edited.detailRows));
        else if (!shown)
            writer.AddText(key, FirstFieldValue(record.fields, key));
        else if (key == QLatin1String("invoiceType"))
            writer.AddText(key, QString::number(typeCode));
        else if (const std::optional<QString> text = EditedText(edited, key))
            writer.AddText(key, *text);
    }
    return writer.Text();
}
