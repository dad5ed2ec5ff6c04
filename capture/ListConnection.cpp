#include "capture/ListConnection.h"

#include "store/DatabaseManage_sqlite.h"

namespace {

std::mutex g_hookLock;
ListConnection::LoadHook g_loadHook;

} // namespace

ListConnection::ListConnection() : m_store(std::make_unique<DatabaseManage_sqlite>()) {}

ListConnection::~ListConnection() = default;

void ListConnection::SetLoadHook(LoadHook hook)
{
    const std::lock_guard guard(g_hookLock);
    g_loadHook = std::move(hook);
}

void ListConnection::RunLoadHook()
{
    LoadHook hook;
    {
        const std::lock_guard guard(g_hookLock);
        hook = g_loadHook;
    }
    if (hook)
        hook();
}

CapturePage ListConnection::Load(int mode, const CaptureFilter& filter, int page)
{
    RunLoadHook();
    CapturePage loaded;
    const std::lock_guard guard(m_lock);
    if (m_store->ConnDataBase() == 0 && QueryCapturePage(*m_store, mode, filter, loaded.records,
                                                         loaded.totalRows, loaded.pageCount, page) == 1)
        return loaded;
    // A page the store could not read is no page: none of what it read so far goes with it.
    CapturePage unread;
    unread.result = -1;
    return unread;
}
