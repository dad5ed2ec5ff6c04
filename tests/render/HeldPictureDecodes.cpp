#include "HeldPictureDecodes.h"

#include "core/image/PictureDecode.h"
#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace qvtest {

struct HeldPictureDecodes::State {
    std::mutex mutex;
    std::condition_variable released;
    int toHold = 0;
    int waiting = 0;
    bool open = false;
    bool onUiThread = false;
    std::function<void()> whenHeld; // UI thread only
};

namespace {

bool OnUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void Gate(const std::shared_ptr<HeldPictureDecodes::State>& held, const QString& path)
{
    HeldPictureDecodes::State& state = *held;
    std::unique_lock lock(state.mutex);
    if (OnUiThread()) {
        state.onUiThread = true;
        ADD_FAILURE() << "decoded on the UI thread: " << path.toStdString();
        return;
    }
    if (state.open || state.toHold == 0)
        return;
    --state.toHold;
    ++state.waiting;
    // Wakes the UI thread's Settle, and runs what the test does once a decode is held.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [held] {
            if (held->whenHeld)
                held->whenHeld();
        },
        Qt::QueuedConnection);
    state.released.wait(lock, [&state] { return state.open; });
    --state.waiting;
}

} // namespace

HeldPictureDecodes::HeldPictureDecodes(int count) : m_state(std::make_shared<State>())
{
    m_state->toHold = count;
    SetPictureDecodeGate([state = m_state](const QString& path) { Gate(state, path); });
}

HeldPictureDecodes::~HeldPictureDecodes()
{
    Release();
    SetPictureDecodeGate({});
}

void HeldPictureDecodes::WhenHeld(std::function<void()> action)
{
    m_state->whenHeld = std::move(action);
}

void HeldPictureDecodes::Settle()
{
    for (;;) {
        {
            const std::lock_guard lock(m_state->mutex);
            const bool held = m_state->toHold == 0 || m_state->open;
            if (m_state->onUiThread || (held && OffUiPending() <= m_state->waiting))
                return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void HeldPictureDecodes::Release()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
    }
    m_state->released.notify_all();
    WaitForOffUiCalls();
}

bool PostedEventRuns()
{
    bool ran = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    loop.exec();
    return ran;
}

} // namespace qvtest
