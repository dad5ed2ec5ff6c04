/*
 * Sends the organisation's user and department requests as cloud forms and turns their JSON
 * answers into UserInfo, AddUserResult and DepartmentInfo records. Each method builds a CloudForm,
 * passes it to SendCloudForm with an ApiAnswer, and reads answer.Data() only when the answer
 * reports success. ReadUserObject is shared by GetUserInfo and GetUsers, while UpdateUser reads
 * its fields back itself and leaves quota out. Quota travels as JSON object text built by
 * QuotaJson: it is a member of each AddUser entry and the "quota" field of UpdateUser. The methods
 * keep no state of their own between calls.
 */
#include "cloud/requests/CUserRequests.h"

#include "cloud/FormRequest.h"
#include "core/Conversions.h"
#include "core/FlatJson.h"
#include "core/JsonAccess.h"

namespace {

// Quota items of a quota object text, ordered by name as GBK bytes.
void AppendQuota(const QString& quotaText, QList<UserQuotaItem>& quota)
{
    // GetJsonMemberNames returns the names and fills values in the same order, so index i of one
    // list pairs with index i of the other.
    QStringList values;
    const QStringList names = GetJsonMemberNames(quotaText, values);
    // The loop stops at the shorter list, so an unpaired name or value is dropped rather than read
    // out of range; items are appended, and entries already in quota stay.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        quota.append(UserQuotaItem{names[i], values[i]});
}

void ReadEmailIfPresent(const Json::Value& object, UserInfo& user)
{
    // The email is replaced only when the member exists and is not null, so an answer without it
    // keeps the email the caller's record already held.
    if (!JsonGetValue(object, "email").isNull())
        user.email = JsonGetCString(object, "email");
}

void ReadUserObject(const Json::Value& object, UserInfo& user)
{
    // AppendQuota appends, so a reused UserInfo would collect quota items twice; GetUsers passes a
    // fresh record for each entry.
    AppendQuota(JsonGetCString(object, "quota"), user.quota);
    user.uid = JsonGetInt(object, "uid");
    user.depId = JsonGetInt(object, "depId");
    user.orgId = JsonGetInt(object, "orgId");
    user.name = JsonGetCString(object, "name");
    user.mobile = JsonGetCString(object, "mobile");
    user.userRole = JsonGetCString(object, "userRole");
    user.createTime = JsonGetCString(object, "createTime");
    ReadEmailIfPresent(object, user);
}

std::string WriteSortedJson(const Json::Value& root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

} // namespace

// Keys and values are gathered in parallel in quota list order. Note that BuildJsonObject takes
// the values list first and the keys second.
QString CUserRequests::QuotaJson(const UserInfo& user)
{
    QStringList keys;
    QStringList values;
    for (const UserQuotaItem& item : user.quota) {
        keys.append(item.key);
        values.append(item.value);
    }
    return BuildJsonObject(values, keys);
}

int CUserRequests::AddUser(QList<UserInfo> users, AddUserResult& result, QString& message)
{
    // users.first() below needs a non-empty list, so the empty case returns before any JSON is
    // built.
    if (users.isEmpty()) {
        message = QStringLiteral("没有可添加的用户");
        return -1;
    }
    Json::Value root(Json::objectValue);
    // Only the first user's orgId is sent; the orgIds of the other users are not part of the
    // request.
    root["orgId"] = users.first().orgId;
    Json::Value list(Json::arrayValue);
    for (const UserInfo& user : users) {
        Json::Value u(Json::objectValue);
        u["department"] = user.department.toStdString();
        u["email"] = user.email.toStdString();
        u["mobile"] = user.mobile.toStdString();
        u["name"] = user.name.toStdString();
        // Quota is nested as a JSON string, not an object, so the server receives escaped object
        // text inside each user entry.
        u["quota"] = QuotaJson(user).toStdString();
        u["userRole"] = user.userRole.toStdString();
        list.append(u);
    }
    root["users"] = list;
    const QString obj = QString::fromStdString(WriteSortedJson(root));

    ApiAnswer answer;
    // When SendCloudForm reports failure, -1 is returned and neither result nor message is
    // touched.
    if (!SendCloudForm("/users/addUser", CloudForm().Add("obj", obj).Body(), answer))
        return -1;
    if (!answer.IsSuccess()) {
        message = answer.Msg();
        return answer.code;
    }
    const Json::Value& data = answer.Data();
    result.successSize = JsonGetInt(data, "successSize");
    result.errorSize = JsonGetInt(data, "errorSize");
    // errorInfo and errorUser are appended in step, so entry i of one describes entry i of the
    // other; a missing or non-array errorUser leaves both lists as they were.
    const Json::Value errors = JsonGetValue(data, "errorUser");
    if (errors.isArray()) {
        for (const Json::Value& e : errors) {
            UserInfo refused;
            refused.name = JsonGetCString(e, "name");
            refused.mobile = JsonGetCString(e, "mobile");
            refused.department = JsonGetCString(e, "department");
            refused.orgName = JsonGetCString(e, "orgName");
            result.errorInfo.append(JsonGetCString(e, "errorInfo"));
            result.errorUser.append(refused);
        }
    }
    return answer.code;
}

int CUserRequests::DeleteUser(int uid)
{
    return PostForCode("/users/deleteUser", CloudForm().Add("uid", uid).Body());
}

int CUserRequests::GetUserInfo(int uid, UserInfo& user)
{
    ApiAnswer answer;
    // The user is filled whenever the answer reports success; the return is -1 when SendCloudForm
    // reported failure, otherwise the answer's code.
    const bool parsed = SendCloudForm("/users/getUserInfo", CloudForm().Add("uid", uid).Body(), answer);
    if (answer.IsSuccess())
        ReadUserObject(answer.Data(), user);
    return parsed ? answer.code : -1;
}

int CUserRequests::GetUsers(const QString& orgId, const QString& userRole, const QString& name, int page,
                            int length, QList<UserInfo>& users)
{
    if (orgId.isEmpty() || page <= 0 || length <= 0)
        return -1;
    ApiAnswer answer;
    const bool parsed = SendCloudForm("/users/getUsers",
                                      CloudForm()
                                          .Add("orgId", orgId)
                                          .Add("userRole", userRole)
                                          .Add("name", name)
                                          .Add("page", page)
                                          .Add("length", length)
                                          .Body(),
                                      answer);
    // On failure the users list is left unchanged.
    if (!answer.IsSuccess())
        return parsed ? answer.code : -1;
    // Users are appended after any entries already in the list; a non-array "users" adds nothing
    // but still returns the success code.
    const Json::Value list = JsonGetValue(answer.Data(), "users");
    if (list.isArray()) {
        for (const Json::Value& object : list) {
            UserInfo user;
            ReadUserObject(object, user);
            users.append(user);
        }
    }
    return answer.code;
}

int CUserRequests::UpdateUser(UserInfo user, UserInfo& stored, QString& message)
{
    ApiAnswer answer;
    const bool parsed = SendCloudForm("/users/updateUser",
                                      CloudForm()
                                          .Add("uid", user.uid)
                                          .Add("userRole", user.userRole)
                                          .Add("department", user.department)
                                          .Add("name", user.name)
                                          .Add("mobile", user.mobile)
                                          .Add("quota", QuotaJson(user))
                                          .Add("orgId", user.orgId)
                                          .Add("email", user.email)
                                          .Body(),
                                      answer);
    // An unsent or unparsed request returns -1 with message unchanged.
    if (!parsed)
        return -1;
    if (!answer.IsSuccess()) {
        message = answer.Msg();
        return answer.code;
    }
    // Only the listed fields are copied into stored; its quota and department stay as the caller
    // set them.
    const Json::Value& data = answer.Data();
    stored.uid = JsonGetInt(data, "uid");
    stored.depId = JsonGetInt(data, "depId");
    stored.orgId = JsonGetInt(data, "orgId");
    stored.createTime = JsonGetCString(data, "createTime");
    stored.name = JsonGetCString(data, "name");
    stored.mobile = JsonGetCString(data, "mobile");
    stored.userRole = JsonGetCString(data, "userRole");
    ReadEmailIfPresent(data, stored);
    return answer.code;
}

int CUserRequests::GetQuotakey(int orgId, QStringList& names, QString& message)
{
    // Clearing first means a failed request also leaves names empty.
    names.clear();
    ApiAnswer answer;
    if (!SendCloudForm("/users/getQuotakey", CloudForm().Add("orgId", orgId).Body(), answer))
        return -1;
    if (!answer.IsSuccess()) {
        message = answer.Msg();
        return answer.code;
    }
    const Json::Value& data = answer.Data();
    // Data that is not an array leaves names empty but still returns the success code.
    if (data.isArray()) {
        for (const Json::Value& name : data)
            names.append(JsonValueToCString(name));
    }
    return answer.code;
}

QList<DepartmentInfo> CUserRequests::GetDepartments(int orgId)
{
    QList<DepartmentInfo> departments;
    ApiAnswer answer;
    // The sender's result is ignored: failure shows only through IsSuccess and the array check, so
    // a caller cannot tell a failed request from an organisation without departments.
    SendCloudForm("/users/getDepartments", CloudForm().Add("orgId", orgId).Body(), answer);
    if (!answer.IsSuccess() || !answer.Data().isArray())
        return departments;
    for (const Json::Value& e : answer.Data()) {
        DepartmentInfo d;
        d.orgId = JsonGetInt(e, "orgId");
        d.depId = JsonGetInt(e, "depId");
        d.department = JsonGetCString(e, "department");
        d.createTime = JsonGetCString(e, "createTime");
        departments.append(d);
    }
    return departments;
}
