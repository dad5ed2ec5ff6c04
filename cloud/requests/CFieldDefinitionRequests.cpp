#include "cloud/requests/CFieldDefinitionRequests.h"

#include "cloud/CloudSession.h"
#include "cloud/FormRequest.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/LogRedaction.h"
#include "core/TextUtils.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"

#include <QSet>
#include <cstdlib>

namespace {

void ReadVersion(const Json::Value& data, QString& serverVersion)
{
    const Json::Value version = JsonGetValue(data, "version");
    if (version.isNull())
        return;
    serverVersion = JsonIntegralOrText(version);
}

QString VersionBody(const QString& localVersion)
{
    return CloudForm().Add("version", localVersion).Body();
}

InvoiceTypeFields ReadType(const Json::Value& element, const char* fieldsKey)
{
    InvoiceTypeFields type;
    type.InvoiceTypeName = JsonGetCString(element, "invoiceTypeCn");
    type.InvoiceTypeIndex = JsonGetInt(element, "invoiceType");
    QList<InvoiceFieldDetail> subRows;
    const Json::Value fields = JsonGetValue(element, fieldsKey);
    if (fields.isArray()) {
        for (const Json::Value& f : fields) {
            const QString parent = JsonGetCString(f, "parentField");
            const int shown = JsonValueToBool(JsonGetValue(f, "isShow")) ? 1 : 0;
            if (parent.isEmpty()) {
                InvoiceFieldItem item;
                item.FieldName = JsonGetCString(f, "fieldCn");
                item.CloudName = JsonGetCString(f, "field");
                item.bEditShow = shown;
                item.nImperSort = JsonGetInt(f, "imperSort");
                type.vecFields.append(item);
            } else {
                InvoiceFieldDetail detail;
                detail.FieldName = JsonGetCString(f, "fieldCn");
                detail.CloudName = JsonGetCString(f, "field");
                detail.bEditShow = shown;
                detail.auxText = parent;
                subRows.append(detail);
            }
        }
    }
    for (const InvoiceFieldDetail& detail : subRows) {
        for (InvoiceFieldItem& item : type.vecFields) {
            if (item.CloudName == detail.auxText)
                item.details.append(detail);
        }
    }
    return type;
}

int GetTypeFields(const char* path, const char* listKey, const char* fieldsKey, QString& serverVersion,
                  const QString& localVersion, QList<InvoiceTypeFields>* types)
{
    ApiAnswer answer;
    if (!SendCloudForm(path, VersionBody(localVersion), answer))
        return -1;
    if (!answer.IsSuccess())
        return answer.code;
    ReadVersion(answer.Data(), serverVersion);
    const Json::Value list = JsonGetValue(answer.Data(), listKey);
    if (list.isArray() && types) {
        types->clear();
        for (const Json::Value& element : list)
            types->append(ReadType(element, fieldsKey));
    }
    return answer.code;
}

TitleFieldInfo ReadColumn(const Json::Value& e)
{
    TitleFieldInfo column;
    column.id = JsonGetInt(e, "id");
    column.FieldNameEN = JsonGetCString(e, "field");
    column.FieldNameCN = JsonGetCString(e, "fieldCn");
    column.CategoryID = JsonGetInt(e, "category");
    column.CategoryCN = JsonGetCString(e, "categoryCn");
    column.strVisible = JsonGetCString(e, "templateIsShow");
    return column;
}

// A number, or the number that a text starts with (0 when it starts with none).
double LeadingNumber(const Json::Value& v)
{
    if (v.isNumeric())
        return v.asDouble();
    return std::strtod(JsonValueToStdString(v).c_str(), nullptr);
}

// Whether a member replaces its list: null (which empties it) or an array.
bool ReplacesList(const Json::Value& member)
{
    return member.isNull() || member.isArray();
}

} // namespace

int CFieldDefinitionRequests::GetTitleField(QString& serverVersion, const QString& localVersion,
                                            QList<TitleFieldInfo>* columns)
{
    ApiAnswer answer;
    const bool parsed = SendCloudForm("/common/gettitle", VersionBody(localVersion), answer);
    if (parsed && IsCloudTraceOn()) {
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        compact["emitUTF8"] = true;
        const QString text = QString::fromStdString(Json::writeString(compact, answer.root));
        WriteLog(GetLogFilePath(),
                 RedactSecrets(QStringLiteral("解码后数据：") + text + QStringLiteral("\r\n")));
    }
    if (!parsed)
        return -1;
    if (!answer.IsSuccess())
        return answer.code;
    ReadVersion(answer.Data(), serverVersion);
    const Json::Value list = JsonGetValue(answer.Data(), "fieldInfos");
    if (list.isArray() && columns) {
        columns->clear();
        for (const Json::Value& e : list) {
            TitleFieldInfo column = ReadColumn(e);
            if (!IsListBuiltColumn(column.FieldNameEN))
                columns->append(column);
        }
    }
    return answer.code;
}

int CFieldDefinitionRequests::GetInvoiceField(QString& serverVersion, const QString& localVersion,
                                              QList<InvoiceTypeFields>* types)
{
    return GetTypeFields("/common/getInvoiceField", "invoices", "invoiceFields", serverVersion, localVersion,
                         types);
}

int CFieldDefinitionRequests::GetAnnexField(QString& serverVersion, const QString& localVersion,
                                            QList<InvoiceTypeFields>* types)
{
    return GetTypeFields("/common/getAnnexField", "annex", "annexeFields", serverVersion, localVersion,
                         types);
}

int CFieldDefinitionRequests::GetTaxRate(QString& message, QList<TaxRateInfo>* rates)
{
    ApiAnswer answer;
    if (!SendCloudForm("/common/getTaxRate", QStringLiteral("mome=''&format=json"), answer))
        return -1;
    message = answer.Msg();
    if (answer.code != 0)
        return answer.code;
    const Json::Value taxRate = JsonGetValue(answer.Data(), "taxRate");
    if (ReplacesList(taxRate) && rates) {
        rates->clear();
        for (const Json::Value& e : taxRate) {
            TaxRateInfo rate;
            rate.value = JsonGetInt2(e, "invoiceType", "value");
            rate.proportion = JsonGetCString(e, "proportion");
            rate.formulaResults = LeadingNumber(JsonGetValue(e, "formulaResults"));
            rates->append(rate);
        }
    }
    const Json::Value fieldInfo = JsonGetValue(answer.Data(), "fieldInfo");
    if (ReplacesList(fieldInfo)) {
        g_SystemSetting.vecTaxField.clear();
        for (const Json::Value& e : fieldInfo) {
            TaxFieldInfo field;
            field.FieldName = JsonGetCString(e, "fieldcn");
            field.CloudName = JsonGetCString(e, "field");
            g_SystemSetting.vecTaxField.append(field);
        }
        PublishSystemSetting();
    }
    return answer.code;
}

int CFieldDefinitionRequests::GetDeduct(QString* message)
{
    ApiAnswer answer;
    if (!SendCloudForm("common/getDeduct", QStringLiteral("mome=''&format=json"), answer))
        return -1;
    if (message)
        *message = answer.Msg();
    if (answer.code != 0)
        return answer.code;
    const Json::Value& data = answer.Data();
    if (ReplacesList(data)) {
        for (const Json::Value& e : data) {
            DeductInfo rule;
            rule.use = JsonGetInt(e, "use");
            rule.one = JsonGetCString(e, "one");
            rule.two = SplitString(QStringLiteral("#"), JsonGetCString(e, "two"));
            g_SystemSetting.vecDeduct.append(rule);
        }
        PublishSystemSetting();
    }
    return answer.code;
}
