#include "HeldRoute.h"

#include <QTimer>

HeldRoute::HeldRoute(StandinServer& server, std::string path)
    : m_server(server), m_path(std::move(path)), m_original(server.Router().Find(m_path))
{
    std::shared_future<void> released = m_release.get_future().share();
    const StandinHandler original = m_original ? m_original->handler : StandinHandler();
    // The wrapper captures copies and the shared counter, so it stays callable if it outlives this
    // object in the router.
    m_server.Router().Add(
        m_path, m_original ? m_original->access : StandinAccess::Session,
        [original, released, arrived = m_arrived](const StandinRequest& request, StandinState& state) {
            ++*arrived;
            // Bounded, so that a wait left on the window's thread (which then never releases)
            // fails the test instead of hanging it.
            released.wait_for(std::chrono::seconds(20));
            return original ? original(request, state) : StandinReply::Success();
        });
}

HeldRoute::~HeldRoute()
{
    Release();
    if (m_original)
        m_server.Router().Add(m_path, m_original->access, m_original->handler);
}

void HeldRoute::WhenArrived(QObject* context, std::function<void()> step) const
{
    if (Arrived() > 0)
        return step();
    QTimer::singleShot(0, context, [this, context, step = std::move(step)]() mutable {
        WhenArrived(context, std::move(step));
    });
}

void HeldRoute::Release()
{
    // A promise takes set_value only once, and the destructor calls Release too.
    if (m_released)
        return;
    m_released = true;
    m_release.set_value();
}
