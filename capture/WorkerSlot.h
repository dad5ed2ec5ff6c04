#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One worker thread of the capture view. Running() replaces the old "thread pointer set": it is
// true from Start until the work function has returned. The thread holds the slot's owner, so a
// thread that a closing view stopped waiting for (Detach) still finds its slot and shared state.
class WorkerSlot {
public:
    WorkerSlot() = default;
    ~WorkerSlot();
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;

    // What the thread keeps alive while it runs: the object this slot belongs to.
    void KeepOwnerAlive(std::weak_ptr<void> owner) { m_owner = std::move(owner); }
    // Starts work on a new thread; false while an earlier one still runs.
    bool Start(std::function<void()> work);
    bool Running() const { return m_running.load(); }
    // Waits for the thread to end.
    void Join();
    // Waits up to timeoutMs, running idle(), which should serve the user-interface thread's
    // queued calls, between looks; true when the thread ended.
    bool JoinFor(int timeoutMs, const std::function<void()>& idle);
    // Stops waiting for a thread that did not end in time: it ends on its own later.
    void Detach();

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::weak_ptr<void> m_owner;
};
