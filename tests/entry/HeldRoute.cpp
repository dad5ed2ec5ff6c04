#include "HeldRoute.h"

HeldRoute::HeldRoute(StandinServer& server, std::string path)
    : m_server(server), m_path(std::move(path)), m_original(server.Router().Find(m_path))
{
    std::shared_future<void> released = m_release.get_future().share();
    const StandinHandler original = m_original ? m_original->handler : StandinHandler();
    m_server.Router().Add(
        m_path, m_original ? m_original->access : StandinAccess::Session,
        [original, released, arrived = m_arrived](const StandinRequest& request, StandinState& state) {
            ++*arrived;
            released.wait();
            return original ? original(request, state) : StandinReply::Success();
        });
}

HeldRoute::~HeldRoute()
{
    Release();
    if (m_original)
        m_server.Router().Add(m_path, m_original->access, m_original->handler);
}

void HeldRoute::Release()
{
    if (m_released)
        return;
    m_released = true;
    m_release.set_value();
}
