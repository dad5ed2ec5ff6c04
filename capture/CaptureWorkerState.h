#pragma once

#include "capture/KeptPageAnswer.h"
#include "capture/PageRecords.h"
#include "capture/WorkerSlot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// What the capture view shares with its workers; the view and every worker hold it by shared
// pointer, so it outlives whichever ends last. Workers reach widgets only through queued calls.
struct CaptureWorkerState {
    std::atomic<bool> stop{false};      // the view or the program is closing: no next step
    std::atomic<bool> abort{false};     // the view is gone: the workers' transfers end early
    std::atomic<int> scanning{0};       // a scan runs
    std::atomic<int> timerArmed{1};     // the recognition timer runs or is about to
    std::atomic<int> workerBusy{0};     // a re-check or push worker runs
    std::atomic<long> checkRunning{0};  // a recognition worker runs
    std::atomic<int> selectAllPages{0}; // the select-all box as the user left it
    std::atomic<bool> twainOpen{false}; // the scanner kit was started in this run
    PageRecords pageRecords;
    KeptPageAnswer keptAnswer; // recognition's answer waiting for the store

    WorkerSlot scanWorker;
    WorkerSlot importWorker;
    WorkerSlot checkWorker;
    WorkerSlot recheckWorker;
    WorkerSlot pushWorker;
    WorkerSlot selectAllWorker;
    WorkerSlot reportWorker;
    WorkerSlot reloadWorker;
    WorkerSlot keptAnswerWorker; // writes kept push answers while a push run may still show its boxes
    WorkerSlot closeWriteWorker; // writes kept push answers beside the close's wait for the others

    // Every worker slot; the recognition worker's first.
    std::array<WorkerSlot*, 10> Slots()
    {
        return {&checkWorker,     &scanWorker,   &importWorker, &recheckWorker,    &pushWorker,
                &selectAllWorker, &reportWorker, &reloadWorker, &keptAnswerWorker, &closeWriteWorker};
    }
    // Waits up to timeoutMs for every worker to end, running idle(), which should serve the
    // user-interface thread's queued calls, between looks; true when all ended.
    bool JoinAll(int timeoutMs, const std::function<void()>& idle)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool ended = true;
        for (WorkerSlot* slot : Slots()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ended = slot->JoinFor(static_cast<int>(std::max<long long>(0, left.count())), idle) && ended;
        }
        return ended;
    }
    // Each worker thread keeps the state alive until it ends, even past the view's close.
    static std::shared_ptr<CaptureWorkerState> Create()
    {
        auto state = std::make_shared<CaptureWorkerState>();
        for (WorkerSlot* slot : state->Slots())
            slot->KeepOwnerAlive(state);
        return state;
    }
};
