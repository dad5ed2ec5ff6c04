#include "capture/BusyStoreWrite.h"

#include "cloud/CurlTransfer.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreBusy.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

constexpr int kBoundMs = 30000;
// A try holds the program's store write lock: it waits for another connection only this long, so a
// writer on the window's thread never waits long for the lock.
constexpr int kTryWaitMs = 5;
// The pause between tries, holding no lock, and how often the close is looked at during it.
constexpr qint64 kPauseMs = 250;
constexpr qint64 kPauseSliceMs = 10;

std::atomic<int> g_boundMs{kBoundMs};
std::mutex g_hookLock;
std::function<void()> g_busyHook;
std::function<void()> g_writeHook;
std::function<int()> g_openHook;

// A copy of a test hook, taken under its lock: a test may replace it while a writer runs.
template <class Hook> Hook HookOf(const Hook& slot)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    return slot;
}

void RunHook(const std::function<void()>& slot)
{
    if (const std::function<void()> hook = HookOf(slot))
        hook();
}

// The store's connection, opened when it is not yet.
int Open(DatabaseManage_sqlite& store)
{
    if (store.Handle())
        return 0;
    const std::function<int()> hook = HookOf(g_openHook);
    if (const int rc = hook ? hook() : 0)
        return rc;
    return store.ConnDataBase();
}

struct Try {
    int rc = 0;
    bool busy = false;
};

// One try that barely waits for another connection's write to end.
Try TryOnce(DatabaseManage_sqlite& store, const std::function<int()>& write)
{
    if (const int rc = Open(store))
        return {rc, false};
    sqlite3_busy_timeout(store.Handle(), kTryWaitMs);
    Try result;
    result.rc = write();
    result.busy = StoreWasBusy(store, result.rc);
    sqlite3_busy_timeout(store.Handle(), DatabaseManage_sqlite::kBusyTimeoutMs);
    return result;
}

// Between two tries, outside the store write lock: the program's other writers go meanwhile. Ends
// early at the bound or once the close no longer waits.
void PauseBeforeNextTry(const QDeadlineTimer& bound)
{
    const QDeadlineTimer pause(std::min(kPauseMs, bound.remainingTime()));
    while (!pause.hasExpired() && !CurlTransfer::CloseWaitOver())
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(kPauseSliceMs, pause.remainingTime())));
}

} // namespace

int BusyStoreWrite::Run(DatabaseManage_sqlite& store, const std::function<int()>& write,
                        const std::function<void()>& firstBusy)
{
    RunHook(g_writeHook);
    const QDeadlineTimer bound(g_boundMs.load());
    for (bool first = true;; first = false) {
        const Try attempt = TryOnce(store, write);
        if (!attempt.busy)
            return attempt.rc;
        RunHook(g_busyHook);
        if (first && firstBusy)
            firstBusy();
        // A step that reports its failure by a code of its own still reads as busy to the caller.
        if (bound.hasExpired() || CurlTransfer::CloseWaitOver())
            return StoreBusyCode(attempt.rc) ? attempt.rc : SQLITE_BUSY;
        PauseBeforeNextTry(bound);
    }
}

int BusyStoreWrite::Once(DatabaseManage_sqlite& store, const std::function<int()>& write)
{
    return TryOnce(store, write).rc;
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

void BusyStoreWrite::SetOpenHookForTest(std::function<int()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_openHook = std::move(hook);
}

void BusyStoreWrite::ResetForTest()
{
    SetBoundForTest(0);
    SetBusyHookForTest({});
    SetWriteHookForTest({});
    SetOpenHookForTest({});
}
