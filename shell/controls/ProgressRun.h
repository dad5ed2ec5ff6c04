#pragma once

#include <functional>

class CDlgProgress;

// Runs work off the UI thread while the progress dialog runs modally, and returns the dialog's
// result once the work has ended. The work starts only after the dialog is shown, so that a stop
// it requests is never undone by the dialog's start; the wait for its end after the dialog closed
// is a wait like any other (input discarded, the waiting animation), and runs the event loop, so
// the work may still ask the UI thread (a blocking queued call). Once the shut-down began the
// work does not start and the dialog's result is QDialog::Rejected.
int RunWithProgress(CDlgProgress& progress, std::function<void()> work);
