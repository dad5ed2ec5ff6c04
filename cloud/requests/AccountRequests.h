#pragma once

#include <QString>

struct UserInfo;

// Requests around sign-in: SMS codes, registration, password reset, personal details.
class CAccountRequests {
public:
    // "/users/getMobileCode": msg is handed back once parsed; flag (the SMS session id) on success.
    static int GetMobileCode(const QString& mobile, const QString& tmpl, QString& msg, QString& flag);
    // "/users/checkCode": on success name, orgName and (when present and not null) email; else msg.
    static int CheckCode(const QString& mobile, const QString& code, const QString& sid, QString& name,
                         QString& email, QString& orgName, QString& msg);
    // "/users/register": msg on failure.
    static int RegisterUser(const QString& mobile, const QString& password, const QString& email,
                            QString& msg);
    // "/users/forgetpass": the SMS code is sent as typed; sid goes as a form field and as the
    // cookie of this one request.
    static int ForgetPass(const QString& code, const QString& mobile, const QString& password,
                          const QString& sid);
    // "/users/updateOneInfo": on success writes the four fields into g_CurUser; msg on failure.
    static int UpdateOneInfo(const QString& uid, const QString& openingBank, const QString& accountNo,
                             const QString& payee, const QString& email, QString& msg);

    // The details "/users/updateOneInfo" changes.
    struct OneInfo {
        QString openingBank;
        QString accountNo;
        QString payee;
        QString email;
    };
    // The same request without touching g_CurUser, for callers off the UI thread: they copy the
    // details into the user (CopyOneInfo) on the UI thread once it answered 0.
    static int SendOneInfo(const QString& uid, const OneInfo& info, QString& msg);
    static void CopyOneInfo(const OneInfo& info, UserInfo& user);
};
