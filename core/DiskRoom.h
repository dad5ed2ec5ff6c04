#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The room left for new files on the file system that holds a folder. Tests put a reading of their
// own in place of the real one to play a full disk without filling one.
class DiskRoom {
public:
    // The bytes a new file below folder may still take, or -1 when the file system does not say.
    using Reading = std::function<qint64(const QString& folder)>;

    static qint64 Available(const QString& folder);
    // Puts reading in place of the real one (an empty one puts the real one back); returns the
    // one it replaces. Set while no run reads it.
    static Reading SetReading(Reading reading);
};
