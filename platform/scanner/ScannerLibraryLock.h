#pragma once

#include <mutex>

// Held around every call into the scanner library, from any thread. The library keeps one
// device list and one set of loaded backends for the process and frees or rebuilds them inside
// its calls, so a listing on one thread must never run while a scan worker opens or reads a
// device on another. Recursive: an operation that holds it may call another that takes it.
class ScannerLibraryLock {
public:
    ScannerLibraryLock();
    ~ScannerLibraryLock();
    ScannerLibraryLock(const ScannerLibraryLock&) = delete;
    ScannerLibraryLock& operator=(const ScannerLibraryLock&) = delete;

    // Callers waiting for the library at this moment (tests watch a second caller queue up).
    static int Waiting();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};
