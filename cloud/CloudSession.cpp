#include "cloud/CloudSession.h"

#include <QList>
#include <QPair>
#include <mutex>

namespace {
std::mutex g_sessionMutex;
QString g_token;
} // namespace

QString CloudAccessToken()
{
    std::lock_guard lock(g_sessionMutex);
    return g_token;
}

void SetCloudAccessToken(const QString& token)
{
    std::lock_guard lock(g_sessionMutex);
    g_token = token;
}

bool IsCloudTraceOn()
{
    return false;
}

namespace {
QList<QPair<QString, QString>> g_loginKeys;
}

QString FindLoginKey(const QString& mobile)
{
    std::lock_guard lock(g_sessionMutex);
    QString key;
    for (const auto& entry : g_loginKeys)
        if (entry.first == mobile)
            key = entry.second;
    return key;
}

void StoreLoginKey(const QString& mobile, const QString& key)
{
    std::lock_guard lock(g_sessionMutex);
    bool found = false;
    for (auto& entry : g_loginKeys)
        if (entry.first == mobile) {
            entry.second = key;
            found = true;
        }
    if (!found)
        g_loginKeys.append({mobile, key});
}
