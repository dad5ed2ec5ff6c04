#pragma once

#include <atomic>
#include <functional>
#include <thread>

// One worker thread of the capture view. Running() replaces the old "thread pointer set": it is
// true from Start until the work function has returned. The thread is joined, never detached.
class WorkerSlot {
public:
    WorkerSlot() = default;
    ~WorkerSlot();
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;

    // Starts work on a new thread; false while an earlier one still runs.
    bool Start(std::function<void()> work);
    bool Running() const { return m_running.load(); }
    // Waits for the thread to end.
    void Join();
    // Waits up to timeoutMs, running idle(), which should serve the user-interface thread's
    // queued calls, between looks; true when the thread ended.
    bool JoinFor(int timeoutMs, const std::function<void()>& idle);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
