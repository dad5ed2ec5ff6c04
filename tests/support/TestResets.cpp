/*
 * Collects reset callbacks in one process-wide list, run in registration order.
 */
#include "support/TestResets.h"

#include <vector>

namespace qvtest {

namespace {

// A function-local static, so namespace-scope registrations in other files find it already
// constructed.
std::vector<std::function<void()>>& Resets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

bool ResetBeforeEachTest(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
    return true;
}

void RunTestResets()
{
    for (const std::function<void()>& reset : Resets())
        reset();
}

} // namespace qvtest
