#pragma once

#include <functional>
#include <string>

// Lets tests find waits left on the UI thread: the transfer layer reports every transfer it
// starts there. Off by default; screen tests turn it on.
using UiThreadTransferReporter = std::function<void(const std::string& url)>;

// An empty reporter turns the check off.
void SetUiThreadTransferReporter(UiThreadTransferReporter reporter);

// True on the thread the application object lives on (false before it exists).
bool IsUiThread();

// Called by the transfer layer as each transfer starts; reports url when that is the UI thread.
void ReportTransferStart(const std::string& url);
