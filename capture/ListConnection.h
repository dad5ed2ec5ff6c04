#pragma once

#include "capture/CaptureFilter.h"

#include <QList>
#include <functional>
#include <memory>
#include <mutex>

class DatabaseManage_sqlite;

// One page of the capture list as the store gave it.
struct CapturePage {
    int result = 0; // 0 loaded, -1 the store could not be opened or read
    QList<InvoiceRecord> records;
    int totalRows = 0;
    int pageCount = 0;
};

// The capture list's page loads' store connection, kept open from load to load: the store keeps a
// filter's matches on it while nothing is written, so paging through a filter counts it once.
// Loads run off the user-interface thread, one at a time, on whichever thread asks.
class ListConnection {
public:
    ListConnection();
    ~ListConnection();
    ListConnection(const ListConnection&) = delete;
    ListConnection& operator=(const ListConnection&) = delete;

    CapturePage Load(int mode, const CaptureFilter& filter, int page);

    // Tests: runs at the start of every load of the capture list, on the loading thread (the view's
    // page loads and its workers' reloads), so a test can hold a load.
    using LoadHook = std::function<void()>;
    static void SetLoadHook(LoadHook hook);
    static void RunLoadHook();

private:
    std::mutex m_lock;
    std::unique_ptr<DatabaseManage_sqlite> m_store;
};
