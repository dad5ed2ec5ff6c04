#pragma once

#include <functional>

// Waits at most timeoutMs (negative: no limit) for something other threads finish, serving the
// user-interface thread's events between short looks, since those threads may wait for a call to
// it. ended(ms) looks, waiting at most ms; true once it is over. Returns whether it ended in time.
bool WaitServingUi(int timeoutMs, const std::function<bool(int lookMs)>& ended);
