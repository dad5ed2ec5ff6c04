/*
 * Installs a reporter that fails the running test for each UI-thread transfer, except while the
 * pause count is above zero.
 */
#include "support/UiThreadTransfers.h"

#include "core/UiThreadReport.h"

#include <atomic>
#include <gtest/gtest.h>

namespace qvtest {
namespace {
std::atomic<int> g_paused{0};
}

FailUiThreadTransfers::FailUiThreadTransfers()
{
    SetUiThreadTransferReporter([](const std::string& url) {
        if (g_paused == 0)
            ADD_FAILURE() << "a transfer started on the UI thread: " << url;
    });
}

FailUiThreadTransfers::~FailUiThreadTransfers()
{
    // Clearing the reporter here keeps later reports from failing a test.
    SetUiThreadTransferReporter({});
}

void PauseUiThreadCheck()
{
    ++g_paused;
}

void ResumeUiThreadCheck()
{
    --g_paused;
}

} // namespace qvtest
