#pragma once

#include "core/ScopeExit.h"

namespace qvtest {

// While it lives, every transfer started on the UI thread fails the running test: screen tests
// hold one, so a wait left on the window's thread shows up whether or not a list names it.
class FailUiThreadTransfers {
public:
    FailUiThreadTransfers();
    ~FailUiThreadTransfers();
    FailUiThreadTransfers(const FailUiThreadTransfers&) = delete;
    FailUiThreadTransfers& operator=(const FailUiThreadTransfers&) = delete;
};

// The check stands still between these two (they nest).
void PauseUiThreadCheck();
void ResumeUiThreadCheck();

// Requests the test sends itself on its own thread (seeding the stand-in, signing in, a request
// function under test) are no transfers of a screen's: runs them with the check paused, whoever
// holds it, and returns what they return.
template <typename Requests> auto FromTestThread(Requests requests)
{
    PauseUiThreadCheck();
    const ScopeExit resume{&ResumeUiThreadCheck};
    return requests();
}

} // namespace qvtest
