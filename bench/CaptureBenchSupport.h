#pragma once

#include "StoreTestSupport.h"
#include "core/Folders.h"

#include <QDir>
#include <QFile>

// Between two runs of a capture bench: no store file and no image library, so that the next run's
// view starts as on a new computer (its start-up reload queues nothing left over).
inline void RemoveStoreAndLibrary()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(storetest::StorePath() + QLatin1String(suffix));
    QDir(GetImageDataDir()).removeRecursively();
}
