#include "shell/controls/OffUiCall.h"

#include "shell/controls/CDlgWaitingImg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>

namespace offui {

struct WaitState {
    std::atomic<bool> done{false};
    QEventLoop* loop = nullptr; // UI thread only
};

namespace {

// Waits are mostly idle threads blocked on a socket: many may run at once.
constexpr int kMaxWaits = 64;
constexpr int kWaitingDialogMs = 500;

std::atomic<int> s_pending{0};

QThreadPool& Pool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxWaits);
        return p;
    }();
    return *pool;
}

QWidget* WindowOf(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->window();
    return nullptr;
}

} // namespace

void Begin()
{
    ++s_pending;
}

void Start(std::function<void()> job)
{
    Pool().start(std::move(job));
}

void Deliver(std::function<void()> onUi)
{
    // Posted to the application, which outlives every window; the guard is read on the UI thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) // shut down already: nothing is left to deliver to
        return;
    QMetaObject::invokeMethod(
        app,
        [onUi = std::move(onUi)] {
            onUi();
            --s_pending;
        },
        Qt::QueuedConnection);
}

std::shared_ptr<WaitState> NewWaitState()
{
    return std::make_shared<WaitState>();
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

void Wait(QObject* owner, const std::shared_ptr<WaitState>& state)
{
    QEventLoop loop;
    state->loop = &loop;
    if (!state->done) {
        QPointer<CDlgWaitingImg> waiting;
        QPointer<QWidget> window(WindowOf(owner));
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, [&] {
            waiting = new CDlgWaitingImg(window);
            waiting->setWindowModality(Qt::ApplicationModal);
            waiting->show();
        });
        later.start(kWaitingDialogMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        later.stop();
        if (waiting) {
            waiting->m_bBusy = 0;
            waiting->done(QDialog::Accepted);
            delete waiting.data();
        }
    }
    state->loop = nullptr;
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
