#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The one way screens wait for the network, a decoder or a store scan without freezing the window.
//
// RunOffUi: work() runs on a thread of a pool kept for such waits (never the CPU-sized global
// pool, so long CPU jobs cannot hold a short wait back); deliver(result) then runs on the UI
// thread, unless owner was destroyed meanwhile.
//
// WaitOffUi: for calls whose order of effects must stay synchronous. work() runs off the UI
// thread while the UI thread keeps painting and running timers and posted events; user input is
// held back until the wait ends. A wait longer than half a second shows the waiting animation.
// Returns work()'s result, or nothing when owner was destroyed during the wait (the caller then
// returns at once without touching its members). The nested event loop means a caller driven
// by a timer must not start a second wait while one is in flight.

namespace offui {

struct WaitState;

// Counts one call pending until Deliver ran its delivery (or dropped it).
void Begin();
// Starts job on the wait pool.
void Start(std::function<void()> job);
// Runs onUi on the UI thread later and ends one pending call.
void Deliver(std::function<void()> onUi);
std::shared_ptr<WaitState> NewWaitState();
// Called by the worker when its work is done.
void Finish(const std::shared_ptr<WaitState>& state);
// Runs a nested event loop on the UI thread until Finish was called.
void Wait(QObject* owner, const std::shared_ptr<WaitState>& state);

} // namespace offui

template <typename Work, typename Deliver> void RunOffUi(QObject* owner, Work work, Deliver deliver)
{
    QPointer<QObject> guard(owner);
    offui::Begin();
    offui::Start([guard, work = std::move(work), deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            offui::Deliver([guard, deliver = std::move(deliver)]() mutable {
                if (guard)
                    deliver();
            });
        } else {
            auto result = work();
            offui::Deliver([guard, deliver = std::move(deliver), result = std::move(result)]() mutable {
                if (guard)
                    deliver(std::move(result));
            });
        }
    });
}

template <typename Work> auto WaitOffUi(QObject* owner, Work work)
{
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(owner);
    auto state = offui::NewWaitState();
    if constexpr (std::is_void_v<Result>) {
        offui::Start([state, &work] {
            work();
            offui::Finish(state);
        });
        offui::Wait(owner, state);
        return !guard.isNull();
    } else {
        std::optional<Result> result;
        offui::Start([state, &work, &result] {
            result.emplace(work());
            offui::Finish(state);
        });
        offui::Wait(owner, state);
        if (guard.isNull())
            result.reset();
        return result;
    }
}

// Calls started and not yet delivered.
int OffUiPending();
// Runs the event loop until no call is pending (tests and shut-down).
void WaitForOffUiCalls();
