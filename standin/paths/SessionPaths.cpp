/*
 * Handles login, logout, password change and the session and clock checks. Login checks the mobile
 * and password against the state's user and issues both a login key and an access token. Other
 * session paths act on the user the router already resolved from the token.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinUserJson.h"
#include "standin/paths/PathFamilies.h"

namespace {

constexpr int kWrongCredentials = 10001;

StandinReply Login(const StandinRequest& request, StandinState& state)
{
    const auto user = state.UserByMobile(request.Field("mobile"));
    // A user with an empty password can never log in, even when the request's password is also
    // empty.
    if (!user || user->password.empty() || user->password != request.Field("password"))
        return StandinReply::Failure(kWrongCredentials, "账号或密码错误");
    Json::Value data(Json::objectValue);
    data["user"] = StandinUserJson(*user);
    data["user"]["loginKey"] = state.IssueLoginKey(user->mobile);
    data["accessToken"] = state.IssueToken(user->uid);
    return StandinReply::Success(data);
}

StandinReply Logout(const StandinRequest& request, StandinState& state)
{
    // Only the token presented with this request is revoked.
    state.RevokeToken(request.accessToken);
    return StandinReply::Success();
}

StandinReply ChangePassword(const StandinRequest& request, StandinState& state)
{
    // A copy is changed and then written back through UpdateUser, so the request's user stays
    // unchanged.
    StandinUser user = *request.user;
    // The mobile and the old password must both match the session's user.
    if (request.Field("mobile") != user.mobile || request.Field("password") != user.password)
        return StandinReply::Failure(kWrongCredentials, "原密码错误");
    if (request.Field("newpass").empty())
        return StandinReply::Failure(kWrongCredentials, "新密码不能为空");
    user.password = request.Field("newpass");
    state.UpdateUser(user);
    return StandinReply::Success();
}

} // namespace

void RegisterSessionPaths(StandinRouter& router)
{
    router.Add("/users/login", StandinAccess::Public, Login);
    router.Add("/users/logout", StandinAccess::Session, Logout);
    router.Add("/major/checkLogin", StandinAccess::Session,
               [](const StandinRequest&, StandinState&) { return StandinReply::Success(); });
    router.Add("/users/changepwd", StandinAccess::Session, ChangePassword);
    // Answers the state's clock in milliseconds, as a string, without needing a session.
    router.Add("/common/getTime", StandinAccess::Public, [](const StandinRequest&, StandinState& state) {
        return StandinReply::Success(Json::Value(std::to_string(state.NowMs())));
    });
}
