#pragma once

class DatabaseManage_sqlite;

// Whether an operation of the store that failed with rc met another connection holding the
// store past the wait (busy or locked). Some operations report a failed step by a code of their
// own: the connection's code tells then.
bool StoreWasBusy(DatabaseManage_sqlite& store, int rc);
// Whether a store result itself says busy or locked (extended codes too).
bool StoreBusyCode(int rc);
