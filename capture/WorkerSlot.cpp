#include "capture/WorkerSlot.h"

#include <chrono>

WorkerSlot::~WorkerSlot()
{
    Join();
}

bool WorkerSlot::Start(std::function<void()> work)
{
    if (m_running.load())
        return false;
    Join();
    m_running = true;
    m_thread = std::thread([this, work = std::move(work)] {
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
