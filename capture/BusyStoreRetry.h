#pragma once

#include <functional>

class DatabaseManage_sqlite;

// Runs a store write that records what the service already did, and so must not be lost to
// another program holding the store for a while: the write is tried again while the store is busy,
// for up to 30 s, and never past the point where the program's close stops waiting for its workers.
// Each try waits a short while for the store, so that the bound and the close are looked at
// between tries. Off the user-interface thread, on a connection of the calling thread.
class BusyStoreRetry {
public:
    // write's last result: 0 once it went through, a busy code when the bound or the close ended
    // the waiting, or the code it failed with otherwise (never tried again).
    static int Run(DatabaseManage_sqlite& store, const std::function<int()>& write);
    static bool IsBusy(int rc);

    // How long a busy store is waited for; 0 restores 30 s.
    static void SetBoundForTest(int ms);
    // Runs on the writing thread each time a try found the store busy.
    static void SetBusyHookForTest(std::function<void()> hook);
    // The default bound and no hook.
    static void ResetForTest();
};
