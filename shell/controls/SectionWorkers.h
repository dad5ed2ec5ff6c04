#pragma once

#include <functional>

// The worker threads a section runs outside the long-job pool (the capture view's, the purchase
// view's). A view signs them up for as long as it lives, so that the program's close first tells
// them to take no next page, row or file, and then waits for what they have on the wire within
// its bound. User-interface thread only.
class SectionWorkers {
public:
    // stop: tells the workers to take nothing new. waitFor(ms): waits up to ms for them to end,
    // serving the user-interface thread's calls meanwhile; true when none runs.
    SectionWorkers(std::function<void()> stop, std::function<bool(int timeoutMs)> waitFor);
    ~SectionWorkers();
    SectionWorkers(const SectionWorkers&) = delete;
    SectionWorkers& operator=(const SectionWorkers&) = delete;

    // The close: the workers of every signed-up view are told to stop.
    static void StopAll();
    // Waits, at most timeoutMs in all, for the workers of every signed-up view; true when all ended.
    static bool WaitForAll(int timeoutMs);

private:
    std::function<void()> m_stop;
    std::function<bool(int)> m_waitFor;
};
