/*
 * Writes one text row per invoice. Every configured column gets a cell, and the goods-list column
 * becomes one labelled summary of all lines. For the types holding goods lines (1, 10, 14), the
 * rate and deductible tax come from the lines; other types use the type's rate entry and ticket
 * fields.
 */
#include "manage/export/excel/ManageInvoiceSheetWriter.h"

#include "core/AmountText.h"
#include "core/CodeTables.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/excel/GoodsLine.h"

namespace {

bool HasGoodsLines(int type)
{
    return type == 1 || type == 10 || type == 14;
}

} // namespace

void ManageInvoiceSheetWriter::WriteRecord(const InvoiceRecord& record)
{
    int c = 0;
    bool summaryWritten = false;
    for (const InvoiceFieldItem& column : m_job.columns) {
        if (column.CloudName == u"invoiceLists") {
            // A second goods-list column is skipped without taking a column, so the summary
            // appears once.
            if (summaryWritten)
                continue;
            summaryWritten = true;
            WriteCell(c++, QStringLiteral("明细列表"), GoodsSummary(record));
        } else {
            WriteCell(c++, Header(column), ColumnText(column.CloudName, record));
        }
    }
    NextRow();
}

QString ManageInvoiceSheetWriter::ColumnText(const QString& key, const InvoiceRecord& record)
{
    const int type = record.invoiceType;
    if (key == u"proportion")
        return Proportion(record);
    if (key == u"deductionTax") {
        if (!m_tax.First(type))
            return {};
        // Sums every line's tax, for example 1.30 and 0.65 giving "1.95".
        if (HasGoodsLines(type))
            return AmountTo2Decimals(SumOfTax(GoodsLines(record)));
        return TicketDeductionTax(record);
    }
    if (key == u"name")
        return HasGoodsLines(type) ? Person(record) : TicketName(record);
    // Attachments show their descriptive texts instead of the coded field values.
    if (type == kInvoiceAttachment && key == u"invoiceType")
        return record.invoiceTypeDesc;
    if (type == kInvoiceAttachment && key == u"annexType")
        return record.annexTypeDesc;
    return FieldText(key, record);
}

QString ManageInvoiceSheetWriter::Proportion(const InvoiceRecord& record) const
{
    const TaxRateInfo* entry = m_tax.First(record.invoiceType);
    if (!entry)
        return {};
    if (!HasGoodsLines(record.invoiceType))
        return EntryProportion(*entry);
    // The rate of the last line that states one.
    QString text;
    // Later lines overwrite earlier ones: rates "0.13" then "0.09" give "9.00% ", with its
    // trailing space.
    for (const GoodsLine& line : GoodsLines(record))
        if (!line.Last(QStringLiteral("taxRate")).isEmpty())
            text = line.RateText() + u' ';
    return text;
}

QString ManageInvoiceSheetWriter::GoodsSummary(const InvoiceRecord& record) const
{
    const QString flat = FieldText(QStringLiteral("invoiceLists"), record);
    QString text;
    // Each row gets its cells labelled and joined by ".", then ends with a newline.
    for (const QStringView row : FlatRowViews(flat))
        text += LabelGoodsRow(row, u".") + u'\n';
    return text;
}
