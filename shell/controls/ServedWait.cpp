#include "shell/controls/ServedWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

namespace {
constexpr qint64 kLookMs = 10;
} // namespace

bool WaitServingUi(int timeoutMs, const std::function<bool(int lookMs)>& ended)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    // Each look waits (no limit reads as -1): the loop sleeps between rounds instead of spinning.
    const auto look = [&deadline] {
        const qint64 left = deadline.remainingTime();
        return static_cast<int>(left < 0 ? kLookMs : std::min(left, kLookMs));
    };
    while (!ended(look())) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}
