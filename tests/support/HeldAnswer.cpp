#include "support/HeldAnswer.h"

#include "core/ScopeExit.h"
#include "standin/StandinServer.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace qvtest {
namespace {

using Meanwhile = std::function<void(const std::string& held)>;

// How long the steps may stand still before every held answer goes without the UI thread.
constexpr auto kGiveUpAfter = std::chrono::seconds(20);

// Lets the held answers go once no step was taken for kGiveUpAfter: the UI thread waited in a
// request itself (or none came), so the test fails instead of hanging.
std::future<void> GiveUpWhenStuck(StandinFaults& faults, const std::vector<std::string>& paths,
                                  const std::atomic<size_t>& step, std::atomic<bool>& gaveUp,
                                  std::shared_future<void> finished)
{
    return std::async(std::launch::async, [&faults, &paths, &step, &gaveUp, finished] {
        size_t seen = step;
        while (finished.wait_for(kGiveUpAfter) == std::future_status::timeout) {
            if (step == seen && step < paths.size())
                break;
            seen = step;
        }
        if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return;
        gaveUp = true;
        do {
            for (const std::string& path : paths)
                faults.Release(path, 0);
        } while (finished.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout);
    });
}

bool RunSteps(StandinServer& server, const std::vector<std::string>& paths,
              const std::function<void()>& action, const Meanwhile& meanwhile,
              const std::function<bool()>& ready)
{
    StandinFaults& faults = server.Faults();
    const auto held = [&paths](size_t i) { return i == 0 || paths[i] != paths[i - 1]; };
    // A repeated path is counted from the moment the path before it is held.
    std::vector<size_t> asked(paths.size());
    size_t prepared = 0;
    const auto prepare = [&](size_t i) {
        for (; prepared <= i && prepared < paths.size(); ++prepared) {
            asked[prepared] = server.Recorder().Count(paths[prepared]);
            if (held(prepared)) {
                faults.Hold(paths[prepared]);
                i = prepared;
            } else {
                i = prepared + 1; // the path after it is held together with it
            }
        }
    };
    const auto arrived = [&](size_t i) {
        return held(i) ? faults.AwaitHeld(paths[i], 0) : server.Recorder().Count(paths[i]) != asked[i];
    };

    std::atomic<size_t> next = 0;
    std::atomic<bool> gaveUp = false;
    std::promise<void> finished;
    std::future<void> net = GiveUpWhenStuck(faults, paths, next, gaveUp, finished.get_future().share());
    bool told = false;
    // Should the action throw, the net is told before its end is waited for, or the test would hang.
    const ScopeExit tellTheNet{[&] {
        if (!told)
            finished.set_value();
    }};
    prepare(0);
    bool inside = false; // meanwhile may wait itself, and this timer runs on in that wait
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (inside || gaveUp || next == paths.size() || !arrived(next) || (ready && !ready()))
            return;
        const size_t current = next;
        if (held(current) && meanwhile) {
            inside = true;
            meanwhile(paths[current]);
            inside = false;
        }
        prepare(current + 1);
        if (held(current)) {
            EXPECT_TRUE(faults.Release(paths[current], 0)) << paths[current];
        }
        next = current + 1;
    });
    poll.start();
    action();
    while (next < paths.size() && !gaveUp)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    poll.stop();
    finished.set_value();
    told = true;
    net.get();
    for (const std::string& path : paths)
        faults.Release(path, 0);
    if (next == paths.size() && !gaveUp)
        return true;
    ADD_FAILURE() << paths[std::min<size_t>(next, paths.size() - 1)]
                  << ": no answer let go while the UI thread ran"
                  << (gaveUp ? " (it waited in the request itself, or none came)" : "");
    return false;
}

} // namespace

bool RunWhileHeld(StandinServer& server, const std::string& path, const std::function<void()>& action,
                  const std::function<void()>& meanwhile, const std::function<bool()>& ready)
{
    Meanwhile step;
    if (meanwhile)
        step = [&meanwhile](const std::string&) { meanwhile(); };
    return RunSteps(server, {path}, action, step, ready);
}

bool RunWhileEachHeld(StandinServer& server, const std::vector<std::string>& paths,
                      const std::function<void()>& action, const Meanwhile& meanwhile)
{
    return RunSteps(server, paths, action, meanwhile, {});
}

} // namespace qvtest
