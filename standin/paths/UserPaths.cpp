/*
 * Serves the user-management paths: adding users in bulk, reading, listing, changing and deleting
 * users, and reading quota keys and departments. Each handler checks the caller's rights through
 * CallerPolicy and StandinRights and confines its targets to live users and companies of the
 * caller's organisation. Users live in the state, while quotas, companies and departments live in
 * the organisation's settings, read and changed only under their mutex; UserAnswer, PlaceUser and
 * SetQuota take that lock themselves, so a caller must not already hold it.
 */
#include "core/JsonAccess.h"
#include "standin/StandinRights.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinUserJson.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

#include <set>

namespace {

constexpr int kNoUser = -10003; // "该用户不存在，请联系管理员"
constexpr int kNoMoreUsers = -10009;
constexpr int kBadRequest = -10006; // "调用错误"

StandinReply BadRequest()
{
    return StandinReply::Failure(kBadRequest, "调用错误");
}

// The user's JSON with the organisation's quota text for that uid ("{}" when none is stored) and a
// null email when it is empty.
Json::Value UserAnswer(StandinState& state, const StandinUser& user)
{
    StandinOrgSettings& settings = OrgSettings(state, user.organisation);
    Json::Value json = StandinUserJson(user);
    std::lock_guard lock(settings.mutex);
    const auto quota = settings.quotas.find(user.uid);
    json["quota"] = quota == settings.quotas.end() ? "{}" : quota->second;
    if (user.email.empty())
        json["email"] = Json::Value(); // the service writes null for a user without e-mail
    return json;
}

StandinReply NoSuchUser()
{
    return StandinReply::Failure(kNoUser, "该用户不存在，请联系管理员");
}

void SetQuota(StandinState& state, const StandinUser& user, const std::string& quota)
{
    StandinOrgSettings& settings = OrgSettings(state, user.organisation);
    std::lock_guard lock(settings.mutex);
    // An empty quota is stored as "{}", the same text UserAnswer gives a user with no entry.
    settings.quotas[user.uid] = quota.empty() ? "{}" : quota;
}

std::string CompanyName(StandinOrgSettings& settings, int companyId)
{
    for (const Json::Value& company : settings.companies)
        if (company["orgId"].asInt() == companyId)
            return company["orgName"].asString();
    // An empty name when no company of the settings has that id.
    return {};
}

// Puts the user into the company and the department of that name in it, made when it is new.
void PlaceUser(StandinState& state, StandinUser& user, int companyId, const std::string& department)
{
    StandinOrgSettings& settings = OrgSettings(state, user.organisation);
    std::lock_guard lock(settings.mutex);
    user.orgId = companyId;
    user.orgName = CompanyName(settings, companyId);
    user.department = department;
    // An existing department is matched by both company and name, so the same name under another
    // company is a different department.
    for (const Json::Value& d : settings.departments)
        if (d["orgId"].asInt() == companyId && d["department"].asString() == department) {
            user.depId = d["depId"].asInt();
            return;
        }
    Json::Value created(Json::objectValue);
    created["orgId"] = companyId;
    // A new department takes the current value of the settings' nextId, which is then advanced.
    created["depId"] = user.depId = settings.nextId++;
    created["department"] = department;
    created["createTime"] = "2024-06-01 08:00:00";
    settings.departments.append(created);
}

// Why a user of an add request is refused, or empty when it may be added.
std::string AddRefusal(StandinState& state, const StandinUser& caller, const std::string& mobile,
                       const std::string& role)
{
    // The checks run in this order, so an empty number is reported before a taken one, and the
    // role right is checked last.
    if (mobile.empty())
        return "手机号为空";
    if (state.UserByMobile(mobile))
        return "该手机号已被注册";
    if (!StandinRights::MayAddUser(caller, role))
        return "无权添加该权限的用户";
    return {};
}

// Why a user's mobile number may not become mobile, or empty when it may. The number signs the
// user in: it stays unique, and the super administrator's changes only after an SMS confirmation.
std::string MobileChangeRefusal(StandinState& state, const StandinUser& user, const std::string& mobile)
{
    // An unchanged number is always accepted, even for a super administrator; only a real change
    // is checked.
    if (mobile == user.mobile)
        return {};
    if (mobile.empty())
        return "手机号为空";
    if (state.UserByMobile(mobile))
        return "该手机号已被注册";
    if (ParseUserRole(user.userRole) == UserRole::SuperAdministrator)
        return "修改超级管理员的手机号需要短信验证";
    return {};
}

StandinReply AddUsers(const StandinRequest& request, StandinState& state)
{
    if (!CallerPolicy(request).CanAddUsers())
        return NotAllowed();
    Json::Value obj;
    if (!JsonParseString(request.Field("obj"), obj) || !obj.isObject() || !obj["users"].isArray() ||
        obj["users"].empty())
        return BadRequest();
    // The users go into a company of the caller's organisation, never another's.
    const int companyId = obj["orgId"].isInt() ? obj["orgId"].asInt() : 0;
    // A missing or non-integer orgId has become 0 and goes through the same company check.
    if (!IsCompanyOfCaller(state, request, companyId))
        return BadRequest();
    Json::Value data(Json::objectValue);
    Json::Value refused(Json::arrayValue);
    int added = 0;
    // A refused user does not stop the loop; it is reported in errorUser and the rest are still
    // added.
    for (const Json::Value& u : obj["users"]) {
        const std::string mobile = u["mobile"].asString();
        const std::string role = u["userRole"].asString();
        // Each accepted user is added before the next is checked, so a second entry with the same
        // mobile in one request is refused as already registered.
        if (const std::string refusal = AddRefusal(state, *request.user, mobile, role); !refusal.empty()) {
            Json::Value error(Json::objectValue);
            for (const char* key : {"name", "mobile", "department"})
                error[key] = u[key];
            error["orgName"] = CompanyName(OrgSettings(state, request.user->organisation), companyId);
            error["errorInfo"] = refusal;
            refused.append(error);
            continue;
        }
        StandinUser user;
        user.name = u["name"].asString();
        user.mobile = mobile;
        user.email = u["email"].asString();
        user.userRole = role;
        user.organisation = request.user->organisation;
        PlaceUser(state, user, companyId, u["department"].asString());
        // AddUser returns the stored user, and the quota is keyed by that returned user's uid, so
        // SetQuota must follow it.
        user = state.AddUser(user);
        SetQuota(state, user, u["quota"].asString());
        ++added;
    }
    data["successSize"] = added;
    data["errorSize"] = static_cast<int>(refused.size());
    data["errorUser"] = refused;
    return StandinReply::Success(data);
}

StandinReply DeleteUser(const StandinRequest& request, StandinState& state)
{
    // Deleting needs the right to list users, a live user of the caller's organisation and
    // MayDeleteUser, checked in this order.
    if (!CallerPolicy(request).CanListUsers())
        return NotAllowed();
    const auto target = LiveUserOfCaller(state, request, request.IntField("uid"));
    if (!target)
        return NoSuchUser();
    if (!StandinRights::MayDeleteUser(*request.user, *target))
        return NotAllowed();
    state.DeleteUser(target->uid);
    return StandinReply::Success();
}

StandinReply GetUserInfo(const StandinRequest& request, StandinState& state)
{
    const int uid = request.IntField("uid");
    // A user may always read their own record; anyone else's needs the right to list users.
    if (uid != request.user->uid && !CallerPolicy(request).CanListUsers())
        return NotAllowed();
    const auto user = LiveUserOfCaller(state, request, uid);
    if (!user)
        return NoSuchUser();
    return StandinReply::Success(UserAnswer(state, *user));
}

// The companies of "1001,1002,"; empty when one is not the caller's.
std::set<int> CallerCompanies(const StandinRequest& request, StandinState& state)
{
    // Example: "1001,1002," gives {1001, 1002} when both are the caller's; a single foreign id, or
    // no id at all, yields an empty set that GetUsers refuses.
    std::set<int> companies;
    for (const int id : ParseIds(request.Field("orgId"))) {
        if (!IsCompanyOfCaller(state, request, id))
            return {};
        companies.insert(id);
    }
    return companies;
}

StandinReply GetUsers(const StandinRequest& request, StandinState& state)
{
    if (!CallerPolicy(request).CanListUsers())
        return NotAllowed();
    const int page = request.IntField("page");
    const int length = request.IntField("length");
    const std::set<int> companies = CallerCompanies(request, state);
    if (companies.empty() || page < 1 || length < 1)
        return BadRequest();
    const std::string role = request.Field("userRole");
    const std::string name = request.Field("name");
    std::vector<StandinUser> matching;
    // A user matches when of the caller's organisation, in one of the companies, not deleted, of
    // the given role if any, and with a name containing the given text as a byte substring.
    for (const StandinUser& user : state.Users())
        if (user.organisation == request.user->organisation && companies.count(user.orgId) && !user.deleted &&
            (role.empty() || user.userRole == role) &&
            (name.empty() || user.name.find(name) != std::string::npos))
            matching.push_back(user);
    // Example: 25 matches with length 10: page 3 starts at 20 and lists five users with totalPage
    // 3, while page 4 starts at 30 and is answered with kNoMoreUsers. Page 1 with no matches
    // succeeds with total 0.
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
    if (!CallerPolicy(request).CanListUsers())
        return NotAllowed();
    auto user = LiveUserOfCaller(state, request, request.IntField("uid"));
    if (!user)
        return NoSuchUser();
    // The rights are checked against the requested role, before the company and the mobile number
    // are checked.
    if (!StandinRights::MayChangeUser(*request.user, *user, request.Field("userRole")))
        return NotAllowed();
    const int companyId = request.IntField("orgId");
    if (!IsCompanyOfCaller(state, request, companyId))
        return BadRequest();
    if (const std::string refusal = MobileChangeRefusal(state, *user, request.Field("mobile"));
        !refusal.empty())
        return StandinReply::Failure(kBadRequest, refusal);
    // Every member is replaced by the request's value, so a field the client leaves out becomes
    // empty; the department is then placed afresh in the given company.
    user->userRole = request.Field("userRole");
    user->name = request.Field("name");
    user->mobile = request.Field("mobile");
    user->email = request.Field("email");
    PlaceUser(state, *user, companyId, request.Field("department"));
    state.UpdateUser(*user);
    // The quota changes only when the caller may change this user's quota; otherwise the stored
    // one is kept.
    if (StandinRights::MayChangeQuota(*request.user, *user))
        SetQuota(state, *user, request.Field("quota"));
    return StandinReply::Success(UserAnswer(state, *user));
}

StandinReply GetQuotaKeys(const StandinRequest& request, StandinState& state)
{
    // Any session may read the organisation's quota keys; no right is checked.
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    return StandinReply::Success(settings.quotaKeys);
}

StandinReply GetDepartments(const StandinRequest& request, StandinState& state)
{
    const int companyId = request.IntField("orgId");
    Json::Value list(Json::arrayValue);
    // A company outside the caller's organisation gets an empty success list.
    if (!IsCompanyOfCaller(state, request, companyId))
        return StandinReply::Success(list);
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    for (const Json::Value& d : settings.departments)
        if (d["orgId"].asInt() == companyId)
            list.append(d);
    return StandinReply::Success(list);
}

} // namespace

void RegisterUserPaths(StandinRouter& router)
{
    // Every user path needs a session; the rights are checked inside the handlers.
    router.Add("/users/addUser", StandinAccess::Session, AddUsers);
    router.Add("/users/deleteUser", StandinAccess::Session, DeleteUser);
    router.Add("/users/getUserInfo", StandinAccess::Session, GetUserInfo);
    router.Add("/users/getUsers", StandinAccess::Session, GetUsers);
    router.Add("/users/updateUser", StandinAccess::Session, UpdateUser);
    router.Add("/users/getQuotakey", StandinAccess::Session, GetQuotaKeys);
    router.Add("/users/getDepartments", StandinAccess::Session, GetDepartments);
}
