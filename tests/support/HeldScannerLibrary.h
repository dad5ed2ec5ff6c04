#pragma once

#include <functional>

namespace qvtest {

// Shows that the UI thread keeps running while a scanner lookup waits for the library: runs
// action while the library is held (as a scan worker holds it in the middle of a page). Once a
// caller waits for it, a timer event on the UI thread calls meanwhile (when given) with the
// library still held, and lets it go. Returns true when that happened; otherwise fails the test
// and returns false: no caller waited, or the one that went in ran on the UI thread (the lock
// lets its own thread in).
bool RunWhileScannerHeld(const std::function<void()>& action, const std::function<void()>& meanwhile = {});

} // namespace qvtest
