#include "capture/BusyStoreWrite.h"

#include "cloud/CurlTransfer.h"
#include "store/DatabaseManage_sqlite.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace {

constexpr int kBoundMs = 30000;
constexpr qint64 kTryMs = 250;

std::atomic<int> g_boundMs{kBoundMs};
std::mutex g_hookLock;
std::function<void()> g_busyHook;
std::function<void()> g_writeHook;

// Extended codes (SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED_SHAREDCACHE, ...) are busy too.
bool BusyCode(int rc)
{
    const int primary = rc & 0xff;
    return rc > 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

void RunHook(const std::function<void()>& slot)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = slot;
    }
    if (hook)
        hook();
}

struct Try {
    int rc = 0;
    bool busy = false;
};

// One try that waits up to waitMs for another connection's write to end. Some writes report a
// failed step by a code of their own: the connection's code tells whether it was busy.
Try TryOnce(DatabaseManage_sqlite& store, const std::function<int()>& write, int waitMs)
{
    if (const int rc = store.ConnDataBase())
        return {rc, false};
    sqlite3_busy_timeout(store.Handle(), waitMs);
    Try result;
    result.rc = write();
    result.busy = BusyCode(result.rc) || (result.rc != 0 && BusyCode(sqlite3_errcode(store.Handle())));
    sqlite3_busy_timeout(store.Handle(), DatabaseManage_sqlite::kBusyTimeoutMs);
    return result;
}

} // namespace

int BusyStoreWrite::Run(DatabaseManage_sqlite& store, const std::function<int()>& write,
                        const std::function<void()>& firstBusy)
{
    RunHook(g_writeHook);
    const QDeadlineTimer bound(g_boundMs.load());
    for (bool first = true;; first = false) {
        const Try attempt =
            TryOnce(store, write, static_cast<int>(std::clamp<qint64>(bound.remainingTime(), 1, kTryMs)));
        if (!attempt.busy)
            return attempt.rc;
        RunHook(g_busyHook);
        if (first && firstBusy)
            firstBusy();
        if (bound.hasExpired() || CurlTransfer::CloseWaitOver())
            return attempt.rc;
    }
}

int BusyStoreWrite::Once(DatabaseManage_sqlite& store, const std::function<int()>& write)
{
    return TryOnce(store, write, static_cast<int>(kTryMs)).rc;
}

bool BusyStoreWrite::IsBusy(int rc)
{
    return BusyCode(rc);
}

void BusyStoreWrite::SetBoundForTest(int ms)
{
    g_boundMs = ms > 0 ? ms : kBoundMs;
}

void BusyStoreWrite::SetBusyHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_busyHook = std::move(hook);
}

void BusyStoreWrite::SetWriteHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_writeHook = std::move(hook);
}

void BusyStoreWrite::ResetForTest()
{
    SetBoundForTest(0);
    SetBusyHookForTest({});
    SetWriteHookForTest({});
}
