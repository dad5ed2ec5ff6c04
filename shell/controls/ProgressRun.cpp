#include "shell/controls/ProgressRun.h"

#include "shell/controls/CDlgProgress.h"
#include "shell/controls/OffUiCall.h"

#include <QDialog>
#include <QTimer>

int RunWithProgress(CDlgProgress& progress, std::function<void()> work)
{
    if (offui::ShuttingDown())
        return QDialog::Rejected;
    auto state = offui::NewWaitState();
    bool started = false;
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        started = true;
        if (!offui::Start(state, work))
            progress.CloseDialog(); // the shut-down began meanwhile: no work will close it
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
