#include "shell/controls/WorkerShutdown.h"

#include "cloud/CurlTransfer.h"
#include "shell/controls/ClosingWindows.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/SectionWorkers.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <algorithm>

namespace {

// How long the close waits for the workers' transfers on the wire before it cuts them.
constexpr int kBoundMs = 10000;
// How long it then waits for the workers it cut to end: libcurl sees a cut within a second.
constexpr int kCutWaitMs = 3000;
int g_boundMs = kBoundMs;

// Waits up to ms for the windows' calls, the sections' workers and the long jobs to end; true
// when all ended.
bool WaitForWorkers(int ms)
{
    const QDeadlineTimer deadline(ms);
    const auto left = [&deadline] { return static_cast<int>(std::max<qint64>(0, deadline.remainingTime())); };
    const bool callsEnded = DrainOffUiCalls(left());
    const bool workersEnded = SectionWorkers::WaitForAll(left());
    const bool jobsEnded = DrainLongJobs(left());
    return callsEnded && workersEnded && jobsEnded;
}

} // namespace

bool ShutDownWorkers(QWidget* window)
{
    // The windows go at once; their timers would start new calls while those on the wire end.
    ClosingWindows::Begin(window);
    const auto closed = qScopeGuard(&ClosingWindows::End);
    offui::BeginShutdown();
    SectionWorkers::StopAll();
    CurlTransfer::BeginClose();
    if (WaitForWorkers(g_boundMs))
        return true;
    CurlTransfer::AbortAll();
    return WaitForWorkers(kCutWaitMs);
}

void SetWorkerShutdownBoundForTest(int ms)
{
    g_boundMs = ms > 0 ? ms : kBoundMs;
}
