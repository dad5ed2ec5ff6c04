/*
 * Fetches the signed-in organisation's column and naming export templates into a
 * SystemSettingInfo. It rebuilds vecExportField from the first column template through
 * ExportFieldsOf and then hands the object to PublishIfGlobal. AdoptExportTemplates copies such a
 * result onto g_SystemSetting.
 */
#include "cloud/ExportTemplates.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CTemplateRequests.h"
#include "core/config/SystemSettingInfo.h"

namespace {

QString OrgIdText()
{
    return QString::number(g_CurUser.orgId);
}

void AppendExportFields(SystemSettingInfo& settings, const ExportTemplateInfo& columnTemplate)
{
    // Appends rather than replaces, so callers clear vecExportField before calling.
    settings.vecExportField.append(ExportFieldsOf(columnTemplate, GoodsLineDetails(settings.vecInvoiceType)));
}

} // namespace

QList<InvoiceFieldItem> ExportFieldsOf(const ExportTemplateInfo& columnTemplate,
                                       const QList<InvoiceFieldDetail>& goodsLine)
{
    QList<InvoiceFieldItem> fields;
    for (const InvoiceFieldItem& column : columnTemplate.columns) {
        InvoiceFieldItem field;
        field.FieldName = column.FieldName;
        field.auxText = column.auxText;
        field.CloudName = column.CloudName;
        // Only the goods-line column gets sub-fields; every other column is copied with none.
        if (column.CloudName == QLatin1String("invoiceLists"))
            field.details = goodsLine;
        fields.append(field);
    }
    return fields;
}

void LoadExportTemplates(SystemSettingInfo& settings)
{
    QList<ExportTemplateInfo> columns;
    QList<ExportTemplateInfo> naming;
    QString msg;
    const int code = CTemplateRequests::GetTemplate(OrgIdText(), QStringLiteral("0"), columns, naming, msg);
    // On a failed call, or when no column templates were held, the fetched lists are dropped and
    // the settings keep what they had.
    if (code == 0 && !settings.vecExportTemplate.isEmpty()) {
        settings.vecExportTemplate = columns;
        settings.vecExportTemplateByType = naming;
        settings.vecExportField.clear();
        if (!columns.isEmpty())
            AppendExportFields(settings, columns.first());
    }
    // Derived even when nothing was replaced: 1 only when the first naming template is by goods,
    // and 0 when there is no naming template.
    settings.isByGoodsExport = !settings.vecExportTemplateByType.isEmpty() &&
                                       settings.vecExportTemplateByType.first().isByGoodsExport
                                   ? 1
                                   : 0;
    PublishIfGlobal(settings);
}

void ReloadExportTemplates(SystemSettingInfo& settings)
{
    settings.vecExportTemplateByType.clear();
    settings.vecExportTemplate.clear();
    settings.vecExportField.clear();
    QString msg;
    // Results go straight into the settings lists cleared above; isByGoodsExport is left as it
    // was.
    const int code = CTemplateRequests::GetTemplate(
        OrgIdText(), QStringLiteral("0"), settings.vecExportTemplate, settings.vecExportTemplateByType, msg);
    if (code == 0 && !settings.vecExportTemplate.isEmpty())
        AppendExportFields(settings, settings.vecExportTemplate.first());
    PublishIfGlobal(settings);
}

void AdoptExportTemplates(const SystemSettingInfo& loaded)
{
    // Only these four members change, and they are copied before PublishSystemSetting so that the
    // published state includes them.
    g_SystemSetting.vecExportTemplate = loaded.vecExportTemplate;
    g_SystemSetting.vecExportTemplateByType = loaded.vecExportTemplateByType;
    g_SystemSetting.vecExportField = loaded.vecExportField;
    g_SystemSetting.isByGoodsExport = loaded.isByGoodsExport;
    PublishSystemSetting();
}
