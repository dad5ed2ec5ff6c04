/*
 * Holds the column computations both management sheets share. These cover field texts, the person
 * behind an invoice, and the ticket types' deductible tax and name. The deductible tax multiplies
 * a type's last rate entry by amounts read from the record's fields. Person falls back to the
 * reimbursing-user lookup when the purchaser did not input the invoice.
 */
#include "manage/export/excel/ManageSheetWriter.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

QString ManageSheetWriter::FieldText(const QString& key, const InvoiceRecord& record) const
{
    QString text;
    GetExportFieldText(key, text, record.fields, Types(), false);
    return text;
}

QString ManageSheetWriter::Person(const InvoiceRecord& record)
{
    // Input type 1 uses the stored inputter; any other asks the user cache by detail id.
    return record.inputType == 1 ? record.inputer : m_users.UserName(record.vid);
}

double ManageSheetWriter::LastFieldNumber(const InvoiceRecord& record, const QString& key)
{
    // Scans backwards so a field repeated in the record yields its last value; 0 when the key is
    // absent.
    for (auto it = record.fields.crbegin(); it != record.fields.crend(); ++it)
        if (it->CloudName == key)
            return ParseDecimalText(it->value);
    return 0;
}

QString ManageSheetWriter::TicketDeductionTax(const InvoiceRecord& record) const
{
    const int type = record.invoiceType;
    const TaxRateInfo* last = m_tax.Last(type);
    if (!last)
        return {};
    // For example, amountTax 100 with formulaResults 0.09 gives "9.00".
    if (type == 20 || type == 22 || type == 26)
        return AmountTo2Decimals(LastFieldNumber(record, QStringLiteral("amountTax")) * last->formulaResults);
    // Type 27 taxes the total amount plus the fuel surcharge.
    if (type == 27)
        return AmountTo2Decimals((LastFieldNumber(record, QStringLiteral("totalAmount")) +
                                  LastFieldNumber(record, QStringLiteral("fuelSurcharge"))) *
                                 last->formulaResults);
    return {};
}

QString ManageSheetWriter::TicketName(const InvoiceRecord& record)
{
    switch (record.invoiceType) {
    case 20:
    case 22:
    case 26:
    case 27:
    case 39: {
        const QString name = FieldText(QStringLiteral("name"), record);
        // An empty name field falls back to the person.
        return name.isEmpty() ? Person(record) : name;
    }
    default:
        return {};
    }
}

void ManageSheetWriter::WriteCell(int column, const QString& header, const QString& text)
{
    HeaderText(column, header);
    m_cells.Text(m_row, column, text);
}
