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
    // the store is still busy at the bound; returns its last result, a busy code (StoreBusyCode)
    // when it gave up on a busy store. firstBusy runs once, when the first try found the store busy.
    // Each try holds the program's store write lock but waits for another connection only a few ms;
    // the pause between tries holds no lock, so the program's other writers (the window's thread
    // too) get their turn, and the bound and the close are looked at. So the caller must hold no
    // store lock or transaction around it.
    static int Run(DatabaseManage_sqlite& store, const std::function<int()>& write,
                   const std::function<void()>& firstBusy = {});

    // One such try on its own: write's result, having waited for a busy store only a few ms.
    static int Once(DatabaseManage_sqlite& store, const std::function<int()>& write);

    // How long a busy store is waited for; 0 restores 30 s.
    static void SetBoundForTest(int ms);
    // Runs on the writing thread each time a try found the store busy, before the pause.
    static void SetBusyHookForTest(std::function<void()> hook);
    // Runs on the writing thread before each write's first try.
    static void SetWriteHookForTest(std::function<void()> hook);
    // Runs before a try opens a connection not yet open; a result other than 0 stands for a
    // connection that did not open.
    static void SetOpenHookForTest(std::function<int()> hook);
    // The default bound and no hooks.
    static void ResetForTest();
};
