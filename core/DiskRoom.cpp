/*
 * Reports the free bytes of a folder's file system through a process-wide Reading that leaves the
 * work to QStorageInfo while empty; SetReading swaps it and returns the old one.
 */
#include "core/DiskRoom.h"

#include <QStorageInfo>
#include <utility>

namespace {

DiskRoom::Reading& CurrentReading()
{
    static DiskRoom::Reading reading;
    return reading;
}

qint64 ReadRoom(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

} // namespace

qint64 DiskRoom::Available(const QString& folder)
{
    const Reading& reading = CurrentReading();
    return reading ? reading(folder) : ReadRoom(folder);
}

DiskRoom::Reading DiskRoom::SetReading(Reading reading)
{
    return std::exchange(CurrentReading(), std::move(reading));
}
