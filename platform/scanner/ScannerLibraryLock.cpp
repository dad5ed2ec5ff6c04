/*
 * Uses one process-wide recursive mutex. The constructor tries the lock first, and only a caller
 * that must block is counted in s_waiting while it waits.
 */
#include "platform/scanner/ScannerLibraryLock.h"

#include <atomic>

namespace {

std::recursive_mutex& LibraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::atomic<int> s_waiting{0};

} // namespace

ScannerLibraryLock::ScannerLibraryLock() : m_lock(LibraryMutex(), std::try_to_lock)
{
    if (m_lock.owns_lock())
        return;
    ++s_waiting;
    m_lock.lock();
    --s_waiting;
}

ScannerLibraryLock::~ScannerLibraryLock() = default;

int ScannerLibraryLock::Waiting()
{
    return s_waiting.load();
}
