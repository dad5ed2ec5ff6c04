/*
 * Retries a store write while it fails busy or locked, in short tries within a total bound (30 s
 * unless a test sets another). An optional test hook runs between tries, and the retries stop
 * early once CurlTransfer::CloseWaitOver reports true.
 */
#include "capture/BusyStoreRetry.h"

#include "cloud/CurlTransfer.h"
#include "store/DatabaseManage_sqlite.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace {

constexpr int kBoundMs = 30000;
// One try waits at most this long: the program's other writers get their turn between tries.
constexpr qint64 kTryMs = 250;

std::atomic<int> g_boundMs{kBoundMs};
std::mutex g_hookLock;
std::function<void()> g_busyHook;

void RunBusyHook()
{
    // The hook is copied under the lock and called outside it, so a hook that calls
    // SetBusyHookForTest does not deadlock on the non-recursive mutex.
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_busyHook;
    }
    if (hook)
        hook();
}

// One try that waits up to waitMs for another connection's write to end.
int TryWrite(DatabaseManage_sqlite& store, const std::function<int()>& write, int waitMs)
{
    if (const int rc = store.ConnDataBase())
        return rc;
    sqlite3_busy_timeout(store.Handle(), waitMs);
    const int rc = write();
    // Restoring the default keeps the short per-try wait from lingering on this connection.
    sqlite3_busy_timeout(store.Handle(), DatabaseManage_sqlite::kBusyTimeoutMs);
    return rc;
}

} // namespace

bool BusyStoreRetry::IsBusy(int rc)
{
    // Extended result codes keep the primary code in the low byte, so variants such as
    // SQLITE_BUSY_SNAPSHOT also count as busy.
    const int primary = rc & 0xff;
    return rc > 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

int BusyStoreRetry::Run(DatabaseManage_sqlite& store, const std::function<int()>& write)
{
    const QDeadlineTimer bound(g_boundMs.load());
    for (;;) {
        // With 100 ms left a try waits 100 ms, and with 5 s left it waits 250 ms. An expired bound
        // still gets a 1 ms try.
        const int rc =
            TryWrite(store, write, static_cast<int>(std::clamp<qint64>(bound.remainingTime(), 1, kTryMs)));
        if (!IsBusy(rc))
            return rc;
        RunBusyHook();
        if (bound.hasExpired() || CurlTransfer::CloseWaitOver())
            return rc;
    }
}

void BusyStoreRetry::SetBoundForTest(int ms)
{
    g_boundMs = ms > 0 ? ms : kBoundMs;
}

void BusyStoreRetry::SetBusyHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_busyHook = std::move(hook);
}

void BusyStoreRetry::ResetForTest()
{
    SetBoundForTest(0);
    SetBusyHookForTest({});
}
