#include "shell/controls/ProgressRun.h"

#include "shell/controls/CDlgProgress.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

int RunWithProgress(CDlgProgress& progress, std::function<void()> work)
{
    std::thread worker;
    std::atomic<bool> finished{false};
    QEventLoop wait;
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        worker = std::thread([&] {
            work();
            finished = true;
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
    });
    start.start(0);
    const int result = progress.DoModal();
    // A dialog closed before its first event never started the worker: the work still runs.
    start.stop();
    if (!worker.joinable())
        work();
    else if (!finished)
        wait.exec();
    if (worker.joinable())
        worker.join();
    return result;
}
