/*
 * Serves the registration of a new organisation with its administrator, the SMS code that
 * registration needs, and the list of the caller's companies. Registration stores the
 * organisation's record in the reimbursement store. It makes the organisation its own first
 * company and adds its administrator as a user. Every refusal shares one failure code.
 */
#include "core/TextUtils.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

#include <QString>

namespace {

constexpr int kRefused = 10006;

StandinReply Refused(const std::string& msg)
{
    return StandinReply::Failure(kRefused, msg);
}

bool IsMobile(const std::string& mobile)
{
    QString message;
    // Only the check's verdict is used; its message is discarded.
    return CheckMobileNumber(QString::fromStdString(mobile), message);
}

StandinReply SendAdminCode(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("userPhone");
    if (!IsMobile(mobile))
        return Refused("手机号格式不正确");
    return StandinReply::Success(state.SendSmsCode(mobile));
}

// A new organisation is its own first company, as the seeded one is.
void AddOwnCompany(StandinOrgSettings& settings, const Json::Value& record)
{
    Json::Value company(Json::objectValue);
    for (const char* key : {"orgId", "orgName", "dutyNo", "address", "openingBank", "accountNo", "email"})
        company[key] = record[key];
    company["mobile"] = record["orgMobile"];
    // The settings mutex is held only for the append; the company is built from the record
    // beforehand.
    std::lock_guard lock(settings.mutex);
    settings.companies.append(company);
}

StandinReply AdminRegister(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("userPhone");
    for (const char* key : {"orgName", "dutyNo", "userName", "passwd"})
        if (request.Field(key).empty())
            return Refused("请填写完整的注册信息");
    if (request.Field("platform") != "4" || !IsMobile(mobile))
        return Refused("注册信息有误");
    // Checks run in order: required fields, then platform "4" and mobile format, then the SMS
    // code, then whether the mobile is already registered. The code is consumed even when that
    // last check refuses.
    if (!state.ConsumeSmsCode(mobile, request.Field("mobileCode"), request.Field("sessionId")))
        return Refused("验证码错误");
    if (state.UserByMobile(mobile))
        return Refused("该手机号已注册");
    const int orgId = state.NewOrgId();
    Json::Value record;
    for (const char* key : {"orgName", "dutyNo", "address", "orgMobile", "openingBank", "accountNo", "email",
                            "userPhone", "userName"})
        record[key] = request.Field(key);
    record["orgId"] = orgId;
    {
        // The store's lock ends with this block, before the organisation's settings are touched.
        StandinReimbStore& store = ReimbStore(state);
        std::lock_guard lock(store.mutex);
        store.registrations.push_back(record);
    }
    AddOwnCompany(OrgSettings(state, orgId), record);
    StandinUser admin;
    admin.name = request.Field("userName");
    admin.mobile = mobile;
    admin.password = request.Field("passwd");
    admin.email = request.Field("email");
    admin.orgId = orgId;
    // The administrator belongs to the new orgId, so the rights helpers place it in its own
    // organisation.
    admin.organisation = orgId;
    admin.orgName = request.Field("orgName");
    admin.userRole = "超级管理员权限";
    state.AddUser(admin);
    return StandinReply::Success();
}

StandinReply GetOrganizations(const StandinRequest& request, StandinState& state)
{
    Json::Value list(Json::arrayValue);
    // IsCompanyOfCaller takes the settings mutex itself, so it runs before the lock below is
    // taken. An orgId of another organisation gives an empty list, not a failure.
    if (!IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return StandinReply::Success(list);
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    // Every company of the caller's organisation is listed, not only the one orgId names.
    for (const Json::Value& company : settings.companies) {
        Json::Value item;
        item["orgId"] = company["orgId"];
        item["orgName"] = company["orgName"];
        list.append(item);
    }
    return StandinReply::Success(list);
}

} // namespace

void RegisterRegistrationPaths(StandinRouter& router)
{
    router.Add("/adminRegiste/getMobileCode", StandinAccess::Public, SendAdminCode);
    router.Add("/adminRegiste/adminRegister", StandinAccess::Public, AdminRegister);
    router.Add("/users/getOrganizations", StandinAccess::Session, GetOrganizations);
}
