#pragma once

#include "standin/StandinServer.h"
#include "standin/paths/UpdatePaths.h"

#include <memory>

// The stand-in in-process on free loopback ports, with the cloud client and the update client
// pointed at its plain HTTP address.
class StandinFixture {
public:
    StandinFixture();
    ~StandinFixture();

    StandinServer& Server() { return *m_server; }
    UpdateServletState& update;

    // Makes the installer download break off half-way.
    void BreakDownloads();

private:
    std::unique_ptr<StandinServer> m_server;
};
