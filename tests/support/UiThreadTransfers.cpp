#include "support/UiThreadTransfers.h"

#include "core/UiThreadReport.h"

#include <gtest/gtest.h>

namespace qvtest {

FailUiThreadTransfers::FailUiThreadTransfers()
{
    SetUiThreadTransferReporter(
        [](const std::string& url) { ADD_FAILURE() << "a transfer started on the UI thread: " << url; });
}

FailUiThreadTransfers::~FailUiThreadTransfers()
{
    SetUiThreadTransferReporter({});
}

} // namespace qvtest
