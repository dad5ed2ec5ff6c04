#pragma once

#include <functional>
#include <string>
#include <vector>

class StandinServer;

namespace qvtest {

// Shows that the UI thread keeps running while the program waits for the service: runs action
// while the stand-in holds its answers on path. Once a request waits there (and ready(), when
// given, holds), a timer event on the UI thread calls meanwhile (when given), with the answer
// still held, and lets it go. The request may come while action runs or after it returned (a
// call that delivers later): the UI thread is served until it came.
// Returns true when that happened; otherwise fails the test and returns false: no request came,
// or none could be let go from the UI thread because it waited in the request itself (the answer
// is then let go after a while, so that the test fails instead of hanging).
bool RunWhileHeld(StandinServer& server, const std::string& path, const std::function<void()>& action,
                  const std::function<void()>& meanwhile = {}, const std::function<bool()>& ready = {});

// The same for requests that must come in this order: each path is held in turn (the next one
// before the one before is let go), and meanwhile gets the path held. A path that repeats the one
// before is only waited for, not held: holding it again at once would keep back the request just
// let go.
bool RunWhileEachHeld(StandinServer& server, const std::vector<std::string>& paths,
                      const std::function<void()>& action,
                      const std::function<void(const std::string& held)>& meanwhile = {});

} // namespace qvtest
