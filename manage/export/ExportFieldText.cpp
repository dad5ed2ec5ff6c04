#include "manage/export/ExportFieldText.h"

#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"

#include <cmath>

namespace {

const QString kRowSeparator = QStringLiteral("&&");

QString TypeName(const QList<InvoiceTypeFields>& types, int code, const QString& fallback)
{
    for (const InvoiceTypeFields& type : types)
        if (type.InvoiceTypeIndex == code)
            return type.InvoiceTypeName;
    return fallback;
}

QString LastFieldValue(const QList<InvoiceFieldItem>& fields, const QString& key)
{
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        if (it->CloudName == key)
            return it->value;
    return {};
}

bool IsScalarDetailType(int type)
{
    return type == 62 || type == 20 || type == 22 || type == 26 || type == 28 || type == 39;
}

// "13%" and "0.13" both give "13%". The tiny lift keeps binary noise (0.07 * 100 = 7.000…01,
// 0.57 * 100 = 56.99…) from dropping a whole percent when the value is cut to an integer.
QString WholePercent(const QString& value)
{
    const double number = value.contains(u'%') ? _wtof(value) : _wtof(value) * 100;
    return QString::number(static_cast<long long>(std::trunc(number + std::copysign(1e-7, number)))) +
           QStringLiteral("%");
}

} // namespace

void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields,
                        const QList<InvoiceTypeFields>& types, bool mapSignature)
{
    for (const InvoiceFieldItem& item : fields) {
        if (item.CloudName != key)
            continue;
        if (key == u"invoiceType") {
            result = TypeName(types, _wtoi(item.value), result);
        } else if (key == u"state") {
            if (item.value == u"1")
                result = QStringLiteral("未作废");
            else if (item.value == u"2")
                result = QStringLiteral("作废");
        } else if (mapSignature && key == u"signatureFlag") {
            if (item.value == u"1")
                result = QStringLiteral("是");
            else if (item.value == u"0")
                result = QStringLiteral("否");
        } else {
            result = item.value;
        }
        return;
    }
    if (key == u"isCheck")
        result = QStringLiteral("是");
    else if (key == u"uses")
        result = QStringLiteral("抵扣");
}

void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields)
{
    GetExportFieldText(key, result, fields, SystemSettingSnapshot()->vecInvoiceType);
}

void GetManageExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields)
{
    GetExportFieldText(key, result, fields, SystemSettingSnapshot()->vecInvoiceType, false);
}

int CountFlatRows(const QString& text)
{
    int n = 0;
    for (qsizetype p = text.indexOf(kRowSeparator); p >= 0; p = text.indexOf(kRowSeparator, p + 1))
        ++n;
    return n + 1;
}

QString TakeFirstFlatRow(const QString& text, QString& rest)
{
    const QString t = text + kRowSeparator;
    const qsizetype p = t.indexOf(kRowSeparator);
    rest = t.mid(p + kRowSeparator.size());
    return t.left(p);
}

QList<QStringView> FlatRowViews(const QString& text)
{
    // The walk above in one pass: while the rest holds a "&&" each row ends there; once it holds
    // none, its last row is the rest (less a trailing "&", which pairs with the appended "&&")
    // and every later row is empty.
    QList<QStringView> rows;
    const int n = CountFlatRows(text);
    rows.reserve(n);
    QStringView rest(text);
    bool ended = false;
    for (int k = 0; k < n; ++k) {
        const qsizetype p = ended ? -1 : rest.indexOf(kRowSeparator);
        if (ended) {
            rows.append(QStringView());
        } else if (p >= 0) {
            rows.append(rest.left(p));
            rest = rest.mid(p + kRowSeparator.size());
        } else {
            rows.append(rest.endsWith(u'&') ? rest.chopped(1) : rest);
            ended = true;
        }
    }
    return rows;
}

QStringList FlatRows(const QString& text)
{
    QStringList rows;
    for (const QStringView row : FlatRowViews(text))
        rows.append(row.toString());
    return rows;
}

void GetDetailColumnText(const QString& key, QString& result, const InvoiceRecord& record)
{
    const int type = record.invoiceType;
    QString flat;
    if (type == 61 || type == 27) {
        GetExportFieldText(QStringLiteral("flights"), flat, record.fields);
    } else if (IsScalarDetailType(type) || (key == u"taxRate" && (type == 3 || type == 93))) {
        result = LastFieldValue(record.fields, key);
        return;
    } else {
        GetExportFieldText(QStringLiteral("invoiceLists"), flat, record.fields);
    }
    const QList<QStringView> rows = FlatRowViews(flat);
    const bool percent = key == u"taxRate" && type != 35;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const QStringView v = FlatFieldView(rows[k], key);
        if (percent && !v.isEmpty())
            result += WholePercent(v.toString());
        else
            result += v;
        if (k < rows.size() - 1 && !v.isEmpty())
            result += u',';
    }
}

bool GetRecordColumnText(QString& result, const InvoiceRecord& record, const InvoiceFieldItem& column)
{
    const QString& key = column.CloudName;
    if (key == u"collectionType")
        result = GetInputTypeName(record.collectionType);
    else if (key == u"createTime")
        result = record.createTime;
    else if (key == u"checkCode")
        result = record.checkCode;
    else if (key == u"inputer")
        result = record.inputer;
    else
        return false;
    return true;
}
