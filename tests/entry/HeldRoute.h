#pragma once

#include "standin/StandinServer.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>

// Holds the stand-in's answers on one path until Release (or the end of the scope; at the latest
// 20 s), so a test can see what the program does while it waits; the path's own handler answers
// afterwards.
class HeldRoute {
public:
    HeldRoute(StandinServer& server, std::string path);
    ~HeldRoute();
    HeldRoute(const HeldRoute&) = delete;
    HeldRoute& operator=(const HeldRoute&) = delete;

    void Release();
    // Requests that reached the path so far.
    int Arrived() const { return m_arrived->load(); }
    // Runs step on context's thread once a request has reached the path; the event loop keeps
    // running until then, so waits that come before that request can end.
    void WhenArrived(QObject* context, std::function<void()> step) const;

private:
    StandinServer& m_server;
    std::string m_path;
    std::optional<StandinRoute> m_original;
    std::promise<void> m_release;
    bool m_released = false;
    std::shared_ptr<std::atomic<int>> m_arrived = std::make_shared<std::atomic<int>>(0);
};
