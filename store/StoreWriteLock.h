#pragma once

#include <mutex>

// Serialises every writing statement of every store connection in the process. It is
// re-entrant, so a write operation may connect (which also takes it) while holding it.
extern std::recursive_mutex g_StoreWriteLock;
