#pragma once

#include "store/DatabaseManage_sqlite.h"

// One write transaction on a store connection, holding g_StoreWriteLock until it ends. Rolled
// back unless committed. Transactions nest: a failed inner one undoes only its own writes.
class StoreTransaction {
public:
    explicit StoreTransaction(DatabaseManage_sqlite& store)
        : store(store), beginResult(store.BeginTransaction())
    {
    }
    ~StoreTransaction()
    {
        if (beginResult == 0 && !done)
            store.RollbackTransaction();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // 0 when the transaction began, else the connection's or SQLite's code.
    int BeginResult() const { return beginResult; }
    int Commit()
    {
        done = true;
        return beginResult == 0 ? store.CommitTransaction() : beginResult;
    }
    void Rollback()
    {
        if (beginResult == 0 && !done)
            store.RollbackTransaction();
        done = true;
    }

private:
    DatabaseManage_sqlite& store;
    int beginResult;
    bool done = false;
};
