/*
 * Registers a new organisation with its administrator and lists an organisation's companies and
 * departments. GetAdminMobileCode asks the cloud to send an SMS code and hands back a session id;
 * AdminRegister sends that session id together with the code the user received. GetOrganizations
 * and QueryDepartments each clear their list, send orgId, and fill the list only when the answer's
 * code is 0 and its "data" is an array.
 */
#include "cloud/requests/CRegistrationRequests.h"

#include "cloud/FormRequest.h"
#include "core/JsonAccess.h"

// On success the whole "data" value is turned into text and becomes sessionId. On a refusal only
// msg changes. A failed send returns -1 and changes neither.
int CRegistrationRequests::GetAdminMobileCode(const QString& userPhone, QString& sessionId, QString& msg)
{
    ApiAnswer answer;
    if (!SendCloudForm("/adminRegiste/getMobileCode", CloudForm().Add("userPhone", userPhone).Body(), answer))
        return -1;
    if (answer.IsSuccess())
        sessionId = JsonValueToCString(answer.Data());
    else
        msg = answer.Msg();
    return answer.code;
}

int CRegistrationRequests::AdminRegister(const QString& orgName, const QString& dutyNo,
                                         const QString& address, const QString& orgMobile,
                                         const QString& openingBank, const QString& accountNo,
                                         const QString& email, const QString& userPhone,
                                         const QString& mobileCode, const QString& sessionId,
                                         const QString& userName, const QString& passwd, QString& msg)
{
    // After the caller's fields, platform is always sent as "4". Every argument, passwd included,
    // goes into the form exactly as given.
    return PostWithMsgOnFailure("/adminRegiste/adminRegister",
                                CloudForm()
                                    .Add("orgName", orgName)
                                    .Add("dutyNo", dutyNo)
                                    .Add("address", address)
                                    .Add("orgMobile", orgMobile)
                                    .Add("openingBank", openingBank)
                                    .Add("accountNo", accountNo)
                                    .Add("email", email)
                                    .Add("userPhone", userPhone)
                                    .Add("mobileCode", mobileCode)
                                    .Add("sessionId", sessionId)
                                    .Add("userName", userName)
                                    .Add("passwd", passwd)
                                    .Add("platform", QStringLiteral("4"))
                                    .Body(),
                                msg);
}

int CRegistrationRequests::GetOrganizations(QList<CompanyInfo>& list, int orgId)
{
    // The list is cleared before sending, so it is empty even when -1 is returned.
    list.clear();
    ApiAnswer answer;
    if (!SendCloudForm("/users/getOrganizations", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    // A non-zero code, or code 0 with a "data" that is not an array, returns the code with an
    // empty list. Otherwise each element adds one company.
    if (answer.code == 0 && answer.Data().isArray())
        for (const Json::Value& element : answer.Data()) {
            CompanyInfo company;
            company.orgId = JsonGetInt(element, "orgId");
            company.orgName = JsonGetCString(element, "orgName");
            list.append(company);
        }
    return answer.code;
}

int CRegistrationRequests::QueryDepartments(QList<DepartmentInfo>& list, int orgId)
{
    list.clear();
    ApiAnswer answer;
    if (!SendCloudForm("/users/getDepartments", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    // Works like GetOrganizations, except that each element gives a department with four members.
    if (answer.code == 0 && answer.Data().isArray())
        for (const Json::Value& element : answer.Data()) {
            DepartmentInfo department;
            department.depId = JsonGetInt(element, "depId");
            department.orgId = JsonGetInt(element, "orgId");
            department.createTime = JsonGetCString(element, "createTime");
            department.department = JsonGetCString(element, "department");
            list.append(department);
        }
    return answer.code;
}
