#pragma once

#include "standin/StandinReply.h"
#include "standin/StandinRequest.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class StandinState;

// Who may call a path: anybody, or only a request whose "accessToken" header holds a session
// the stand-in issued (request.user is then set).
enum class StandinAccess { Public, Session };

using StandinHandler = std::function<StandinReply(const StandinRequest& request, StandinState& state)>;

struct StandinRoute {
    StandinAccess access = StandinAccess::Session;
    StandinHandler handler;
};

// Paths by their exact text (with the leading "/"), for GET and POST alike.
class StandinRouter {
public:
    void Add(const std::string& path, StandinAccess access, StandinHandler handler);
    std::optional<StandinRoute> Find(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, StandinRoute> m_routes;
};
