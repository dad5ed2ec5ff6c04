#include "manage/export/excel/CaptureSheetWriter.h"

#include "core/AmountText.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

#include <QSet>

namespace {

QString LastCheckFailure(const InvoiceRecord& record)
{
    for (auto it = record.linkInfo.crbegin(); it != record.linkInfo.crend(); ++it)
        if (it->code == InvoiceCheckResult::Failed)
            return it->name + u':' + it->msg;
    return {};
}

QString FirstRemark(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& item : record.fields)
        if (item.CloudName == u"remarks" || item.CloudName == u"remark")
            return item.value;
    return {};
}

} // namespace

void CaptureSheetWriter::WriteHeaderOnly()
{
    for (int k = 0; k < m_job.columns.size(); ++k)
        HeaderText(k, Header(m_job.columns[k]));
}

void CaptureSheetWriter::WritePlannedHeader()
{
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
    if ((type == 27 || type == 61) && IsInternational(record))
        return {};
    if (FieldText(QStringLiteral("name"), record).isEmpty())
        return {};
    const double base = type == 27 || type == 61
                            ? LastFieldNumber(record, QStringLiteral("totalAmount")) +
                                  LastFieldNumber(record, QStringLiteral("fuelSurcharge"))
                            : LastFieldNumber(record, QStringLiteral("amountTax"));
    return AmountTo2Decimals(base * factor);
}

bool CaptureSheetWriter::IsNumberKey(const QString& key)
{
    static const QSet<QString> keys{"amountTax", "totalAmount",  "totalTax",
                                    "amount",    "tax",          "fuelSurcharge",
                                    "insurance", "deductionTax", "caacDevelopmentFund"};
    return keys.contains(key);
}

bool CaptureSheetWriter::IsDetailKey(const QString& key, int type)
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
    return keys.contains(key) || (type == 38 && (key == u"remark" || key == u"remarks"));
}

std::optional<QString> CaptureSheetWriter::OwnColumnText(const QString& key, const InvoiceRecord& record,
                                                         Sheet sheet) const
{
    InvoiceFieldItem column;
    column.CloudName = key;
    QString text;
    if (GetRecordColumnText(text, record, column))
        return text;
    if (key == u"state") {
        for (const InvoiceFieldItem& item : record.fields)
            if (item.CloudName == key)
                text = GetInvoiceStateName(item.value, record.invoiceType);
        return text;
    }
    if (key == u"inputTime")
        return record.createTime;
    if (key == u"costType")
        return record.costType;
    if (key == u"inputType")
        return record.inputTypeDesc.left(2);
    if (key == u"ImagePath")
        return record.imgPath;
    if (key == u"cause")
        return record.cause;
    if (key == u"trueAmount")
        return record.trueAmount;
    if (key == u"userName")
        return record.userName;
    if (key == u"operator")
        return record.operator_;
    if (key == u"examineState")
        return GetExamineStateText(record.examineState);
    if (key == u"ReasonErr") {
        const int state = record.examineState;
        return state == 1 || state == 6 || state == 7 ? LastCheckFailure(record) : QString();
    }
    if (sheet == Sheet::Invoices) {
        if (key == u"No")
            return QString::number(record.rowIndex);
        if (key == u"origFileName")
            return record.origFileName;
        if ((key == u"remarks" || key == u"remark") && record.invoiceType != 38)
            return FirstRemark(record);
    }
    return std::nullopt;
}

QString CaptureSheetWriter::RecordColumnText(const QString& key, const InvoiceRecord& record,
                                             Sheet sheet) const
{
    if (const std::optional<QString> own = OwnColumnText(key, record, sheet))
        return *own;
    if (sheet == Sheet::Invoices && IsDetailKey(key, record.invoiceType)) {
        QString text;
        GetDetailColumnText(key, text, record);
        return text;
    }
    const auto custom = record.momeInfo.constFind(key);
    if (custom != record.momeInfo.cend())
        return *custom;
    if (record.invoiceType == kInvoiceAttachment) {
        if (key == u"invoiceType")
            return sheet == Sheet::Invoices ? QStringLiteral("附件") : record.invoiceTypeDesc;
        if (key == u"annexType")
            return record.annexTypeDesc;
    }
    return FieldText(key, record);
}
