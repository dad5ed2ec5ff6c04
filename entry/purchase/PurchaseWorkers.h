#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// The worker threads of one view: any number run side by side; finished ones are joined when
// the next starts, and JoinAll waits for the rest while serving the calls they make to the
// user-interface thread through owner (which answer at once once stopping is set).
class PurchaseWorkers {
public:
    PurchaseWorkers() = default;
    ~PurchaseWorkers();
    PurchaseWorkers(const PurchaseWorkers&) = delete;
    PurchaseWorkers& operator=(const PurchaseWorkers&) = delete;

    void Start(std::function<void()> work);
    // Workers still running.
    int Running() const { return m_nRunning.load(); }
    void JoinAll(QObject* owner);
    // Waits up to timeoutMs (negative: no limit) for the running workers, serving the calls they
    // make through owner; true when none runs. It sleeps between looks, woken by a worker's end.
    bool WaitFor(QObject* owner, int timeoutMs);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
    std::atomic<int> m_nRunning{0};
    std::mutex m_endMutex;
    std::condition_variable m_ended;
};
