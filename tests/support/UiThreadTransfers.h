#pragma once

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

} // namespace qvtest
