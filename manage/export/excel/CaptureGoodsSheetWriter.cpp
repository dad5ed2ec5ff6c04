/*
 * Writes one capture-list row per goods line, or per flight, of each invoice. The constructor lays
 * out m_plan, one entry per job column with "invoiceLists" expanded into its detail fields.
 * Alongside it, m_keys holds each plan column's precomputed flags, so both vectors share one
 * column index. WriteRecord splits the record's detail text into rows and parses each row into a
 * Line. It reads the invoice-wide texts once, then sends every column to one of three writers:
 * detail fields, invoice values (read or computed per line) and other line columns. Some computed
 * columns also check whether the line passed the goods-name rules.
 */
#include "manage/export/excel/CaptureGoodsSheetWriter.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

using namespace Qt::StringLiterals;

namespace {

// Keys compared in every cell of every line: as Latin-1 views their lengths are known up front.
bool IsLineNumberKey(QStringView key)
{
    return key == "quantity"_L1 || key == "amount"_L1 || key == "unitPrice"_L1 || key == "tax"_L1;
}

bool IsRateKey(QStringView key)
{
    return key == "taxRate"_L1;
}

// A tax-rate cell of a line: "13%" and "0.13" are both 13 percent.
double LineRate(QStringView value)
{
    const double number = ParseDecimalText(value);
    // Either form gives a fraction: "13%" yields 13 / 100 = 0.13, and "0.13" stays 0.13.
    return value.contains(u'%') ? number / 100 : number;
}

// Goods-line columns that belong to the other form of line: toll invoices (type 14) name their
// items under 项目名称, 车牌号 …, the other types under 货物或应税劳务名称, 规格型号 ….
bool BelongsToOtherLineForm(bool toll, const QString& key, const QString& header)
{
    struct Pair {
        QStringView key;
        QStringView goods;
        QStringView toll;
    };
    static const Pair pairs[] = {{u"commodityName", u"货物或应税劳务名称", u"项目名称"},
                                 {u"specificationModel", u"规格型号", u"车牌号"},
                                 {u"unit", u"单位", u"类型"},
                                 {u"quantity", u"数量", u"通行日期起"},
                                 {u"unitPrice", u"单价", u"通行日期止"}};
    // The toll flag picks which header marks the other form. On a toll invoice, a "unit" column
    // headed 单位 belongs to the goods form, so it is marked and left empty there.
    for (const Pair& p : pairs)
        if (key == p.key && header == (toll ? p.goods : p.toll))
            return true;
    return false;
}

} // namespace

CaptureGoodsSheetWriter::CaptureGoodsSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet)
    : CaptureSheetWriter(job, book, sheet),
      m_goodsRules(SplitString(QStringLiteral("#"), job.exportTemplate.exportRules))
{
    for (const InvoiceFieldItem& column : m_job.columns) {
        if (column.CloudName == u"invoiceLists") {
            // Each detail field of the goods list becomes its own column, headed by the field's
            // FieldName.
            for (const InvoiceFieldDetail& sub : column.details)
                m_plan.push_back({&column, &sub, sub.FieldName});
            continue;
        }
        PlannedColumn planned{&column, nullptr, Header(column)};
        // A value cell is written by its kind (number, percent or text); other columns go through
        // WriteLineColumn.
        planned.valueCell = IsHeaderFieldKey(column.CloudName) || planned.header == u"备注";
        planned.source = ResolveSource(column.CloudName, Sheet::Goods);
        m_plan.push_back(planned);
    }
    // Runs after the plan is complete, so m_keys[c] matches m_plan[c]. A detail column is judged
    // by its sub key, others by the field's key.
    for (const PlannedColumn& planned : m_plan) {
        const QString& key = planned.sub ? planned.sub->CloudName : planned.field->CloudName;
        ColumnKeys keys;
        keys.lineNumber = IsLineNumberKey(key);
        keys.lineRate = IsRateKey(key);
        // This flag looks at the resolved source key rather than the column key, so a column
        // mapped onto "taxRate" or "proportion" shows as a percent.
        keys.percent = IsRateKey(planned.source.key) || planned.source.key == "proportion"_L1;
        keys.otherFormOnToll = BelongsToOtherLineForm(true, key, planned.header);
        keys.otherFormElse = BelongsToOtherLineForm(false, key, planned.header);
        m_keys.push_back(keys);
    }
}

QString CaptureGoodsSheetWriter::RateText(const GoodsLine& line) const
{
    static const QString rateKey = QStringLiteral("taxRate");
    return line.Has(rateKey) ? m_rates.Of(line.LastView(rateKey)) : QString();
}

QStringView CaptureGoodsSheetWriter::CellOf(const Line& line, const QString& key)
{
    // The line is its row parsed: its cells give what a search of the row finds, without one.
    return key.isEmpty() ? FlatFieldView(line.row, key) : line.cells.FirstView(key);
}

bool CaptureGoodsSheetWriter::PassesGoodsRules(QStringView goodsName) const
{
    // With no rules every line passes. Otherwise a line passes when its goods name contains the
    // text of any rule.
    return m_goodsRules.isEmpty() ||
           std::any_of(m_goodsRules.begin(), m_goodsRules.end(),
                       [&goodsName](const QString& rule) { return goodsName.contains(rule); });
}

void CaptureGoodsSheetWriter::WriteRecord(const InvoiceRecord& record)
{
    // Type 27 records list flights instead of goods lines.
    const QString detail = FieldText(
        record.invoiceType == 27 ? QStringLiteral("flights") : QStringLiteral("invoiceLists"), record);
    // Must come before the row loop, because WriteInvoiceColumn reads m_invoiceTexts for the plain
    // value columns of every row.
    ReadInvoiceTexts(record);
    // An empty detail text still yields one empty row, so each record gets at least one row. The
    // row views and the parsed line point into detail, which outlives the loop.
    for (const QStringView row : FlatRowViews(detail)) {
        Line line{row, GoodsLine(detail, row)};
        line.passes = PassesGoodsRules(line.cells.LastView(u"commodityName"));
        WritePlannedHeader();
        for (size_t c = 0; c < m_plan.size(); ++c) {
            const PlannedColumn& column = m_plan[c];
            const ColumnKeys& keys = m_keys[c];
            // Computed value columns depend on the line, so they are worked out for each row
            // instead of being read from m_invoiceTexts.
            if (column.sub)
                WriteGoodsCell(int(c), keys, *column.sub, line);
            else if (column.valueCell && column.source.computed == Computed::None)
                WriteInvoiceColumn(int(c), column.source, keys, m_invoiceTexts[c]);
            else if (column.valueCell)
                WriteInvoiceColumn(int(c), column.source, keys, LineText(column.source, record, line));
            else
                WriteLineColumn(int(c), column, keys, record, line);
        }
        NextRow();
    }
}

void CaptureGoodsSheetWriter::ReadInvoiceTexts(const InvoiceRecord& record)
{
    // Resized to the plan so that every column has a slot. Only the slots filled below are ever
    // read, under the same condition in WriteRecord.
    m_invoiceTexts.resize(m_plan.size());
    for (size_t c = 0; c < m_plan.size(); ++c) {
        const PlannedColumn& column = m_plan[c];
        if (!column.sub && column.valueCell && column.source.computed == Computed::None)
            m_invoiceTexts[c] = RecordColumnText(column.source, record, Sheet::Goods);
    }
}

void CaptureGoodsSheetWriter::WriteGoodsCell(int column, const ColumnKeys& keys,
                                             const InvoiceFieldDetail& sub, const Line& line)
{
    const QStringView value = CellOf(line, sub.CloudName);
    // Detail cells are always written, so an empty number cell becomes 0 through _wtof.
    if (keys.lineNumber)
        m_cells.Number(m_row, column, _wtof(value));
    else if (keys.lineRate)
        m_cells.Percent(m_row, column, LineRate(value));
    else
        m_cells.Text(m_row, column, value);
}

void CaptureGoodsSheetWriter::WriteInvoiceColumn(int column, const ColumnSource& source,
                                                 const ColumnKeys& keys, QStringView text)
{
    const bool percent = keys.percent;
    // An empty number or percent gives no cell at all rather than 0.
    if (text.isEmpty() && (source.number || percent))
        return;
    if (source.number)
        m_cells.Number(m_row, column, _wtof(text));
    else if (percent)
        m_cells.Percent(m_row, column, ParseDecimalText(text) / 100);
    else
        m_cells.Text(m_row, column, text);
}

void CaptureGoodsSheetWriter::WriteLineColumn(int column, const PlannedColumn& planned,
                                              const ColumnKeys& keys, const InvoiceRecord& record,
                                              const Line& line)
{
    const QString& key = planned.field->CloudName;
    const int type = record.invoiceType;
    // A column of the other line form is left blank for this type, whatever the line holds.
    const QStringView value = keys.OtherForm(type) ? QStringView() : CellOf(line, key);
    if (keys.lineNumber) {
        if (!value.isEmpty())
            m_cells.Number(m_row, column, _wtof(value));
    } else if (keys.lineRate && type != 35) {
        if (!value.isEmpty())
            m_cells.Percent(m_row, column, LineRate(value));
    } else {
        m_cells.Text(m_row, column, value);
    }
}

QString CaptureGoodsSheetWriter::LineText(const ColumnSource& source, const InvoiceRecord& record,
                                          const Line& line)
{
    switch (source.computed) {
    case Computed::Proportion:
        return Proportion(record, line);
    case Computed::DeductionTax:
        return DeductionTax(record, line);
    case Computed::Name:
        return Name(record, line);
    case Computed::None:
        break;
    }
    return RecordColumnText(source, record, Sheet::Goods);
}

QString CaptureGoodsSheetWriter::Proportion(const InvoiceRecord& record, const Line& line) const
{
    const int type = record.invoiceType;
    const TaxRateInfo* entry = m_tax.First(type);
    if (!entry)
        return {};
    // Types 1 and 10 give a rate only on lines that pass the goods rules. Type 10 also runs the
    // goods name and the rate through the tax rules.
    if (type == 1)
        return line.passes ? RateText(line.cells) : QString();
    if (type == 10)
        return line.passes
                   ? m_tax.ApplyRules(line.cells.Last(QStringLiteral("commodityName")), RateText(line.cells))
                   : QString();
    if (type == 14)
        return RateText(line.cells);
    if (type == 27 && IsInternational(record))
        return {};
    // Without a "name" field, the remaining types give no proportion.
    if (FieldText(QStringLiteral("name"), record).isEmpty())
        return {};
    return ExportTaxTables::ProportionText(*entry);
}

QString CaptureGoodsSheetWriter::DeductionTax(const InvoiceRecord& record, const Line& line) const
{
    static const QString taxKey = QStringLiteral("tax");
    const int type = record.invoiceType;
    const TaxRateInfo* entry = m_tax.Last(type);
    if (!entry)
        return {};
    const QStringView tax = CellOf(line, taxKey);
    // Ticket types take the record-wide deduction from the entry's formula results. Goods types
    // take the line's own tax cell; types 1 and 10 do so only on passing lines.
    switch (type) {
    case 20:
    case 22:
    case 26:
    case 27:
        return TicketDeductionTax(record, entry->formulaResults);
    case 1:
        return line.passes ? tax.toString() : QString();
    case 10:
        return line.passes
                   ? m_tax.ApplyRules(line.cells.Last(QStringLiteral("commodityName")), tax.toString())
                   : QString();
    case 14:
        return tax.toString();
    default:
        return {};
    }
}

QString CaptureGoodsSheetWriter::Name(const InvoiceRecord& record, const Line& line)
{
    switch (record.invoiceType) {
    case 20:
    case 22:
    case 26:
    case 27:
    case 39:
        return FieldText(QStringLiteral("name"), record);
    case 1:
    case 10:
        if (!line.passes)
            return {};
        // Passing lines of types 1 and 10 get the same name as toll lines: the record's inputer
        // when inputType is 1, otherwise the user name found for its vid.
        [[fallthrough]];
    case 14:
        return record.inputType == 1 ? record.inputer : m_users.UserName(record.vid);
    default:
        return {};
    }
}
