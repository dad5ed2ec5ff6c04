#pragma once

#include <functional>

class DatabaseManage_sqlite;

// A write that records what the service already did (a page's placeholder, a recognition answer,
// a push answer): another program may hold the store longer than a statement's busy time-out, and
// an answer lost then would have the page or invoice sent again. So the write is tried again while
// the store is busy, for up to 30 s, and never past the point where the program's close stops
// waiting for its workers. Runs on the writing thread, never the user-interface thread.
class BusyStoreWrite {
public:
    // Tries write (0 when done, else the store's result) until it is done, the store refuses it, or
    // the store is still busy at the bound; returns its last result. firstBusy runs once, when the
    // first try found the store busy. Each try waits for the store only a short while, so the bound
    // and the close are looked at between tries and the program's other writers get their turn.
    static int Run(DatabaseManage_sqlite& store, const std::function<int()>& write,
                   const std::function<void()>& firstBusy = {});

    // One such try on its own: write's result, having waited for a busy store only a short while.
    static int Once(DatabaseManage_sqlite& store, const std::function<int()>& write);

    // True when a write's result says the store was busy (or locked), not that it refused.
    static bool IsBusy(int rc);

    // How long a busy store is waited for; 0 restores 30 s.
    static void SetBoundForTest(int ms);
    // Runs on the writing thread each time a try found the store busy.
    static void SetBusyHookForTest(std::function<void()> hook);
    // Runs on the writing thread before each write's first try.
    static void SetWriteHookForTest(std::function<void()> hook);
    // The default bound and no hooks.
    static void ResetForTest();
};
