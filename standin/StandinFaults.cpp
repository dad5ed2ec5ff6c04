#include "standin/StandinFaults.h"

void StandinFaults::Set(const std::string& path, const StandinFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults[path] = fault;
}

void StandinFaults::Clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<StandinFault> StandinFaults::For(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_faults.find(path); it != m_faults.end())
        return it->second;
    if (const auto it = m_faults.find(""); it != m_faults.end())
        return it->second;
    return std::nullopt;
}

bool StandinFaults::Delay(int delayMs)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return m_interrupted; });
}

void StandinFaults::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_all();
}
