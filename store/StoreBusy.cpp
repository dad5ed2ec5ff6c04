#include "store/StoreBusy.h"

#include "store/DatabaseManage_sqlite.h"

#include <sqlite3.h>

namespace {

// Extended codes (SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED_SHAREDCACHE, ...) are busy too.
bool BusyCode(int rc)
{
    const int primary = rc & 0xff;
    return rc > 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

} // namespace

bool StoreWasBusy(DatabaseManage_sqlite& store, int rc)
{
    if (rc == 0)
        return false;
    return BusyCode(rc) || (store.Handle() && BusyCode(sqlite3_errcode(store.Handle())));
}
