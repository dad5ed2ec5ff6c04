#pragma once

// A peer that writes a file in place syncs it as the program's file replacement does: the file
// reaches the disk, then its folder, so that both sides pay for the same durability.
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace disksync {

inline bool SyncPath(const std::string& path, int flags)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | flags);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// The written file, then the folder that holds it.
inline bool SyncFileAndFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return SyncPath(path, 0) && SyncPath(folder, O_DIRECTORY);
}

} // namespace disksync
