#pragma once

#include "standin/UpdateServlets.h"

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// The stand-in's update servlets on a free loopback port, with the update client pointed at them.
class UpdateServerFixture {
public:
    UpdateServerFixture();
    ~UpdateServerFixture();

    UpdateServletState state;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};
