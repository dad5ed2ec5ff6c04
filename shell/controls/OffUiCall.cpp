#include "shell/controls/OffUiCall.h"

#include "cloud/CurlTransfer.h"
#include "core/UiThreadReport.h"
#include "shell/controls/WaitInputFilter.h"
#include "shell/controls/WaitingSign.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <vector>

namespace offui {

struct WaitState {
    std::atomic<bool> done{false};
    std::atomic<bool> abort{false}; // abandoned: its transfers end early and it reports not done
    QEventLoop* loop = nullptr;     // UI thread only
};

namespace {

// Waits are mostly idle threads blocked on a socket: many may run at once.
constexpr int kMaxWaits = 64;

std::atomic<int> s_pending{0};
std::atomic<bool> s_shutdown{false};
std::atomic<bool> s_poolDrained{false}; // the shut-down let the pool's threads go
std::vector<WaitState*> s_active;       // UI thread only

QThreadPool& Pool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxWaits);
        return p;
    }();
    return *pool;
}

void AbandonActiveWaits()
{
    for (WaitState* state : s_active)
        state->abort = true;
}

// Lives with the application; installed on it only while a wait runs.
WaitInputFilter& Filter()
{
    static QPointer<WaitInputFilter> filter;
    if (!filter)
        filter = new WaitInputFilter(&AbandonActiveWaits);
    return *filter;
}

// Registers a running wait; the first one discards input, the last one carries out the close
// requests kept meanwhile, after its caller returned.
class ActiveWait {
public:
    explicit ActiveWait(WaitState* state) : m_state(state)
    {
        if (s_active.empty())
            QCoreApplication::instance()->installEventFilter(&Filter());
        s_active.push_back(state);
        Filter().BeginWait();
    }
    ~ActiveWait()
    {
        Filter().EndWait();
        s_active.erase(std::find(s_active.begin(), s_active.end(), m_state));
        if (!s_active.empty())
            return;
        QCoreApplication::instance()->removeEventFilter(&Filter());
        Filter().PostKeptCloses();
    }
    ActiveWait(const ActiveWait&) = delete;
    ActiveWait& operator=(const ActiveWait&) = delete;

private:
    WaitState* m_state;
};

QWidget* WindowOf(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->window();
    return nullptr;
}

void Finish(const std::shared_ptr<WaitState>& state)
{
    state->done = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [state] {
            if (state->loop)
                state->loop->quit();
        },
        Qt::QueuedConnection);
}

// Every event loop was told to end while the wait ran: abort its transfers and let its job end
// before the caller's frame goes.
void DrainQuitting(WaitState& state)
{
    s_shutdown = true;
    state.abort = true;
    while (!state.done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

void Begin()
{
    ++s_pending;
}

void StartDetached(std::function<void()> job)
{
    if (s_shutdown) {
        --s_pending;
        return;
    }
    Pool().start([job = std::move(job)]() mutable {
        // The close abandons a window's calls at once, their transfers with them.
        CurlTransfer::SetThreadAbortFlag(&s_shutdown);
        job();
        CurlTransfer::SetThreadAbortFlag(nullptr);
    });
}

void Deliver(std::function<void()> onUi)
{
    // Posted to the application, which outlives every window; the guard is read on the UI thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) { // shut down already: nothing is left to deliver to
        --s_pending;
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [onUi = std::move(onUi)]() mutable {
            if (!s_shutdown)
                onUi();
            // What it holds (the result) goes here: the posting thread may drop the last
            // reference to this call after it ran, which would free it there.
            onUi = nullptr;
            --s_pending;
        },
        Qt::QueuedConnection);
}

bool OnUiThread()
{
    return IsUiThread();
}

bool Refused()
{
    return s_shutdown || Filter().ClosePending();
}

std::shared_ptr<WaitState> NewWaitState()
{
    return std::make_shared<WaitState>();
}

namespace {

// An abandoned wait's job runs only when it must end once asked for; its transfers end early.
bool StartJob(const std::shared_ptr<WaitState>& state, std::function<void()> job, bool toEnd)
{
    if (s_shutdown) {
        state->abort = true;
        if (!toEnd) {
            state->done = true;
            return false;
        }
        if (s_poolDrained) {
            // A new thread would keep its own store connection past the document's close.
            job();
            state->done = true;
            return true;
        }
    }
    Pool().start([state, job = std::move(job), toEnd]() mutable {
        if (toEnd || !state->abort) {
            CurlTransfer::SetThreadAbortFlag(toEnd ? nullptr : &state->abort);
            job();
            CurlTransfer::SetThreadAbortFlag(nullptr);
        }
        job = nullptr; // what it captured goes before the waiter hears of the end
        Finish(state);
    });
    return true;
}

} // namespace

bool Start(const std::shared_ptr<WaitState>& state, std::function<void()> job)
{
    return StartJob(state, std::move(job), false);
}

void StartToEnd(const std::shared_ptr<WaitState>& state, std::function<void()> job)
{
    StartJob(state, std::move(job), true);
}

bool Abandoned(const std::shared_ptr<WaitState>& state)
{
    return state->abort;
}

bool Wait(QObject* owner, const std::shared_ptr<WaitState>& state)
{
    ActiveWait active(state.get());
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        {
            WaitingSign sign(WindowOf(owner), WaitingSign::kAfterHalfASecond);
            if (!state->done)
                loop.exec();
        }
        state->loop = nullptr;
    }
    if (!state->done)
        DrainQuitting(*state);
    return !state->abort;
}

void MarkAsCloseControl(QWidget* control)
{
    WaitInputFilter::MarkAsCloseControl(control);
}

void BeginShutdown()
{
    s_shutdown = true;
    AbandonActiveWaits();
}

bool ShuttingDown()
{
    return s_shutdown;
}

void ResetShutdownForTest()
{
    s_shutdown = false;
    s_poolDrained = false;
    CurlTransfer::EndCloseForTest();
}

} // namespace offui

int OffUiPending()
{
    return offui::s_pending;
}

void WaitForOffUiCalls()
{
    while (offui::s_pending > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool DrainOffUiCalls(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // bounds each blocking round, so the deadline is seen
    wake.start(20);
    while (offui::s_pending > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake.stop();
    // Its threads end here, and with them the connections each kept, on their own threads.
    const bool ended =
        offui::Pool().waitForDone(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    offui::s_poolDrained = offui::s_shutdown.load();
    return ended && offui::s_pending == 0;
}
