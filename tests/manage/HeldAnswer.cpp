#include "HeldAnswer.h"

#include "standin/StandinServer.h"

#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace qvtest {

bool RunWhileHeld(StandinServer& server, const std::string& path, const std::function<void()>& action,
                  const std::function<void()>& meanwhile, const std::function<bool()>& ready)
{
    StandinFaults& faults = server.Faults();
    const size_t before = server.Recorder().Count(path);
    faults.Hold(path);
    std::promise<void> released;
    // Lets the answer go when the UI thread never could (it was blocked in the request).
    auto safetyNet = std::async(std::launch::async, [&faults, path, done = released.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout)
            faults.Release(path, 0);
    });
    bool ran = false;
    QTimer arrived;
    arrived.setInterval(1);
    QObject::connect(&arrived, &QTimer::timeout, [&] {
        if (server.Recorder().Count(path) == before || (ready && !ready()))
            return;
        arrived.stop();
        ran = true;
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(faults.Release(path)) << path;
        released.set_value();
    });
    arrived.start();
    action();
    arrived.stop();
    // If the request never came, the safety thread is told to stop and the hold is lifted.
    if (!ran) {
        released.set_value();
        faults.Release(path, 0);
    }
    safetyNet.get();
    return ran;
}

} // namespace qvtest
