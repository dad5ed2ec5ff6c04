/*
 * Works out the text of each template column of a record for the capture list's two sheets.
 * ResolveSource sorts a column's key once per export into computed, numeric, a reader of the
 * record's own members, a remark or a goods-line detail. RecordColumnText then follows that
 * sorting on every row. It falls back to the record's custom values, the attachment descriptions
 * and finally the generic field text. Detail columns join the values of the already split goods
 * lines when the lines are the rows, and otherwise go through GetDetailColumnText over the flat
 * rows.
 */
#include "manage/export/excel/CaptureSheetWriter.h"

#include "core/AmountText.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

#include <QSet>
#include <QVarLengthArray>

namespace {

QString LastCheckFailure(const InvoiceRecord& record)
{
    // Walks the link entries from the back, so of several failed checks the latest one is
    // reported; with none failed the text is empty.
    for (auto it = record.linkInfo.crbegin(); it != record.linkInfo.crend(); ++it)
        if (it->code == InvoiceCheckResult::Failed)
            return it->name + u':' + it->msg;
    return {};
}

QString CheckFailureText(const InvoiceRecord& record)
{
    const int state = record.examineState;
    // Only examine states 1, 6 and 7 show a failure reason; any other state gives an empty cell,
    // even when a failed check is recorded.
    return state == 1 || state == 6 || state == 7 ? LastCheckFailure(record) : QString();
}

// The export text of the last "state" field.
QString StateText(const InvoiceRecord& record)
{
    QString text;
    // Does not stop at a match, so with several "state" fields the last one wins, unlike
    // FirstRemark, which returns on the first.
    for (const InvoiceFieldItem& item : record.fields)
        if (item.CloudName == QLatin1String("state"))
            text = GetInvoiceStateName(item.value, record.invoiceType);
    return text;
}

QString FirstRemark(const InvoiceRecord& record)
{
    // Either key counts, and whichever of the two comes first in field order is taken.
    for (const InvoiceFieldItem& item : record.fields)
        if (item.CloudName == QLatin1String("remarks") || item.CloudName == QLatin1String("remark"))
            return item.value;
    return {};
}

} // namespace

void CaptureSheetWriter::WriteHeaderOnly()
{
    // Heads the job's columns directly with Header rather than from m_plan, because this path runs
    // only when the job has no record.
    for (int k = 0; k < m_job.columns.size(); ++k)
        HeaderText(k, Header(m_job.columns[k]));
}

void CaptureSheetWriter::WritePlannedHeader()
{
    // A second call does nothing, and once NextRow has set the flag the header row is not written
    // again.
    if (m_headerWritten)
        return;
    for (size_t c = 0; c < m_plan.size(); ++c)
        m_cells.Text(0, int(c), m_plan[c].header);
    m_headerWritten = true;
}

QString CaptureSheetWriter::FieldText(const QString& key, const InvoiceRecord& record) const
{
    QString text;
    GetExportFieldText(key, text, record.fields, Types());
    return text;
}

double CaptureSheetWriter::LastFieldNumber(const InvoiceRecord& record, const QString& key)
{
    // Scans from the back so that the last field of the key is read; _wtof turns text that is not
    // a number into 0, the same as a missing field.
    for (auto it = record.fields.crbegin(); it != record.fields.crend(); ++it)
        if (it->CloudName == key)
            return _wtof(it->value);
    return 0;
}

bool CaptureSheetWriter::IsInternational(const InvoiceRecord& record) const
{
    return FieldText(QStringLiteral("internationalFlag"), record).contains(QStringLiteral("国际"));
}

QString CaptureSheetWriter::TicketDeductionTax(const InvoiceRecord& record, double factor) const
{
    const int type = record.invoiceType;
    // Types 27 and 61 whose internationalFlag text holds the international marker get an empty
    // cell rather than a computed tax.
    if ((type == 27 || type == 61) && IsInternational(record))
        return {};
    // A record without name text gets an empty cell instead of 0.00.
    if (FieldText(QStringLiteral("name"), record).isEmpty())
        return {};
    // Example: a record of another type with amountTax 109 and factor 0.09 gives 9.81. A type 27
    // record with totalAmount 100 and fuelSurcharge 20 gives 120 × 0.09 = 10.8, rounded by
    // AmountTo2Decimals.
    const double base = type == 27 || type == 61
                            ? LastFieldNumber(record, QStringLiteral("totalAmount")) +
                                  LastFieldNumber(record, QStringLiteral("fuelSurcharge"))
                            : LastFieldNumber(record, QStringLiteral("amountTax"));
    return AmountTo2Decimals(base * factor);
}

bool CaptureSheetWriter::IsNumberKey(const QString& key)
{
    // A function-local static, built on the first call and shared by every later one.
    static const QSet<QString> keys{"amountTax", "totalAmount",  "totalTax",
                                    "amount",    "tax",          "fuelSurcharge",
                                    "insurance", "deductionTax", "caacDevelopmentFund"};
    return keys.contains(key);
}

bool CaptureSheetWriter::IsDetailKey(const QString& key)
{
    static const QSet<QString> keys{"commodityName", "specificationModel",
                                    "unit",          "quantity",
                                    "unitPrice",     "amount",
                                    "taxRate",       "tax",
                                    "commodityNo",   "dutyNo",
                                    "taxPaid",       "standard",
                                    "from",          "to",
                                    "flightNumber",  "date",
                                    "time",          "seat",
                                    "carrier"};
    return keys.contains(key);
}

CaptureSheetWriter::ColumnSource CaptureSheetWriter::ResolveSource(const QString& key, Sheet sheet)
{
    using Reader = ColumnSource::Reader;
    static const QHash<QString, Reader> bothSheets{
        {"state", StateText},
        {"inputTime", [](const InvoiceRecord& r) { return r.createTime; }},
        {"costType", [](const InvoiceRecord& r) { return r.costType; }},
        {"inputType", [](const InvoiceRecord& r) { return r.inputTypeDesc.left(2); }},
        {"ImagePath", [](const InvoiceRecord& r) { return r.imgPath; }},
        {"cause", [](const InvoiceRecord& r) { return r.cause; }},
        {"trueAmount", [](const InvoiceRecord& r) { return r.trueAmount; }},
        {"userName", [](const InvoiceRecord& r) { return r.userName; }},
        {"operator", [](const InvoiceRecord& r) { return r.operator_; }},
        {"examineState", [](const InvoiceRecord& r) { return GetExamineStateText(r.examineState); }},
        {"ReasonErr", CheckFailureText},
    };
    static const QHash<QString, Reader> invoiceSheet{
        {"No", [](const InvoiceRecord& r) { return QString::number(r.rowIndex); }},
        {"origFileName", [](const InvoiceRecord& r) { return r.origFileName; }},
    };
    ColumnSource source;
    source.key = key;
    // A computed key is still given the number, reader, remark and detail flags below, as any
    // other key is.
    source.computed = key == u"proportion"     ? Computed::Proportion
                      : key == u"deductionTax" ? Computed::DeductionTax
                      : key == u"name"         ? Computed::Name
                                               : Computed::None;
    source.number = IsNumberKey(key);
    // RecordColumnReader comes first, and the per-sheet tables are asked only when it has no
    // reader.
    source.own = RecordColumnReader(key);
    if (!source.own)
        source.own = bothSheets.value(key, sheet == Sheet::Invoices ? invoiceSheet.value(key) : nullptr);
    // Remarks and detail keys are special only on the invoice sheet, where several goods lines
    // share one row.
    source.remark = sheet == Sheet::Invoices && (key == u"remarks" || key == u"remark");
    source.detail = sheet == Sheet::Invoices && IsDetailKey(key);
    return source;
}

QString CaptureSheetWriter::DetailText(const QString& key, const InvoiceRecord& record) const
{
    // resize(0) rather than clear(), so the buffer's capacity is reused from record to record.
    m_detail.resize(0); // keeps the storage
    // The fast path needs both a column that joins goods rows for this type and lines that map one
    // to one onto the rows; otherwise the flat rows are searched.
    if (DetailColumnJoinsGoodsRows(key, record.invoiceType) && GoodsLinesAreRows(record)) {
        // Each row's cell from its line, parsed once for all columns, instead of a search per row.
        QVarLengthArray<QStringView, 16> values;
        // One value per line, in line order, so JoinDetailValues sees them as the rows would give
        // them.
        for (const GoodsLine& line : GoodsLines(record))
            values.append(line.FirstView(key));
        JoinDetailValues(key, m_detail, record.invoiceType, values);
    } else {
        GetDetailColumnText(key, m_detail, record, GoodsRows(record));
    }
    return m_detail;
}

QString CaptureSheetWriter::RecordColumnText(const ColumnSource& source, const InvoiceRecord& record,
                                             Sheet sheet) const
{
    // A column's own reader takes precedence over every other source, whatever the record's type.
    if (source.own)
        return source.own(record);
    const QString& key = source.key;
    // On type 38 a remark column is read like a goods-line column; on other types it is the first
    // remark field.
    const bool lineRemark = source.remark && record.invoiceType == 38;
    if (source.remark && !lineRemark)
        return FirstRemark(record);
    if (source.detail || lineRemark)
        return DetailText(key, record);
    const auto custom = record.momeInfo.constFind(key);
    // A custom value is returned whenever the key is present, even when it is empty.
    if (custom != record.momeInfo.cend())
        return *custom;
    if (record.invoiceType == kInvoiceAttachment) {
        if (key == QLatin1String("invoiceType"))
            return sheet == Sheet::Invoices ? QStringLiteral("附件") : record.invoiceTypeDesc;
        if (key == QLatin1String("annexType"))
            return record.annexTypeDesc;
    }
    return FieldText(key, record);
}
