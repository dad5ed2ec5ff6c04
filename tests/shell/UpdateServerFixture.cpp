/*
 * Binds httplib's server to a free loopback port, runs the update servlets on a background thread
 * and points UpdateSettings().baseUrl at that port. The destructor stops the server and joins the
 * thread.
 */
#include "UpdateServerFixture.h"

#include "shell/update/UpdateClient.h"

#include <httplib.h>

UpdateServerFixture::UpdateServerFixture() : m_server(std::make_unique<httplib::Server>())
{
    RegisterUpdateServlets(*m_server, state);
    const int port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) // stop() before the loop runs would be lost
        std::this_thread::yield();
    UpdateSettings().baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

UpdateServerFixture::~UpdateServerFixture()
{
    m_server->stop();
    m_thread.join();
}
