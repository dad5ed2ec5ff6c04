/*
 * Keeps per-path fault settings and a hold-and-release handshake, guarded by one mutex and woken
 * through one shared condition variable. Request threads call WaitWhileHeld, then For and Delay,
 * while tests call Hold, AwaitHeld and Release. Interrupt sets a flag that nothing resets, so
 * afterwards every wait ends at once.
 */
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
    // An exact path wins; otherwise an entry under the empty path serves as the default.
    if (const auto it = m_faults.find(path); it != m_faults.end())
        return it->second;
    if (const auto it = m_faults.find(""); it != m_faults.end())
        return it->second;
    return std::nullopt;
}

bool StandinFaults::Delay(int delayMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate is true only when interrupted, so a false from wait_for means the full delay
    // ran out.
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

void StandinFaults::Hold(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_held.emplace(path, 0);
}

bool StandinFaults::Release(const std::string& path, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const bool waiting = m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto it = m_held.find(path);
        return m_interrupted || it == m_held.end() || it->second > 0;
    });
    const auto it = m_held.find(path);
    const bool held = waiting && it != m_held.end() && it->second > 0;
    // Removing the entry is what lets WaitWhileHeld return.
    if (it != m_held.end())
        m_held.erase(it);
    lock.unlock();
    m_wake.notify_all();
    return held;
}

bool StandinFaults::AwaitHeld(const std::string& path, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto it = m_held.find(path);
        return !m_interrupted && it != m_held.end() && it->second > 0;
    });
}

bool StandinFaults::WaitWhileHeld(const std::string& path)
{
    std::unique_lock lock(m_mutex);
    auto it = m_held.find(path);
    if (it == m_held.end())
        return true;
    // AwaitHeld and Release watch for this count to rise above zero.
    ++it->second;
    m_wake.notify_all();
    m_wake.wait(lock, [&] { return m_interrupted || m_held.find(path) == m_held.end(); });
    return !m_interrupted;
}
