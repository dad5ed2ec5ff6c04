/*
 * Turns a session-ending result code in any cloud answer into one process-wide notice. The text is
 * stored under a mutex, and then a flag is raised with release order for readers.
 */
#include "cloud/ForcedLogout.h"

#include "cloud/CloudResultCode.h"
#include "core/JsonAccess.h"

#include <mutex>

std::atomic<bool> g_bForcedLogout{false};
QString g_strForcedLogoutMsg;

namespace {
std::mutex g_noticeMutex;
}

QString ForcedLogoutText(int code)
{
    switch (code) {
    case CloudResultCode::SignedInElsewhere:
        return QStringLiteral("账号已在其他地方登陆");
    case CloudResultCode::SignInExpired:
        return QStringLiteral("账号已登录过期，请重新登录");
    case CloudResultCode::RightsChanged:
        return QStringLiteral("用户权限已变更");
    default:
        return {};
    }
}

bool RaiseForcedLogout(int code)
{
    const QString text = ForcedLogoutText(code);
    // The acquire load skips the lock once a notice is up; the check is repeated under the lock so
    // that two racing callers cannot both write the text.
    if (text.isEmpty() || g_bForcedLogout.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(g_noticeMutex);
    if (g_bForcedLogout.load(std::memory_order_relaxed))
        return false;
    g_strForcedLogoutMsg = text;
    g_bForcedLogout.store(true, std::memory_order_release);
    return true;
}

void ResetForcedLogoutForTest()
{
    std::lock_guard lock(g_noticeMutex);
    g_bForcedLogout.store(false);
    g_strForcedLogoutMsg.clear();
}

void CheckForcedLogout(const std::string& utf8Answer)
{
    Json::Value root;
    // Answers that fail to parse or lack "code" are ignored.
    if (JsonParseString(utf8Answer, root) && JsonHasMember(root, "code"))
        RaiseForcedLogout(JsonGetInt(root, "code"));
}
