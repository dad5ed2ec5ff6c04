#include "HeldAnswer.h"

#include "standin/StandinFaults.h"

#include <QTimer>

namespace shelltest {

bool RunsWhileHeld(StandinFaults& faults, const std::string& path, const std::function<void()>& action,
                   const std::function<void()>& meanwhile)
{
    faults.Hold(path);
    bool ran = false;
    // An action may ask other things first: the answer goes only once its own request waits.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ran || !faults.AwaitHeld(path, 0))
            return;
        ran = true;
        if (meanwhile)
            meanwhile();
        faults.Release(path, 0);
    });
    poll.start();
    action();
    poll.stop();
    if (!ran)
        faults.Release(path, 0);
    return ran;
}

} // namespace shelltest
