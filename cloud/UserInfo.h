#pragma once

#include <QList>
#include <QString>

// One member of a user's "quota" object.
struct UserQuotaItem {
    QString key;
    QString value;
};

// A user of the cloud service.
struct UserInfo {
    int uid = 0;
    QString name;
    QString mobile;
    QString email;
    int depId = 0;
    QString department;
    int orgId = 0;
    QString orgName;
    QString userRole;
    QString createTime;
    QList<UserQuotaItem> quota;
    QString payee;
    QString accountNo;
    QString openingBank;
};

// The signed-in user; empty until sign-in succeeds. Written on the user-interface thread only.
extern UserInfo g_CurUser;
