/*
 * Serves the account paths: asking for an SMS code, checking it, setting a first password,
 * resetting a forgotten password and editing one's own profile. Checking and registering form a
 * two-step flow joined by the ConfirmedMobiles set, kept once per state through Extension. A
 * correct code adds the mobile number to the set and a register call removes it, so each
 * confirmation allows one register attempt. Codes are issued and consumed through StandinState,
 * which makes each code single-use.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"

#include <mutex>
#include <regex>
#include <set>

namespace {

constexpr int kRefused = 10002;

// Mobile numbers whose SMS code was confirmed and that may now set their password.
struct ConfirmedMobiles {
    // This mutex is separate from the state's, and the set is shared by every request thread.
    std::mutex mutex;
    std::set<std::string> mobiles;
};

bool IsMobileNumber(const std::string& mobile)
{
    // Eleven digits: a 1, then 3 to 9, then nine more digits; regex_match needs the whole text to
    // match.
    static const std::regex pattern("^1[3-9][0-9]{9}$");
    return std::regex_match(mobile, pattern);
}

StandinReply SendCode(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("mobile");
    if (!IsMobileNumber(mobile))
        return StandinReply::Failure(kRefused, "手机号格式不正确");
    Json::Value data(Json::objectValue);
    // The SMS session id goes back as flag, and ConsumeSmsCode later requires it as the sid field.
    data["flag"] = state.SendSmsCode(mobile);
    return StandinReply::Success(data);
}

StandinReply CheckCode(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("mobile");
    const auto user = state.UserByMobile(mobile);
    // The code is consumed before the user check, so it is used up even for a number that no user
    // has.
    if (!state.ConsumeSmsCode(mobile, request.Field("code"), request.Field("sid")))
        return StandinReply::Failure(kRefused, "验证码错误");
    if (!user)
        return StandinReply::Failure(kRefused, "该手机号尚未被企业添加");
    auto& confirmed = state.Extension<ConfirmedMobiles>();
    {
        std::lock_guard lock(confirmed.mutex);
        confirmed.mobiles.insert(mobile);
    }
    Json::Value data(Json::objectValue);
    data["name"] = user->name;
    data["orgName"] = user->orgName;
    // An empty email is answered as JSON null rather than as an empty string.
    data["email"] = user->email.empty() ? Json::Value() : Json::Value(user->email);
    return StandinReply::Success(data);
}

StandinReply Register(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("mobile");
    auto& confirmed = state.Extension<ConfirmedMobiles>();
    {
        std::lock_guard lock(confirmed.mutex);
        // The confirmation is removed before the other checks, so a refused attempt below needs a
        // new code check.
        if (confirmed.mobiles.erase(mobile) == 0)
            return StandinReply::Failure(kRefused, "请先验证手机号");
    }
    auto user = state.UserByMobile(mobile);
    if (!user || request.Field("password").empty())
        return StandinReply::Failure(kRefused, "注册失败");
    // Password and email are stored exactly as sent on the live user found for the number.
    user->password = request.Field("password");
    user->email = request.Field("email");
    state.UpdateUser(*user);
    return StandinReply::Success();
}

StandinReply ForgetPassword(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("mobile");
    const std::string sid = request.Field("sid");
    // The Cookie header must be exactly "sid=" plus the sid field. When it differs, the code is
    // not consumed, because || stops before ConsumeSmsCode.
    if (request.Header("cookie") != "sid=" + sid || !state.ConsumeSmsCode(mobile, request.Field("code"), sid))
        return StandinReply::Failure(kRefused, "验证码错误");
    auto user = state.UserByMobile(mobile);
    if (!user || request.Field("password").empty())
        return StandinReply::Failure(kRefused, "用户不存在");
    user->password = request.Field("password");
    state.UpdateUser(*user);
    return StandinReply::Success();
}

StandinReply UpdateOwnInfo(const StandinRequest& request, StandinState& state)
{
    // Relies on request.user being set for this session route; the uid field must name the
    // signed-in user.
    StandinUser user = *request.user;
    if (request.IntField("uid") != user.uid)
        return StandinReply::Failure(kRefused, "只能修改本人信息");
    // Only these four fields are replaced; name, mobile, role and password keep their stored
    // values.
    user.openingBank = request.Field("openingBank");
    user.accountNo = request.Field("accountNo");
    user.payee = request.Field("payee");
    user.email = request.Field("email");
    state.UpdateUser(user);
    return StandinReply::Success();
}

} // namespace

void RegisterAccountPaths(StandinRouter& router)
{
    router.Add("/users/getMobileCode", StandinAccess::Public, SendCode);
    router.Add("/users/checkCode", StandinAccess::Public, CheckCode);
    router.Add("/users/register", StandinAccess::Public, Register);
    router.Add("/users/forgetpass", StandinAccess::Public, ForgetPassword);
    router.Add("/users/updateOneInfo", StandinAccess::Session, UpdateOwnInfo);
}
