#pragma once

#include "cloud/UserInfo.h"

#include <QString>
#include <QtGlobal>

// The requests that open, probe and close the session, the password change and the server time.
class CSessionRequests {
public:
    // "/users/login" with mobile, password and the remembered login key of the mobile. Succeeds
    // (0) only with code 0, "成功", an access token and a uid: then fills user, stores the token
    // and the new login key. Otherwise nothing global changes and the server's code is returned
    // (-1 for a code-0 answer that lacks any of them). msg is handed back once parsed.
    static int LoginUser(const QString& mobile, const QString& password, UserInfo& user, QString& msg);
    // "/users/logout" with the uid; logs its start and end.
    static int LogoutUser(int uid);
    // "/major/checkLogin" through the session-probe sender; raises the forced-logout notice.
    static int CheckLogin();
    // "/users/changepwd" with mobile, password and newpass.
    static int ChangePwd(const QString& mobile, const QString& password, const QString& newPassword);
    // "/common/getTime" with an empty body: on success the time text ("data") and the clock
    // mark halfway through the request.
    static int GetServerTime(QString& timeText, qint64& clockMark);
};
