#pragma once

#include "core/config/LoginKeyInfo.h"

#include <QList>
#include <QString>

// The remembered sign-in. The password and the keys live in the secret store; the settings file
// keeps their attributes empty.
struct LoginSettingInfo {
    QString UserName; // mobile number to prefill; empty when not remembered
    QString PassWord; // password to prefill; empty when not remembered
    int SaveUserName = 0;
    int SavePassWord = 0;
    int LoginState = 0;
    QList<LoginKeyInfo> g_vecLoginKeys;

    bool operator==(const LoginSettingInfo&) const = default;
};
