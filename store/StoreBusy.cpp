/*
 * Decides whether a failure came from lock contention, first by the returned code, then by the
 * connection's last error code.
 */
#include "store/StoreBusy.h"

#include "store/DatabaseManage_sqlite.h"

#include <sqlite3.h>

// Extended codes (SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED_SHAREDCACHE, ...) are busy too.
bool StoreBusyCode(int rc)
{
    // The low byte is the primary code; for example, SQLITE_BUSY_SNAPSHOT (517) gives 5.
    const int primary = rc & 0xff;
    return rc > 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool StoreWasBusy(DatabaseManage_sqlite& store, int rc)
{
    if (rc == 0)
        return false;
    return StoreBusyCode(rc) || (store.Handle() && StoreBusyCode(sqlite3_errcode(store.Handle())));
}
