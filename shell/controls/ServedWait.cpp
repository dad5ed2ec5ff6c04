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
    while (!ended(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs)))) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}
