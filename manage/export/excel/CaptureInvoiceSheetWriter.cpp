/*
 * Writes one capture-list row per invoice. The constructor plans the columns and folds the first
 * "invoiceLists" column into a single summary column. WriteRecord sends each planned column to the
 * summary writer, a typed value writer or a plain text cell. Computed columns aggregate the
 * record's goods lines: rates are gathered by goods name and listed once each, and taxes are
 * summed. Member buffers such as m_rates and m_summary are cleared and refilled for each record,
 * so their storage is kept from row to row.
 */
#include "manage/export/excel/CaptureInvoiceSheetWriter.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/excel/GoodsLine.h"

#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace {

struct RatedGoods {
    QStringView name; // into the record's goods text
    QString rate;
};

// What a < b gives for two views, in place: for the few characters of a goods name a library
// call costs more than the comparison.
bool ComesBefore(QStringView a, QStringView b)
{
    // Compares by UTF-16 code unit value, not by locale.
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

CaptureInvoiceSheetWriter::CaptureInvoiceSheetWriter(const ExcelExportJob& job, WorkbookWriter& book,
                                                     int sheet)
    : CaptureSheetWriter(job, book, sheet)
{
    bool summaryPlanned = false;
    for (const InvoiceFieldItem& column : m_job.columns) {
        PlannedColumn planned;
        planned.field = &column;
        if (column.CloudName == u"invoiceLists") {
            // Only the first summary column is written; later ones take no column.
            if (summaryPlanned)
                continue;
            summaryPlanned = true;
            planned.summary = true;
            planned.header = QStringLiteral("明细列表");
        } else {
            planned.header = Header(column);
            planned.valueCell = IsHeaderFieldKey(column.CloudName) || planned.header == u"备注";
            planned.source = ResolveSource(column.CloudName, Sheet::Invoices);
        }
        m_plan.push_back(planned);
    }
}

void CaptureInvoiceSheetWriter::WriteRecord(const InvoiceRecord& record)
{
    WritePlannedHeader();
    for (size_t c = 0; c < m_plan.size(); ++c) {
        const PlannedColumn& column = m_plan[c];
        if (column.summary)
            WriteSummary(int(c), record);
        else if (column.valueCell)
            WriteValue(int(c), column.source, ColumnText(column.source, record));
        else
            m_cells.Text(m_row, int(c), ColumnText(column.source, record));
    }
    NextRow();
}

void CaptureInvoiceSheetWriter::WriteValue(int column, const ColumnSource& source, const QString& text)
{
    if (source.number) {
        if (!text.isEmpty())
            m_cells.Number(m_row, column, _wtof(text));
    } else if (source.key == u"taxRate") {
        if (!text.isEmpty())
            m_cells.Percent(m_row, column, ParseDecimalText(text) / 100);
    } else {
        m_cells.Text(m_row, column, text);
    }
}

QString CaptureInvoiceSheetWriter::ColumnText(const ColumnSource& source, const InvoiceRecord& record)
{
    switch (source.computed) {
    case Computed::Proportion:
        return Proportion(record);
    case Computed::DeductionTax:
        return DeductionTax(record);
    case Computed::Name:
        return Name(record);
    case Computed::None:
        break;
    }
    return RecordColumnText(source, record, Sheet::Invoices);
}

QString CaptureInvoiceSheetWriter::Proportion(const InvoiceRecord& record) const
{
    const int type = record.invoiceType;
    // Type 1 uses the table's front entry, and other types their own first entry. No entry means
    // no proportion.
    const TaxRateInfo* entry = type == 1 ? m_tax.Front() : m_tax.First(type);
    if (!entry)
        return {};
    const QList<GoodsLine>& lines = GoodsLines(record);
    if (type == 1 || type == 10)
        return GoodsRates(record, lines);
    if (type == 14) {
        // Toll invoices show the rate of the last line that has one.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (const QStringView rate = it->LastView(u"taxRate"); !rate.isEmpty())
                return ListedRate(rate);
        return {};
    }
    if ((type == 27 || type == 61) && IsInternational(record))
        return {};
    if (FieldText(QStringLiteral("name"), record).isEmpty())
        return {};
    return ExportTaxTables::ProportionText(*entry);
}

QString CaptureInvoiceSheetWriter::GoodsRates(const InvoiceRecord& record,
                                              const QList<GoodsLine>& lines) const
{
    QVarLengthArray<RatedGoods, 16> goods;
    for (const GoodsLine& line : lines) {
        const QStringView rate = line.LastView(u"taxRate");
        // A line without a rate keeps an empty rate, which the listing below skips.
        goods.append({line.LastView(u"commodityName"), rate.isEmpty() ? QString() : ListedRate(rate)});
    }
    // By name, lines of one name kept in their order: an insertion sort, as an invoice has a few
    // lines, mostly in order already, and a library stable sort takes a buffer from the heap.
    for (qsizetype k = 1; k < goods.size(); ++k)
        for (qsizetype j = k; j > 0 && ComesBefore(goods[j].name, goods[j - 1].name); --j)
            std::swap(goods[j], goods[j - 1]);
    // Each rate once: a substring test would drop "3.00% " behind "13.00% ".
    QVarLengthArray<QStringView, 16> listed;
    m_rates.resize(0); // keeps the storage
    for (const RatedGoods& g : goods) {
        // Type 1 counts every line; other types count only lines whose name a tax rule allows.
        const bool counts = record.invoiceType == 1 || m_tax.AnyRuleAllows(g.name.toString());
        // For example, the sorted lines A (rate r1), B (r2) and C (r1) list "r1,r2".
        if (counts && !g.rate.isEmpty() && !listed.contains(g.rate)) {
            if (!listed.isEmpty())
                m_rates += u',';
            m_rates += g.rate;
            listed.append(g.rate);
        }
    }
    // Returns a copy of the member buffer, which the next call overwrites.
    return m_rates;
}

QString CaptureInvoiceSheetWriter::ListedRate(QStringView rate) const
{
    return m_listedRates.Of(rate);
}

QString CaptureInvoiceSheetWriter::DeductionTax(const InvoiceRecord& record) const
{
    const int type = record.invoiceType;
    const TaxRateInfo* entry = m_tax.Last(type);
    if (!entry)
        return {};
    switch (type) {
    case 20:
    case 22:
    case 26:
    case 62:
    case 83:
    case 92:
    case 27:
    case 61:
        return TicketDeductionTax(record, entry->formulaResults);
    case 1:
    case 14:
        // Types 1 and 14 sum the tax of all goods lines and format the sum to two decimals.
        return AmountTo2Decimals(SumOfTax(GoodsLines(record)));
    case 10: {
        const QList<GoodsLine>& lines = GoodsLines(record);
        QString names;
        // Names are joined with no separator, so the rules see one text holding every line's goods
        // name.
        for (const GoodsLine& line : lines)
            names += line.Last(QStringLiteral("commodityName"));
        return m_tax.ApplyRules(names, AmountTo2Decimals(SumOfTax(lines)));
    }
    default:
        return {};
    }
}

QString CaptureInvoiceSheetWriter::Name(const InvoiceRecord& record)
{
    switch (record.invoiceType) {
    case 20:
    case 22:
    case 26:
    case 27:
    case 39:
    case 61:
    case 62:
        return FieldText(QStringLiteral("name"), record);
    case 1:
    case 10:
    case 14:
        // An inputType of 1 gives no name here, whereas the goods sheet shows the inputer.
        return record.inputType == 1 ? QString() : m_users.UserName(record.vid);
    default:
        return {};
    }
}

void CaptureInvoiceSheetWriter::WriteSummary(int column, const InvoiceRecord& record)
{
    // Built in UTF-8 from the lines where they are the rows: the workbook then has no long text
    // to convert.
    if (GoodsLinesAreRows(record) && SummaryUtf8(record))
        m_cells.Utf8Text(m_row, column, m_summaryUtf8, m_summaryUnits);
    else
        m_cells.Text(m_row, column, GoodsSummary(record));
}

bool CaptureInvoiceSheetWriter::SummaryUtf8(const InvoiceRecord& record)
{
    m_summaryUtf8.resize(0); // keeps the storage
    m_summaryUnits = 0;
    const QList<GoodsLine>& lines = GoodsLines(record);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            // The ';' between lines is a single character, so m_summaryUnits grows by one along
            // with the byte.
            m_summaryUtf8 += ';';
            ++m_summaryUnits;
        }
        // A line that cannot append its labelled text ends the UTF-8 path. WriteSummary then
        // writes GoodsSummary instead, which builds the text again from the start.
        if (!lines[k].AppendLabelledUtf8(m_summaryUtf8, u",", m_summaryUnits))
            return false;
    }
    return true;
}

const QString& CaptureInvoiceSheetWriter::GoodsSummary(const InvoiceRecord& record)
{
    const QList<QStringView>& rows = GoodsRows(record);
    m_summary.resize(0); // keeps the storage
    // Reserves the goods text's length plus a quarter for labels and separators: a text of 400
    // characters reserves 500.
    m_summary.reserve(GoodsText(record).size() + GoodsText(record).size() / 4);
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (k > 0)
            m_summary += u';';
        AppendLabelledGoodsRow(m_summary, rows[k], u",");
    }
    return m_summary;
}
