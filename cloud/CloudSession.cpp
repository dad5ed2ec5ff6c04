/*
 * Wraps the session values of the settings object. Getters read the published snapshot, while
 * setters change g_SystemSetting directly and then call PublishSystemSetting so that readers see
 * the change.
 */
#include "cloud/CloudSession.h"

#include "core/config/SystemSettingInfo.h"

QString CloudAccessToken()
{
    return SystemSettingSnapshot()->g_strAccessToken;
}

void SetCloudAccessToken(const QString& token)
{
    g_SystemSetting.g_strAccessToken = token;
    PublishSystemSetting();
}

bool IsCloudTraceOn()
{
    return SystemSettingSnapshot()->IsWriteLog != 0;
}

QString FindLoginKey(const QString& mobile)
{
    QString key;
    // The loop has no break, so when one number has several entries, the key of the last match is
    // the one returned.
    for (const LoginKeyInfo& entry : g_SystemSetting.loginSetting.g_vecLoginKeys)
        if (entry.Mobile == mobile)
            key = entry.Key;
    return key;
}

void StoreLoginKey(const QString& mobile, const QString& key)
{
    bool found = false;
    for (LoginKeyInfo& entry : g_SystemSetting.loginSetting.g_vecLoginKeys)
        if (entry.Mobile == mobile) {
            entry.Key = key;
            found = true;
        }
    if (!found)
        g_SystemSetting.loginSetting.g_vecLoginKeys.append({mobile, key});
    PublishSystemSetting();
}
