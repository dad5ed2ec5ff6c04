#pragma once

#include "cloud/AddUserResult.h"
#include "cloud/UserInfo.h"
#include "core/records/DepartmentInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The users of an organisation and its departments.
class CUserRequests {
public:
    // Adds users in one request, under the organisation of the first. An empty list sends nothing
    // and returns -1 with a message.
    static int AddUser(QList<UserInfo> users, AddUserResult& result, QString& message);
    static int DeleteUser(int uid);
    static int GetUserInfo(int uid, UserInfo& user);
    // Appends a page of users; -1 without a request for an empty orgId or a page or length below 1.
    static int GetUsers(const QString& orgId, const QString& userRole, const QString& name, int page,
                        int length, QList<UserInfo>& users);
    // Writes the user and reads back uid, depId, orgId, createTime, name, mobile, userRole, email.
    static int UpdateUser(UserInfo user, UserInfo& stored, QString& message);
    // Empties names, then fills it with the organisation's quota names.
    static int GetQuotakey(int orgId, QStringList& names, QString& message);
    // The departments of an organisation; empty on any failure.
    static QList<DepartmentInfo> GetDepartments(int orgId);

    // The quota object text of a user: {"name":"value",...} in list order, every text escaped.
    static QString QuotaJson(const UserInfo& user);
};
