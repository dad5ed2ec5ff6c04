#pragma once

#include <functional>

namespace qvtest {

// Registers a reset of process-wide state that every test of the binary starts from (a subsystem's
// test support registers what its own code keeps per process). Returns true, so that a
// namespace-scope constant can register it.
bool ResetBeforeEachTest(std::function<void()> reset);

// Runs every registered reset, in the order they were registered; TestMain calls it before each test.
void RunTestResets();

} // namespace qvtest
