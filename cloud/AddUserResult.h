#pragma once

#include "cloud/UserInfo.h"

#include <QList>
#include <QString>

// The outcome of adding users: how many the server added and refused, and for each refused user
// its reason (errorInfo[i]) and its name, mobile, department and organisation (errorUser[i]).
struct AddUserResult {
    int successSize = 0;
    int errorSize = 0;
    QList<QString> errorInfo;
    QList<UserInfo> errorUser;
};
