#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// A file written under a short temporary name in its target's folder and renamed over the target
// by Commit: a failed write never destroys a good file, and since the temporary name does not
// grow with the target's, a target name of any legal length (255 bytes) can be written. The
// written file reaches the disk before the rename, and the folder after it, so that a power loss
// leaves the older file or the whole new one, never an empty one.
class FileReplacement {
public:
    // Brings a file (folder false) or a folder (folder true) to the disk; true when it got there.
    using Sync = bool (*)(int descriptor, bool folder);

    explicit FileReplacement(const QString& target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file, open for writing; false when the folder takes no new file.
    bool Open();
    QFile& File() { return m_temporary; }
    // Closes the temporary file and puts it in the target's place in one step (an existing target
    // is replaced). Fails, leaving the target as it was, when the written file does not reach the
    // disk; a folder that cannot be synced after the rename undoes nothing. Without a successful
    // Commit the temporary file is removed.
    bool Commit();

    // bytes written to target through a replacement; false (target untouched) on any failure.
    static bool Write(const QString& target, const QByteArray& bytes);
    // The file at source copied to target through a replacement; false (target untouched) when
    // source cannot be read or the copy cannot be written.
    static bool Copy(const QString& source, const QString& target);

    // Puts sync in place of fsync for every replacement; returns the one it replaces, to be put
    // back. Tests use it to make the disk fail.
    static Sync SetSync(Sync sync);

private:
    bool SyncWritten();
    void SyncFolder() const;

    QString m_strTarget;
    QTemporaryFile m_temporary;
};
