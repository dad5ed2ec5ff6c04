/*
 * Loads reference data from the cloud: list columns, field definitions for invoice and attachment
 * types, tax rates with their fields, and deduction rules. The column and type requests send the
 * local version and hand back the server's version. The tax and deduction requests also write into
 * g_SystemSetting and publish it afterwards. Each returns -1 for a non-JSON answer, otherwise the
 * answer's code.
 */
#include "cloud/requests/CFieldDefinitionRequests.h"

#include "cloud/CloudSession.h"
#include "cloud/FieldDefinitionReader.h"
#include "cloud/FormRequest.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/LogRedaction.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"

#include <cstdlib>

namespace {

void ReadVersion(const Json::Value& data, QString& serverVersion)
{
    const Json::Value version = JsonGetValue(data, "version");
    // A missing or null version keeps the caller's serverVersion.
    if (version.isNull())
        return;
    serverVersion = JsonIntegralOrText(version);
}

QString VersionBody(const QString& localVersion)
{
    return CloudForm().Add("version", localVersion).Body();
}

// Shared by the invoice and attachment field requests, which differ only in path and member names.
// A failure returns before serverVersion is read, and a null types pointer lets a caller fetch
// only the version.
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
    // types is replaced only when the list is an array; otherwise it keeps its contents.
    if (list.isArray() && types)
        *types = ReadTypeFieldsList(list, fieldsKey);
    return answer.code;
}

// A number, or the number that a text starts with (0 when it starts with none).
double LeadingNumber(const Json::Value& v)
{
    if (v.isNumeric())
        return v.asDouble();
    // strtod reads the leading number, so "13%" gives 13, "0.06" gives 0.06 and "rate" gives 0.
    return std::strtod(JsonValueToStdString(v).c_str(), nullptr);
}

// Whether a member replaces its list: null (which empties it) or an array.
bool ReplacesList(const Json::Value& member)
{
    // Iterating a null value visits nothing, so a null member empties the list it replaces.
    return member.isNull() || member.isArray();
}

} // namespace

int CFieldDefinitionRequests::GetTitleField(QString& serverVersion, const QString& localVersion,
                                            QList<TitleFieldInfo>* columns)
{
    ApiAnswer answer;
    const bool parsed = SendCloudForm("/common/gettitle", VersionBody(localVersion), answer);
    // The trace logs the whole decoded answer on one unindented line with UTF-8 text. It runs
    // before success is checked and passes the text through RedactSecrets first.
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
    if (list.isArray() && columns)
        *columns = ReadTitleColumns(list);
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
    // message is set for every JSON answer, but the lists change only on code 0.
    if (answer.code != 0)
        return answer.code;
    const Json::Value taxRate = JsonGetValue(answer.Data(), "taxRate");
    // rates is cleared and refilled only when the caller passed it; the tax fields below are
    // refilled either way.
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
        // Published only after vecTaxField has been rebuilt in full, so readers see the complete
        // list.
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
    // New rules are appended after those vecDeduct already holds. "two" is split on "#", so "a#b"
    // gives two entries.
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
