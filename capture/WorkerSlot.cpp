/*
 * Runs one worker thread at a time. Start sets the running flag, the thread clears it once work
 * returns, and JoinFor polls that flag before it joins.
 */
#include "capture/WorkerSlot.h"

#include <chrono>

WorkerSlot::~WorkerSlot()
{
    // The last owner may be the thread itself, when its slot was detached.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    Join();
}

bool WorkerSlot::Start(std::function<void()> work)
{
    if (m_running.load())
        return false;
    // Reaps a thread that finished but was never joined, since assigning over a joinable
    // std::thread would terminate the program.
    Join();
    m_running = true;
    m_thread = std::thread([this, owner = m_owner.lock(), work = std::move(work)] {
        work();
        m_running = false;
    });
    return true;
}

void WorkerSlot::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool WorkerSlot::JoinFor(int timeoutMs, const std::function<void()>& idle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_running.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (idle)
            idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Join();
    return true;
}

void WorkerSlot::Detach()
{
    if (m_thread.joinable())
        m_thread.detach();
}
