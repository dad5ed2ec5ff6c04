#pragma once

#include <functional>

class CDlgProgress;

// Runs work on a worker thread while the progress dialog runs modally, and returns the dialog's
// result once the worker has ended. The worker starts only after the dialog is shown, so that a
// stop it requests is never undone by the dialog's start; the wait for it runs an event loop, so
// the worker may still ask the user-interface thread (a blocking queued call) after the dialog
// closed.
int RunWithProgress(CDlgProgress& progress, std::function<void()> work);
