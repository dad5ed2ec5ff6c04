#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// The one way screens wait for the network, a decoder or a store scan without freezing the window.
//
// RunOffUi: work() runs on a thread of a pool kept for such waits (never the CPU-sized global
// pool, so long CPU jobs cannot hold a short wait back); deliver(result) then runs on the UI
// thread, unless owner was destroyed meanwhile or the program is shutting down. The result is
// freed on the UI thread either way.
//
// WaitOffUi: for calls whose order of effects must stay synchronous. work() runs off the UI
// thread while the UI thread keeps painting and running timers and posted events. User input
// given during the wait is discarded, never replayed; a request to close a window is kept and
// carried out once the wait has ended and its caller returned. A wait longer than half a second
// shows the waiting animation.
// Returns work()'s result (true for void work), or nothing ("not done") when:
// - owner was destroyed during the wait;
// - a close request came during the wait: its transfers are aborted and it is abandoned;
// - the program quits: then a wait ends early, and one started meanwhile does not run its work.
// The caller then returns at once without touching its members.
// The helper owns work and its result: work must capture by value, and the helper returns only
// once work has ended, so nothing is ever written into the caller's frame after it returned.
// The nested event loop means a caller driven by a timer must not start a second wait while one
// is in flight.
//
// WaitOffUiToEnd: as WaitOffUi, for work that must end once asked for (a store write): a close
// request during the wait does not abandon it, and its result is returned all the same, with
// *abandoned (when given) set to tell that a close request came meanwhile. It runs even once the
// program quits (the store stays open until the document closes), abandoned from the start: on the
// calling thread once the shut-down let the pool's threads go. Nothing is returned only when owner
// was destroyed during the wait.

namespace offui {

struct WaitState;

// Counts one call pending until Deliver ran its delivery (or dropped it).
void Begin();
// Starts a RunOffUi job on the wait pool; during shut-down it starts nothing and ends the pending call.
void StartDetached(std::function<void()> job);
// Runs onUi on the UI thread later and ends one pending call.
void Deliver(std::function<void()> onUi);

// True on the UI thread; a wait asked for on another thread simply runs its work there.
bool OnUiThread();
// True while a new wait would end at once as not done: the program quits or a close request waits
// for the running waits to end.
bool Refused();
std::shared_ptr<WaitState> NewWaitState();
// Starts job on the wait pool; transfers it starts end early once the wait is abandoned. Once the
// shut-down began it starts nothing: the wait is then over, not done, and false is returned.
bool Start(const std::shared_ptr<WaitState>& state, std::function<void()> job);
// The same for a job that runs even when the wait is abandoned before it began, or the shut-down
// began (abandoned then, and run right here once the pool's threads are gone).
void StartToEnd(const std::shared_ptr<WaitState>& state, std::function<void()> job);
// True when a close request or the shut-down abandoned the wait.
bool Abandoned(const std::shared_ptr<WaitState>& state);
// Runs the UI thread's events until the job has ended; true when it ended and the wait was not
// abandoned.
bool Wait(QObject* owner, const std::shared_ptr<WaitState>& state);

// A press on control during a wait counts as a close request of its window (a window's own 关闭
// button): the wait is abandoned and the control clicked once it ended.
void MarkAsCloseControl(QWidget* control);

// Shut-down: from now on no wait runs its work and no RunOffUi starts; transfers of running
// calls are aborted.
void BeginShutdown();
// True once the shut-down began (or the program was seen quitting during a wait).
bool ShuttingDown();
// Tests that end a QApplication::exec() during a wait, or run the program's close: lets later
// waits and transfers run again.
void ResetShutdownForTest();

} // namespace offui

template <typename Work, typename Deliver> void RunOffUi(QObject* owner, Work work, Deliver deliver)
{
    QPointer<QObject> guard(owner);
    offui::Begin();
    offui::StartDetached([guard, work = std::move(work), deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            offui::Deliver([guard, deliver = std::move(deliver)]() mutable {
                if (guard)
                    deliver();
            });
        } else {
            // Made in place and handed over by pointer: the result, and every copy of it, dies
            // with the delivery on the UI thread, delivered or dropped.
            using Result = std::invoke_result_t<Work&>;
            std::shared_ptr<Result> result(new Result(work()));
            offui::Deliver([guard, deliver = std::move(deliver), result = std::move(result)]() mutable {
                if (guard)
                    deliver(std::move(*result));
            });
        }
    });
}

template <typename Work> auto WaitOffUi(QObject* owner, Work work)
{
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(owner);
    if constexpr (std::is_void_v<Result>) {
        if (!offui::OnUiThread()) {
            work();
            return true;
        }
        if (offui::Refused())
            return false;
        auto state = offui::NewWaitState();
        offui::Start(state, [work = std::move(work)]() mutable { work(); });
        const bool done = offui::Wait(owner, state);
        return done && !guard.isNull();
    } else {
        if (!offui::OnUiThread())
            return std::optional<Result>(work());
        if (offui::Refused())
            return std::optional<Result>();
        auto state = offui::NewWaitState();
        auto result = std::make_shared<std::optional<Result>>();
        offui::Start(state, [work = std::move(work), result]() mutable { result->emplace(work()); });
        if (!offui::Wait(owner, state) || guard.isNull())
            return std::optional<Result>();
        return std::optional<Result>(std::move(*result));
    }
}

template <typename Work> auto WaitOffUiToEnd(QObject* owner, Work work, bool* abandoned = nullptr)
{
    using Result = std::invoke_result_t<Work&>;
    if (abandoned)
        *abandoned = false;
    if (!offui::OnUiThread())
        return std::optional<Result>(work());
    QPointer<QObject> guard(owner);
    auto state = offui::NewWaitState();
    auto result = std::make_shared<std::optional<Result>>();
    offui::StartToEnd(state, [work = std::move(work), result]() mutable { result->emplace(work()); });
    offui::Wait(owner, state);
    if (abandoned)
        *abandoned = offui::Abandoned(state);
    if (guard.isNull())
        return std::optional<Result>();
    return std::move(*result);
}

// Calls started and not yet delivered.
int OffUiPending();
// Runs the event loop until no call is pending (tests and shut-down).
void WaitForOffUiCalls();
// Shut-down: runs the event loop until every call has ended and the pool's threads, with the
// connections they kept, are gone, at most timeoutMs; true when all ended. Begin the shut-down
// first: it cuts the calls' transfers, so that none waits out its limits. A wait to the end asked
// for later runs on the calling thread.
bool DrainOffUiCalls(int timeoutMs);
