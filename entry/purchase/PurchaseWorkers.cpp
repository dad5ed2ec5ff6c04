#include "entry/purchase/PurchaseWorkers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

PurchaseWorkers::~PurchaseWorkers()
{
    JoinAll(nullptr);
}

void PurchaseWorkers::ReapFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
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
    ++m_nRunning;
    m_workers.push_back({std::thread([this, work = std::move(work), done] {
                             work();
                             --m_nRunning;
                             done->store(true);
                         }),
                         done});
}

bool PurchaseWorkers::WaitFor(QObject* owner, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_nRunning.load() > 0) {
        if (deadline.hasExpired())
            return false;
        if (owner)
            QCoreApplication::sendPostedEvents(owner, QEvent::MetaCall);
        std::this_thread::yield();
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
