#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinUserJson.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"

namespace {

constexpr int kNoUser = -10003; // "该用户不存在，请联系管理员"
constexpr int kNoMoreUsers = -10009;
constexpr int kBadRequest = -10006; // "调用错误"

Json::Value UserAnswer(StandinState& state, const StandinUser& user)
{
    StandinOrgSettings& settings = OrgSettings(state);
    Json::Value json = StandinUserJson(user);
    std::lock_guard lock(settings.mutex);
    const auto quota = settings.quotas.find(user.uid);
    json["quota"] = quota == settings.quotas.end() ? "{}" : quota->second;
    if (user.email.empty())
        json["email"] = Json::Value(); // the service writes null for a user without e-mail
    return json;
}

bool IsDeleted(StandinState& state, int uid)
{
    StandinOrgSettings& settings = OrgSettings(state);
    std::lock_guard lock(settings.mutex);
    return settings.deletedUids.count(uid) > 0;
}

std::optional<StandinUser> LiveUser(StandinState& state, int uid, int orgId)
{
    auto user = state.UserByUid(uid);
    if (!user || user->orgId != orgId || IsDeleted(state, uid))
        return std::nullopt;
    return user;
}

void SetQuota(StandinState& state, int uid, const std::string& quota)
{
    StandinOrgSettings& settings = OrgSettings(state);
    std::lock_guard lock(settings.mutex);
    settings.quotas[uid] = quota.empty() ? "{}" : quota;
}

StandinReply AddUsers(const StandinRequest& request, StandinState& state)
{
    if (!IsAdministrator(request))
        return NotAllowed();
    Json::Value obj;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string text = request.Field("obj");
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &obj, &errors) || !obj["users"].isArray() ||
        obj["users"].empty())
        return StandinReply::Failure(kBadRequest, "调用错误");
    Json::Value data(Json::objectValue);
    Json::Value refused(Json::arrayValue);
    int added = 0;
    for (const Json::Value& u : obj["users"]) {
        const std::string mobile = u["mobile"].asString();
        Json::Value error(Json::objectValue);
        for (const char* key : {"name", "mobile", "department"})
            error[key] = u[key];
        error["orgName"] = state.OrgName();
        if (mobile.empty() || state.UserByMobile(mobile)) {
            error["errorInfo"] = mobile.empty() ? "手机号为空" : "该手机号已被注册";
            refused.append(error);
            continue;
        }
        StandinUser user;
        user.name = u["name"].asString();
        user.mobile = mobile;
        user.email = u["email"].asString();
        user.department = u["department"].asString();
        user.userRole = u["userRole"].asString();
        user.orgId = obj["orgId"].asInt();
        user.orgName = state.OrgName();
        user = state.AddUser(user);
        SetQuota(state, user.uid, u["quota"].asString());
        ++added;
    }
    data["successSize"] = added;
    data["errorSize"] = static_cast<int>(refused.size());
    data["errorUser"] = refused;
    return StandinReply::Success(data);
}

StandinReply DeleteUser(const StandinRequest& request, StandinState& state)
{
    if (!IsAdministrator(request))
        return NotAllowed();
    const int uid = request.IntField("uid");
    if (!LiveUser(state, uid, request.user->orgId) || uid == request.user->uid)
        return StandinReply::Failure(kNoUser, "该用户不存在，请联系管理员");
    {
        StandinOrgSettings& settings = OrgSettings(state);
        std::lock_guard lock(settings.mutex);
        settings.deletedUids.insert(uid);
    }
    state.RevokeTokensOf(uid);
    return StandinReply::Success();
}

StandinReply GetUserInfo(const StandinRequest& request, StandinState& state)
{
    const int uid = request.IntField("uid");
    if (uid != request.user->uid && !IsAdministrator(request))
        return NotAllowed();
    const auto user = LiveUser(state, uid, request.user->orgId);
    if (!user)
        return StandinReply::Failure(kNoUser, "该用户不存在，请联系管理员");
    return StandinReply::Success(UserAnswer(state, *user));
}

StandinReply GetUsers(const StandinRequest& request, StandinState& state)
{
    if (!IsAdministrator(request))
        return NotAllowed();
    const int page = request.IntField("page");
    const int length = request.IntField("length");
    if (request.IntField("orgId") != request.user->orgId || page < 1 || length < 1)
        return StandinReply::Failure(kBadRequest, "调用错误");
    const std::string role = request.Field("userRole");
    const std::string name = request.Field("name");
    std::vector<StandinUser> matching;
    for (const StandinUser& user : state.Users())
        if (user.orgId == request.user->orgId && !IsDeleted(state, user.uid) &&
            (role.empty() || user.userRole == role) &&
            (name.empty() || user.name.find(name) != std::string::npos))
            matching.push_back(user);
    const size_t from = static_cast<size_t>(page - 1) * length;
    if (from >= matching.size() && page > 1)
        return StandinReply::Failure(kNoMoreUsers, "没有更多用户了");
    Json::Value data(Json::objectValue);
    data["total"] = static_cast<int>(matching.size());
    data["totalPage"] = static_cast<int>((matching.size() + length - 1) / length);
    data["page"] = page;
    data["users"] = Json::Value(Json::arrayValue);
    for (size_t i = from; i < matching.size() && i < from + length; ++i)
        data["users"].append(UserAnswer(state, matching[i]));
    return StandinReply::Success(data);
}

StandinReply UpdateUser(const StandinRequest& request, StandinState& state)
{
    if (!IsAdministrator(request))
        return NotAllowed();
    auto user = LiveUser(state, request.IntField("uid"), request.user->orgId);
    if (!user)
        return StandinReply::Failure(kNoUser, "该用户不存在，请联系管理员");
    user->userRole = request.Field("userRole");
    user->department = request.Field("department");
    user->name = request.Field("name");
    user->mobile = request.Field("mobile");
    user->email = request.Field("email");
    state.UpdateUser(*user);
    SetQuota(state, user->uid, request.Field("quota"));
    return StandinReply::Success(UserAnswer(state, *user));
}

StandinReply GetQuotaKeys(const StandinRequest&, StandinState& state)
{
    StandinOrgSettings& settings = OrgSettings(state);
    std::lock_guard lock(settings.mutex);
    return StandinReply::Success(settings.quotaKeys);
}

StandinReply GetDepartments(const StandinRequest& request, StandinState& state)
{
    StandinOrgSettings& settings = OrgSettings(state);
    std::lock_guard lock(settings.mutex);
    Json::Value list(Json::arrayValue);
    for (const Json::Value& d : settings.departments)
        if (d["orgId"].asInt() == request.IntField("orgId"))
            list.append(d);
    return StandinReply::Success(list);
}

} // namespace

void RegisterUserPaths(StandinRouter& router)
{
    router.Add("/users/addUser", StandinAccess::Session, AddUsers);
    router.Add("/users/deleteUser", StandinAccess::Session, DeleteUser);
    router.Add("/users/getUserInfo", StandinAccess::Session, GetUserInfo);
    router.Add("/users/getUsers", StandinAccess::Session, GetUsers);
    router.Add("/users/updateUser", StandinAccess::Session, UpdateUser);
    router.Add("/users/getQuotakey", StandinAccess::Session, GetQuotaKeys);
    router.Add("/users/getDepartments", StandinAccess::Session, GetDepartments);
}
