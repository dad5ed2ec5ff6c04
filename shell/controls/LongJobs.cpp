/*
 * Runs long jobs on a lazily created pool of their own and posts each completion back to the UI
 * thread. Shut-down state comes from offui, and the wait and drain helpers use the same pool.
 */
#include "shell/controls/LongJobs.h"

#include "shell/controls/OffUiCall.h"
#include "shell/controls/ServedWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

constexpr int kMaxLongJobs = 16;

QThreadPool& Pool()
{
    // Created on first use and never deleted, so the pool is still there for any late caller.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxLongJobs);
        return p;
    }();
    return *pool;
}

} // namespace

void RunLongJob(QObject* owner, std::function<void()> work, std::function<void()> done)
{
    if (offui::ShuttingDown())
        return; // neither work nor done runs: the caller's owner goes with the program
    QPointer<QObject> guard(owner);
    Pool().start([guard, work = std::move(work), done = std::move(done)] {
        work();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application object, not to owner. The guard is then read on the UI thread
        // just before done runs.
        QMetaObject::invokeMethod(
            app,
            [guard, done] {
                if (guard && done && !offui::ShuttingDown())
                    done();
            },
            Qt::QueuedConnection);
    });
}

bool LongJobsStopping()
{
    return offui::ShuttingDown();
}

void WaitForLongJobs()
{
    Pool().waitForDone();
}

bool DrainLongJobs(int timeoutMs)
{
    // The probe waits up to lookMs for the pool and reports whether it emptied.
    return WaitServingUi(timeoutMs, [](int lookMs) { return Pool().waitForDone(lookMs); });
}
