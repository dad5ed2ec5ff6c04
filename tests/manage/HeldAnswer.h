#pragma once

#include <functional>
#include <string>

class StandinServer;

namespace qvtest {

// Runs action while the stand-in holds its answers on path. Once action's request has reached
// the stand-in (and ready() holds, when given), a timer event on the UI thread calls meanwhile
// (when given) and lets the answer go: it can only run while the UI thread is free during the
// wait. Returns whether it ran before action returned; a request left waiting on a blocked UI
// thread is let go after a while, so that such a test fails instead of hanging.
bool RunWhileHeld(StandinServer& server, const std::string& path, const std::function<void()>& action,
                  const std::function<void()>& meanwhile = {}, const std::function<bool()>& ready = {});

} // namespace qvtest
