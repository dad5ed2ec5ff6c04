#pragma once

#include <QObject>
#include <functional>

// Long jobs of the screens (scans, upload batches) that mostly wait for a scanner or the service:
// work runs on a pool of its own, sized for waiting rather than by the processors, so a long scan
// holds back no upload batch on a small machine; done then runs on the UI thread, unless owner is
// gone by then or the program is shutting down. Once the shut-down began it starts nothing.
void RunLongJob(QObject* owner, std::function<void()> work, std::function<void()> done);

// True once the shut-down began: a long job ends before its next file or page, so that the bounded
// wait of the shut-down sees it end.
bool LongJobsStopping();

// Waits until every long job started so far has finished (tests).
void WaitForLongJobs();

// Shut-down: waits at most timeoutMs for the running long jobs, serving the user-interface thread
// meanwhile; true when all ended.
bool DrainLongJobs(int timeoutMs);
