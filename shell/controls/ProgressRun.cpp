#include "shell/controls/ProgressRun.h"

#include "shell/controls/CDlgProgress.h"
#include "shell/controls/OffUiCall.h"

#include <QTimer>

int RunWithProgress(CDlgProgress& progress, std::function<void()> work)
{
    auto state = offui::NewWaitState();
    bool started = false;
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        started = true;
        offui::Start(state, work);
    });
    start.start(0);
    const int result = progress.DoModal();
    // A dialog closed before its first event never started the worker: the work still runs.
    start.stop();
    if (!started)
        offui::Start(state, std::move(work));
    // A worker stopped by the dialog may still be finishing: wait as every wait does (input
    // discarded, the waiting animation once it lasts), serving what it asks of the UI thread.
    offui::Wait(&progress, state);
    return result;
}
