/*
 * Holds picture decodes for tests by installing a gate through SetPictureDecodeGate, which each
 * decode calls with its path. The gate and the object share one State under a mutex. While toHold
 * is above zero and open is false, a decode off the UI thread takes a hold and waits on released.
 * Settle pumps UI events until the holds are taken and no other off-UI call is pending. Release
 * opens the gate, wakes the waiters and waits for every off-UI call.
 */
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
};

namespace {

bool OnUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void Gate(HeldPictureDecodes::State& state, const QString& path)
{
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
    // Wakes the UI thread's Settle.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    state.released.wait(lock, [&state] { return state.open; });
    --state.waiting;
}

} // namespace

HeldPictureDecodes::HeldPictureDecodes(int count) : m_state(std::make_shared<State>())
{
    m_state->toHold = count;
    SetPictureDecodeGate([state = m_state](const QString& path) { Gate(*state, path); });
}

HeldPictureDecodes::~HeldPictureDecodes()
{
    Release();
    SetPictureDecodeGate({});
}

void HeldPictureDecodes::Settle()
{
    for (;;) {
        {
            const std::lock_guard lock(m_state->mutex);
            const bool held = m_state->toHold == 0 || m_state->open;
            // onUiThread ends Settle at once, so a failed test does not hang.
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
