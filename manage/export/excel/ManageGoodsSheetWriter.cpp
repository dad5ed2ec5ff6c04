/*
 * Writes one sheet row per flattened goods line of each invoice. The goods-list column spreads
 * into one cell per sub-field, and every other column gets one text cell. WriteRecord decides once
 * per line whether the export rules pass the goods name, and LineText uses that to blank the rate,
 * tax and person of ordinary goods types that fail. The rules come from the template's
 * "#"-separated list, split once when the writer is built.
 */
#include "manage/export/excel/ManageGoodsSheetWriter.h"

#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/excel/GoodsLine.h"

namespace {

// "13%" from 0.13. The single-precision step is kept: it is how these sheets always showed
// rates (0.015 gives 1%).
QString WholePercentOfRate(const QString& value)
{
    // Example: "0.13" becomes about 13.0000005 after the float step, plus 0.5 truncates to 13,
    // giving "13%".
    const float rate = float(ParseDecimalText(value));
    return QStringLiteral("%1%").arg(int(double(rate) * 100 + 0.5));
}

} // namespace

ManageGoodsSheetWriter::ManageGoodsSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet)
    : ManageSheetWriter(job, book, sheet),
      m_goodsRules(SplitString(QStringLiteral("#"), job.exportTemplate.exportRules))
{
}

void ManageGoodsSheetWriter::WriteRecord(const InvoiceRecord& record)
{
    // Each row of the flattened list is its own sheet row, so an invoice with no goods lines
    // writes no row here.
    for (const QString& line : FlatRows(FieldText(QStringLiteral("invoiceLists"), record))) {
        const QString goodsName = GetFlatFieldValue(line, QStringLiteral("commodityName"));
        // With no rules every line passes; otherwise one rule contained in the goods name is
        // enough.
        const bool passes = m_goodsRules.isEmpty() || std::any_of(m_goodsRules.begin(), m_goodsRules.end(),
                                                                  [&goodsName](const QString& rule) {
                                                                      return goodsName.contains(rule);
                                                                  });
        // c is the running column index; the goods-list column can advance it by several columns,
        // one per sub-field.
        int c = 0;
        for (const InvoiceFieldItem& column : m_job.columns) {
            if (column.CloudName == u"invoiceLists")
                c = WriteGoodsColumns(c, column, line);
            else
                WriteCell(c++, Header(column), LineText(column.CloudName, record, line, passes));
        }
        NextRow();
    }
}

int ManageGoodsSheetWriter::WriteGoodsColumns(int column, const InvoiceFieldItem& list, const QString& line)
{
    for (const InvoiceFieldDetail& sub : list.details) {
        HeaderText(column, sub.FieldName);
        const QString& key = sub.CloudName;
        const QString value = GetFlatFieldValue(line, key);
        // These four sub-fields are written as numbers so the sheet can sum them; taxRate becomes
        // a whole percent and the rest stay as read.
        if (key == u"quantity" || key == u"amount" || key == u"unitPrice" || key == u"tax")
            m_cells.Number(m_row, column, ParseDecimalText(value));
        else if (key == u"taxRate")
            m_cells.Text(m_row, column, WholePercentOfRate(value));
        else
            m_cells.Text(m_row, column, value);
        ++column;
    }
    // The next free column, which WriteRecord continues from.
    return column;
}

QString ManageGoodsSheetWriter::LineText(const QString& key, const InvoiceRecord& record, const QString& line,
                                         bool passes)
{
    const int type = record.invoiceType;
    // Types 1 and 10 are filtered by the rules. Type 14 takes the same per-line values but always
    // shows them, whatever passes is.
    const bool goodsType = type == 1 || type == 10;
    if (key == u"proportion") {
        // Without a rate entry for the type the column stays empty, even for goods types whose
        // text comes from the line itself.
        const TaxRateInfo* entry = m_tax.First(type);
        if (!entry)
            return {};
        if (goodsType || type == 14)
            return passes || type == 14 ? PercentText(GetFlatFieldValue(line, QStringLiteral("taxRate")))
                                        : QString();
        return EntryProportion(*entry);
    }
    // Goods types take the line's own tax text; other types compute it from their fields via
    // TicketDeductionTax.
    if (key == u"deductionTax") {
        if (!m_tax.First(type))
            return {};
        if (goodsType || type == 14)
            return passes || type == 14 ? GetFlatFieldValue(line, QStringLiteral("tax")) : QString();
        return TicketDeductionTax(record);
    }
    // Needs no rate entry, unlike the two columns above.
    if (key == u"name") {
        if (goodsType || type == 14)
            return passes || type == 14 ? Person(record) : QString();
        return TicketName(record);
    }
    return FieldText(key, record);
}
