#pragma once

#include <future>
#include <utility>

namespace qvtest {

// Runs call on a thread of its own and returns its result: for what the program does only off
// the UI thread (the server clock fetches only there).
template <typename Call> auto OffTheUiThread(Call call)
{
    return std::async(std::launch::async, std::move(call)).get();
}

// Reads the server clock once off the UI thread, so that it fetches the server's time and the
// test thread's readings that follow see it.
void FetchServerClock();

} // namespace qvtest
