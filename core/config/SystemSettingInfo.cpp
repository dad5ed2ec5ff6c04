/*
 * Holds the global settings object and a published read-only copy that other threads take through
 * a shared pointer under a mutex. The user-interface thread changes g_SystemSetting and then
 * publishes; readers keep their snapshot for as long as they need it.
 */
#include "core/config/SystemSettingInfo.h"

#include <mutex>

SystemSettingInfo g_SystemSetting;

namespace {

std::mutex& SnapshotLock()
{
    // Function-local statics are created on first use, so publishing works even during the
    // start-up of other globals.
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const SystemSettingInfo>& SnapshotSlot()
{
    // Starts as a default-constructed object, so readers never receive a null pointer.
    static std::shared_ptr<const SystemSettingInfo> slot = std::make_shared<const SystemSettingInfo>();
    return slot;
}

} // namespace

void PublishSystemSetting()
{
    // The copy is made before the lock is taken; the guard is destroyed before `next`, so the
    // replaced snapshot is released after the mutex is freed.
    auto next = std::make_shared<const SystemSettingInfo>(g_SystemSetting);
    std::lock_guard guard(SnapshotLock());
    SnapshotSlot().swap(next);
}

void PublishIfGlobal(const SystemSettingInfo& settings)
{
    if (&settings == &g_SystemSetting)
        PublishSystemSetting();
}

std::shared_ptr<const SystemSettingInfo> SystemSettingSnapshot()
{
    std::lock_guard guard(SnapshotLock());
    return SnapshotSlot();
}
