/*
 * Builds the texts of the details viewer's right-hand panel from a record: the field list with its
 * goods tables, the recheck label and the reimbursement form text. It also maps check codes to tag
 * kinds. Labels for goods cells come from the invoice type definition whose index matches the
 * record's invoiceType. The reimbursement text asks the cloud for the form holding the invoice.
 */
#include "manage/viewer/DetailsPanelText.h"

#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/TextUtils.h"

namespace {

const QString kEol = QStringLiteral("\r\n");

bool IsDetailListKey(const QString& key)
{
    return key == QLatin1String("invoiceLists") || key == QLatin1String("flights") ||
           key == QLatin1String("items");
}

// 44 dashes joined by single spaces give an 87-character line.
QString SeparatorLine()
{
    QStringList dashes;
    for (int i = 0; i < 44; ++i)
        dashes << QStringLiteral("-");
    return dashes.join(u' ');
}

// The label of a goods cell: the last detail definition of the type with that cloud name.
QString DetailLabel(const QString& name, const InvoiceTypeFields* type)
{
    QString label = name;
    if (!type)
        return label;
    // No early exit: when several details share the cloud name, the last one wins, and an unknown
    // name keeps its raw text.
    for (const InvoiceFieldItem& field : type->vecFields)
        for (const InvoiceFieldDetail& detail : field.details)
            if (detail.CloudName == name)
                label = detail.FieldName;
    return label;
}

QString DetailTable(const QString& value, const InvoiceTypeFields* type)
{
    QString text = QStringLiteral("=========== 明细列表 ============") + kEol;
    // The value is rows split on "&&", cells split on "&0_0&", and each cell is "name:value". For
    // example, "je:10&0_0&se:1&&je:5" gives two tables, with two lines and one line, each closed
    // by 41 "=". A cell without ":" shows a single space as its value.
    for (const QString& row : SplitString(QStringLiteral("&&"), value)) {
        for (const QString& cell : SplitString(QStringLiteral("&0_0&"), row)) {
            const QStringList parts = SplitString(QStringLiteral(":"), cell);
            const QString name = parts.value(0);
            text +=
                DetailLabel(name, type) + u':' + (parts.size() > 1 ? parts[1] : QStringLiteral(" ")) + kEol;
        }
        text += QString(41, u'=') + kEol;
    }
    return text;
}

const InvoiceTypeFields* TypeOf(const InvoiceRecord& record, const QList<InvoiceTypeFields>& types)
{
    for (const InvoiceTypeFields& type : types)
        if (type.InvoiceTypeIndex == record.invoiceType)
            return &type;
    return nullptr;
}

} // namespace

int CheckTagKind(int code)
{
    switch (code) {
    // Codes 1 and 5 share the passed tag; code 4 and any unlisted code get no tag.
    case 1:
    case 5:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 6:
        return 3;
    default:
        return -1;
    }
}

QString BuildDetailText(const InvoiceRecord& record, const QList<InvoiceTypeFields>& types)
{
    const InvoiceTypeFields* type = TypeOf(record, types);
    QString text;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const InvoiceFieldItem& field = record.fields[i];
        // Goods lists become tables and skip the separator check, though they still count toward
        // i.
        if (IsDetailListKey(field.CloudName)) {
            text += DetailTable(field.value, type);
            continue;
        }
        // The type field shows the record's description text rather than its stored value.
        const QString value =
            field.CloudName == QLatin1String("invoiceType") ? record.invoiceTypeDesc : field.value;
        text += field.FieldName + u':' + value + kEol;
        // i counts every field, so a separator follows the 6th, 11th, 16th ... field whenever that
        // field is not a list.
        if (i != 0 && i % 5 == 0)
            text += SeparatorLine() + kEol;
    }
    return text;
}

QString RecheckLabelText(const InvoiceRecord& record)
{
    if (record.veragainState != 2 && record.veragainState != 3)
        return {};
    return QStringLiteral("重审结果:%1").arg(record.veragainStateDesc);
}

ReimbursementPanel ReimbursementPanelOf(const InvoiceRecord& record)
{
    int bid = 0;
    QString billName, userName, msg;
    QMap<QString, QString> labels;
    // Any nonzero return, whatever its reason, yields the empty panel, with no message.
    if (CInvoiceManageRequests::GetInvToReimbill(record.vid, bid, billName, userName, labels, msg) != 0)
        return {};
    ReimbursementPanel panel{billName, {}};
    // The labels come from a QMap, so they appear in key order.
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        panel.info += it.key() + u':' + it.value() + kEol;
    panel.info += QStringLiteral("实报金额:") + record.trueAmount + kEol;
    panel.info += QStringLiteral("费用类型:") + record.costType + kEol;
    panel.info += QStringLiteral("事由:") + record.cause + kEol;
    return panel;
}
