/*
 * Holds routes by exact path under a mutex. Add replaces any earlier route for the same path, and
 * Find hands back a copy.
 */
#include "standin/StandinRouter.h"

void StandinRouter::Add(const std::string& path, StandinAccess access, StandinHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = StandinRoute{access, std::move(handler)};
}

std::optional<StandinRoute> StandinRouter::Find(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_routes.find(path);
    if (it == m_routes.end())
        return std::nullopt;
    return it->second;
}
