/*
 * Sends the sign-in and personal-details forms to the cloud and copies fields out of the answers.
 * Each public method builds a CloudForm body, posts it through PostCloudForm and returns that
 * call's code. The answer is read only when it parsed as JSON. UpdateOneInfo and SendOneInfo share
 * one private poster, but only UpdateOneInfo writes into g_CurUser; SendOneInfo leaves that to a
 * later CopyOneInfo call made by its caller.
 */
#include "cloud/requests/AccountRequests.h"

#include "cloud/UserInfo.h"
#include "cloud/requests/CloudForm.h"
#include "core/JsonAccess.h"

int CAccountRequests::GetMobileCode(const QString& mobile, const QString& tmpl, QString& msg, QString& flag)
{
    ApiAnswer answer;
    const int code = PostCloudForm(QStringLiteral("/users/getMobileCode"),
                                   CloudForm().Add("mobile", mobile).Add("tmpl", tmpl).Body(), answer);
    // A non-JSON answer leaves msg and flag as the caller passed them, and the post's code is
    // returned as is.
    if (!answer.isJson)
        return code;
    // msg is set for every JSON answer, success or not; flag changes only on success.
    msg = answer.Msg();
    if (answer.IsSuccess())
        flag = JsonGetCString(answer.Data(), "flag");
    return code;
}

int CAccountRequests::CheckCode(const QString& mobile, const QString& code, const QString& sid, QString& name,
                                QString& email, QString& orgName, QString& msg)
{
    ApiAnswer answer;
    const int result =
        PostCloudForm(QStringLiteral("/users/checkCode"),
                      CloudForm().Add("mobile", mobile).Add("code", code).Add("sid", sid).Body(), answer);
    if (!answer.isJson)
        return result;
    if (answer.IsSuccess()) {
        name = JsonGetCString(answer.Data(), "name");
        orgName = JsonGetCString(answer.Data(), "orgName");
        // A missing or null email leaves the caller's email as it was, so a known address is not
        // blanked by an answer without one.
        if (!JsonGetValue(answer.Data(), "email").isNull())
            email = JsonGetCString(answer.Data(), "email");
    } else {
        msg = answer.Msg();
    }
    return result;
}

int CAccountRequests::RegisterUser(const QString& mobile, const QString& password, const QString& email,
                                   QString& msg)
{
    ApiAnswer answer;
    const int code = PostCloudForm(
        QStringLiteral("/users/register"),
        CloudForm().Add("mobile", mobile).Add("password", password).Add("email", email).Body(), answer);
    // msg stays untouched on success and on a non-JSON answer.
    if (!!answer.isJson && !answer.IsSuccess())
        msg = answer.Msg();
    return code;
}

int CAccountRequests::ForgetPass(const QString& code, const QString& mobile, const QString& password,
                                 const QString& sid)
{
    ApiAnswer answer;
    // The answer is never read here, so the caller gets only the post's code and no server
    // message.
    return PostCloudForm(
        QStringLiteral("/users/forgetpass"),
        CloudForm().Add("code", code).Add("mobile", mobile).Add("password", password).Add("sid", sid).Body(),
        answer, sid.toStdString());
}

namespace {

// Shared by UpdateOneInfo and SendOneInfo so both send the same five fields in the same order.
int PostOneInfo(const QString& uid, const CAccountRequests::OneInfo& info, ApiAnswer& answer)
{
    return PostCloudForm(QStringLiteral("/users/updateOneInfo"),
                         CloudForm()
                             .Add("uid", uid)
                             .Add("openingBank", info.openingBank)
                             .Add("accountNo", info.accountNo)
                             .Add("payee", info.payee)
                             .Add("email", info.email)
                             .Body(),
                         answer);
}

} // namespace

int CAccountRequests::UpdateOneInfo(const QString& uid, const QString& openingBank, const QString& accountNo,
                                    const QString& payee, const QString& email, QString& msg)
{
    const OneInfo info{openingBank, accountNo, payee, email};
    ApiAnswer answer;
    const int code = PostOneInfo(uid, info, answer);
    if (!answer.isJson)
        return code;
    // g_CurUser changes only after a JSON success, so a refused update keeps the old details on
    // screen.
    if (answer.IsSuccess())
        CopyOneInfo(info, g_CurUser);
    else
        msg = answer.Msg();
    return code;
}

int CAccountRequests::SendOneInfo(const QString& uid, const OneInfo& info, QString& msg)
{
    ApiAnswer answer;
    const int code = PostOneInfo(uid, info, answer);
    if (answer.isJson && !answer.IsSuccess())
        msg = answer.Msg();
    return code;
}

// Copies only the four detail fields; every other member of the user keeps its value.
void CAccountRequests::CopyOneInfo(const OneInfo& info, UserInfo& user)
{
    user.email = info.email;
    user.payee = info.payee;
    user.accountNo = info.accountNo;
    user.openingBank = info.openingBank;
}
