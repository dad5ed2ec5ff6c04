/*
 * Runs each work function on its own std::thread, tracked by a shared done flag and counted in
 * m_nRunning. Start joins finished threads under m_mutex before adding one. A worker lowers the
 * count under m_endMutex, notifies m_ended, then sets done. WaitFor sleeps on m_ended in short
 * steps until the count is zero, serving meta-calls posted to owner between steps; JoinAll waits
 * without limit, then joins the rest.
 */
#include "entry/purchase/PurchaseWorkers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <algorithm>
#include <chrono>

namespace {
// How long a wait sleeps between serving the calls the workers post.
constexpr qint64 kLookMs = 5;
} // namespace

PurchaseWorkers::~PurchaseWorkers()
{
    JoinAll(nullptr);
}

void PurchaseWorkers::ReapFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // Done is set after the worker's last use of members, so this join returns promptly.
        if (!it->done->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_workers.erase(it);
    }
}

void PurchaseWorkers::Start(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted before the thread exists, so a WaitFor right after Start already sees it.
    ++m_nRunning;
    m_workers.push_back({std::thread([this, work = std::move(work), done] {
                             work();
                             {
                                 // Lowered under m_endMutex so a waiter cannot miss the notify
                                 // between its check and its sleep.
                                 std::lock_guard ending(m_endMutex);
                                 --m_nRunning;
                             }
                             m_ended.notify_all();
                             done->store(true);
                         }),
                         done});
}

bool PurchaseWorkers::WaitFor(QObject* owner, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    std::unique_lock lock(m_endMutex);
    while (m_nRunning.load() > 0) {
        if (deadline.hasExpired())
            return false;
        if (owner) {
            lock.unlock(); // a call served here may start a worker
            QCoreApplication::sendPostedEvents(owner, QEvent::MetaCall);
            lock.lock();
        }
        // A call posted meanwhile waits at most one look.
        const qint64 left = deadline.remainingTime();
        // With no limit remainingTime is negative and each sleep is kLookMs; with 3 ms left it
        // sleeps 3.
        m_ended.wait_for(lock, std::chrono::milliseconds(left < 0 ? kLookMs : std::min(left, kLookMs)),
                         [this] { return m_nRunning.load() == 0; });
    }
    return true;
}

void PurchaseWorkers::JoinAll(QObject* owner)
{
    WaitFor(owner, -1);
    std::lock_guard lock(m_mutex);
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
}
