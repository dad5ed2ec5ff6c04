/*
 * Keeps a copy of every request in arrival order under a mutex. Queries scan that list: Last
 * searches from the newest end, and Count walks all of it.
 */
#include "standin/StandinRecorder.h"

#include <algorithm>

void StandinRecorder::Record(const StandinRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

std::vector<StandinRequest> StandinRecorder::All() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller reads it without holding the lock.
    return m_requests;
}

std::optional<StandinRequest> StandinRecorder::Last(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    // Reverse iteration makes the newest match win.
    const auto it = std::find_if(m_requests.rbegin(), m_requests.rend(),
                                 [&path](const StandinRequest& r) { return r.path == path; });
    if (it == m_requests.rend())
        return std::nullopt;
    return *it;
}

size_t StandinRecorder::Count(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                             [&path](const StandinRequest& r) { return r.path == path; }));
}

void StandinRecorder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}
