/*
 * Opens, probes and closes the cloud session and fetches the server time. LoginUser sends the
 * login key remembered for the mobile. Only after a fully successful answer does it fill the user,
 * store the new login key and set the access token. LogoutUser clears the delete grant before
 * telling the server. The other requests return the answer's code, or CloudResultCode::NotJson
 * when the answer cannot be parsed.
 */
#include "cloud/requests/SessionRequests.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudResultCode.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/DeleteGrant.h"
#include "cloud/requests/CloudForm.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/ServerClock.h"

namespace {

void ReadSignedInUser(const Json::Value& json, UserInfo& user)
{
    user.uid = JsonGetInt(json, "uid");
    user.name = JsonGetCString(json, "name");
    user.mobile = JsonGetCString(json, "mobile");
    user.orgId = JsonGetInt(json, "orgId");
    user.depId = JsonGetInt(json, "depId");
    user.userRole = JsonGetCString(json, "userRole");
    user.createTime = JsonGetCString(json, "createTime");
    // Optional members replace a field only when present and not null, so the caller's values
    // survive their absence.
    const auto optional = [&json](const char* key, QString& field) {
        if (!JsonGetValue(json, key).isNull())
            field = JsonGetCString(json, key);
    };
    optional("email", user.email);
    optional("payee", user.payee);
    optional("accountNo", user.accountNo);
    optional("openingBank", user.openingBank);
}

} // namespace

int CSessionRequests::LoginUser(const QString& mobile, const QString& password, UserInfo& user, QString& msg)
{
    const QString body =
        CloudForm().Add("mobile", mobile).Add("password", password).Add("key", FindLoginKey(mobile)).Body();
    const std::string text =
        CHttpsCommonBase::GetYantoroAPIData(CloudUrl(QStringLiteral("/users/login")), body);
    // A cheap first test: an answer starting with anything but '{' or '[', such as an HTML page
    // starting with '<', is rejected without parsing.
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return CloudResultCode::NotJson;
    ApiAnswer answer;
    if (!ParseApiAnswer(text, answer))
        return CloudResultCode::NotJson;
    // msg is set before the code check, so a refused login still hands back the server's message.
    msg = answer.Msg();
    if (answer.code != CloudResultCode::Success)
        return answer.code;
    const Json::Value userJson = JsonGetValue(answer.Data(), "user");
    const QString token = JsonGetCString(answer.Data(), "accessToken");
    if (!answer.IsSuccess() || token.isEmpty() || JsonGetInt(userJson, "uid") == 0)
        return CloudResultCode::NotJson;
    // The user, the login key and the token are touched only after every check passed, so a failed
    // login changes none of them.
    ReadSignedInUser(userJson, user);
    StoreLoginKey(user.mobile, JsonGetCString(userJson, "loginKey"));
    SetCloudAccessToken(token);
    return CloudResultCode::Success;
}

int CSessionRequests::LogoutUser(int uid)
{
    WriteLog(GetLogFilePath(), QStringLiteral(" Enter LogoutUser\r\n"));
    // The grant is cleared before the request, so it is dropped even when the logout request
    // fails.
    CDeleteGrant::Instance().Clear();
    ApiAnswer answer;
    const int code =
        PostCloudForm(QStringLiteral("/users/logout"), CloudForm().Add("uid", uid).Body(), answer);
    WriteLog(GetLogFilePath(), QStringLiteral(" Leave LogoutUser\r\n"));
    return code;
}

int CSessionRequests::CheckLogin()
{
    ApiAnswer answer;
    const std::string text = CHttpsCommonBase::GetYantoroAPIData_Pro(
        CloudUrl(QStringLiteral("/major/checkLogin")), CloudForm::Tail());
    return ParseApiAnswer(text, answer) ? answer.code : CloudResultCode::NotJson;
}

int CSessionRequests::ChangePwd(const QString& mobile, const QString& password, const QString& newPassword)
{
    ApiAnswer answer;
    return PostCloudForm(
        QStringLiteral("/users/changepwd"),
        CloudForm().Add("mobile", mobile).Add("password", password).Add("newpass", newPassword).Body(),
        answer);
}

int CSessionRequests::GetServerTime(QString& timeText, qint64& clockMark)
{
    const qint64 before = ServerClockCounterMs();
    ApiAnswer answer;
    const int code = PostCloudForm(QStringLiteral("/common/getTime"), QString(), answer);
    const qint64 after = ServerClockCounterMs();
    if (answer.IsSuccess()) {
        timeText = JsonIntegralOrText(answer.Data());
        // This takes the midpoint of the round trip: a request sent at counter 1000 ms and
        // answered at 1200 ms gives a mark of 1100. On failure, neither output is touched.
        clockMark = before + (after - before) / 2;
    }
    return code;
}
