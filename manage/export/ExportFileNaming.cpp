/*
 * Builds the file names the export dialog offers: fixed prefixes or a cleaned template name, each
 * followed by the server date stamp. For exports with one file per invoice it builds a name per
 * record from the organisation's naming template. For each record, CustomNamingFields picks the
 * template's fields for the invoice type, FieldText reads each field's value, and
 * BuildFileNameFromFields joins, cleans and fits them. BuildSingleFileNames falls back to a
 * numbered name when that yields nothing.
 */
#include "manage/export/ExportFileNaming.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "core/ServerClock.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"

#include <algorithm>

namespace {

constexpr int kDateStyle = 4;
constexpr qsizetype kMaxFieldChars = 30;
constexpr qsizetype kNameListStop = 50;

QString DateStamp()
{
    return FormatServerTime(kDateStyle);
}

QString StateText(const QString& value)
{
    if (value == u"2")
        return QStringLiteral("作废");
    if (value == u"3")
        return QStringLiteral("红冲");
    return QStringLiteral("正常");
}

// The first row of a flattened detail text.
QString FirstDetailRow(const QString& value)
{
    const qsizetype end = value.indexOf(QStringLiteral("&&"));
    // A value without a separator is its own first row.
    return end > 0 ? value.left(end) : value;
}

// The value of key in the record's fields: the first field of that key, or the first goods line or
// flight whose first row has a value for it.
QString RecordFieldValue(const InvoiceRecord& record, const QString& key)
{
    // Fields are checked in order, so a goods line or flight that holds the key and comes before
    // the key's own field wins.
    for (const InvoiceFieldItem& item : record.fields) {
        if (item.CloudName == key) {
            if (key == u"invoiceType")
                return GetInvoiceTypeName(item.value.toInt());
            if (key == u"state")
                return StateText(item.value);
            return item.value;
        }
        if (item.CloudName == u"invoiceLists" || item.CloudName == u"flights") {
            const QString v = GetFlatFieldValue(FirstDetailRow(item.value), key);
            if (!v.isEmpty())
                return v;
        }
    }
    return {};
}

QString FieldText(const InvoiceRecord& record, const QString& key)
{
    if (key == u"inputer")
        return g_CurUser.name; // the person exporting, not the one who entered the invoice
    QString v;
    // Base record texts take precedence; only keys that GetInvoiceBaseFieldText does not handle
    // fall back to the field list.
    if (!GetInvoiceBaseFieldText(record, key, v))
        v = RecordFieldValue(record, key);
    return v;
}

// The naming template's fields for an invoice type, when the organisation names files by fields.
QList<InvoiceFieldItem> CustomNamingFields(const QList<ExportTemplateInfo>& naming, int invoiceType)
{
    // Custom naming applies only when some template is a naming template not set to export by
    // goods, and the first template, whose items are read, is not by goods either.
    const bool custom = std::any_of(naming.begin(), naming.end(), [](const ExportTemplateInfo& t) {
        return t.isWhat == kNamingTemplate && !t.isByGoodsExport;
    });
    if (!custom || naming.first().isByGoodsExport)
        return {};
    // The first item whose type code matches supplies the fields. No match gives an empty list,
    // and so the numbered name.
    for (const ExportTemplateItem& item : naming.first().items)
        if (item.invoiceType.toInt() == invoiceType)
            return item.fields;
    return {};
}

} // namespace

QString CleanFileName(QString text)
{
    SanitizeFileName(text);
    qsizetype dots = 0;
    // Strips every leading dot after sanitizing: "..report" becomes "report", and "..." becomes
    // empty.
    while (dots < text.size() && text[dots] == u'.')
        ++dots;
    return text.mid(dots);
}

QString TemplateFileName(const QString& templateName)
{
    return CleanFileName(templateName) + u'_' + DateStamp();
}

QString NoTemplateFileName()
{
    return QStringLiteral("未选择模板_") + DateStamp();
}

QString GoodsDetailFileName()
{
    return QStringLiteral("货物明细_") + DateStamp();
}

QString InvoiceDetailFileName()
{
    return QStringLiteral("发票明细_") + DateStamp();
}

QString MultiPageFileName()
{
    return QStringLiteral("发票影像_") + DateStamp();
}

QString BuildFileNameFromFields(const InvoiceRecord& record, const QList<InvoiceFieldItem>& fields)
{
    QString name;
    for (qsizetype j = 0; j < fields.size(); ++j) {
        const QString v = FieldText(record, fields[j].CloudName);
        if (v.isEmpty())
            continue;
        // Each value is cut to 30 characters before joining. An empty value was skipped above
        // together with its "_".
        name += v.left(kMaxFieldChars);
        if (j < fields.size() - 1)
            name += u'_';
    }
    return FitFileName(CleanFileName(name));
}

QString BuildSingleFileNames(const QList<InvoiceRecord>& records)
{
    const QList<ExportTemplateInfo>& naming = g_SystemSetting.vecExportTemplateByType;
    QString result;
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString name;
        // Without any templates, no custom names are sought.
        const QList<InvoiceFieldItem> fields =
            naming.isEmpty() ? QList<InvoiceFieldItem>() : CustomNamingFields(naming, records[i].invoiceType);
        if (!fields.isEmpty())
            name = BuildFileNameFromFields(records[i], fields);
        if (name.isEmpty())
            name = QStringLiteral("发票影像_%1%2").arg(DateStamp()).arg(i + 1, 4, 10, QLatin1Char('0'));
        if (i > 0)
            result += QStringLiteral("、");
        result += name;
        if (result.size() > kNameListStop)
            break;
    }
    return result;
}
