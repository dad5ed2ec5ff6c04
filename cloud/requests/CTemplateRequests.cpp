/*
 * Lists, saves and deletes an organisation's export templates on the cloud service. GetTemplate
 * sorts the returned templates by their isWhat into a column list and a naming list.
 * UpdateExpTemplate saves one template; when isWhat is "2", it hands the stored copy back either
 * to the caller's list or to g_SystemSetting, publishing the global change. DelTemplate only
 * returns the code, with the message on failure.
 */
#include "cloud/requests/CTemplateRequests.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/FormRequest.h"
#include "core/config/SystemSettingInfo.h"

int CTemplateRequests::GetTemplate(const QString& orgId, const QString& isWhat,
                                   QList<ExportTemplateInfo>& columnTemplates,
                                   QList<ExportTemplateInfo>& namingTemplates, QString& msg)
{
    ApiAnswer answer;
    if (!SendCloudForm("/setups/getTemplate", CloudForm().Add("orgId", orgId).Add("isWhat", isWhat).Body(),
                       answer))
        return -1;
    // msg is set for any JSON answer, before success is tested.
    msg = answer.Msg();
    if (!answer.IsSuccess() || !answer.Data().isArray())
        return answer.code;
    for (const Json::Value& element : answer.Data()) {
        ExportTemplateInfo t = ReadExportTemplate(element);
        // Templates of any other isWhat are dropped. Both lists are appended to and never cleared.
        if (t.isWhat == kColumnTemplate)
            columnTemplates.append(t);
        else if (t.isWhat == kNamingTemplate)
            namingTemplates.append(t);
    }
    return answer.code;
}

int CTemplateRequests::UpdateExpTemplate(const QString& uid, const QString& orgId, const QString& id,
                                         const QString& isWhat, const QString& name,
                                         const QString& invTypeList, const QString& templateText,
                                         int isByGoodsExport, const QString& exportRules, QString& msg,
                                         QList<ExportTemplateInfo>* storedNaming)
{
    ApiAnswer answer;
    const QString body = CloudForm()
                             .Add("uid", uid)
                             .Add("orgId", orgId)
                             .Add("id", id)
                             .Add("isWhat", isWhat)
                             .Add("name", name)
                             .Add("invTypeList", invTypeList)
                             .Add("template", templateText)
                             .Add("isByGoodsExport", isByGoodsExport)
                             .Add("exportRules", exportRules)
                             .Body();
    if (!SendCloudForm("/setups/updateExpTemplate", body, answer))
        return -1;
    msg = answer.Msg();
    // Only a successful save with isWhat "2" touches a naming list. naming holds the stored
    // template if its isWhat is kNamingTemplate and is otherwise empty, so the target list is then
    // replaced with nothing.
    if (answer.IsSuccess() && isWhat == QLatin1String("2")) {
        QList<ExportTemplateInfo> naming;
        const ExportTemplateInfo stored = ReadExportTemplate(answer.Data());
        if (stored.isWhat == kNamingTemplate)
            naming.append(stored);
        // A non-null storedNaming receives the list, and g_SystemSetting is neither changed nor
        // published. A null pointer writes the global list and publishes it.
        if (storedNaming) {
            *storedNaming = naming;
        } else {
            g_SystemSetting.vecExportTemplateByType = naming;
            PublishSystemSetting();
        }
    }
    return answer.code;
}

int CTemplateRequests::DelTemplate(const QString& uid, const QString& orgId, const QString& id, QString& msg)
{
    return PostWithMsgOnFailure("/setups/delTemplate",
                                CloudForm().Add("uid", uid).Add("orgId", orgId).Add("id", id).Body(), msg);
}
