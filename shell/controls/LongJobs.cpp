#include "shell/controls/LongJobs.h"

#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace {

constexpr int kMaxLongJobs = 16;
constexpr qint64 kDrainLookMs = 10;

QThreadPool& Pool()
{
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
    // Serves the user-interface thread meanwhile: a job may wait for a call to it.
    const QDeadlineTimer deadline(timeoutMs);
    while (!Pool().waitForDone(
        static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kDrainLookMs)))) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}
