#pragma once

#include "core/FileReplacement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The files of one run (an export, a migration) brought to the disk together, a slice at a time,
// instead of one sync per file. While a batch lives, every file replacement committed on its
// thread joins it, still open: a new file takes its name at once, one that replaces an existing
// file waits under its temporary name. Once a slice is full (or at Finish), each file system its
// files lie on is synced once and one of its files' data synced (one flush of the disk's cache),
// then each other file's own write error is read; where the file system's sync or that flush
// failed, each file's own data is synced instead, so that only a file that fails its own check
// fails. Each file's own data is synced from the start, with no sync of its file system, where
// one sync cannot vouch for each file: a file alone on its file system; a file system that does
// not journal its metadata (ext2, the FAT and exFAT of USB sticks, an unknown type) or reports
// errors per file (FUSE and network mounts); and a slice in which a file failed to be written
// or a write was tried again for want of room. A file's held descriptor is closed, its close
// checked, before it takes its place; the files that got there are put in place and each of
// their folders is synced once. A file that did not get there is removed, its older file kept.
// So a run needs room for at most one slice beyond the files it writes, and less on a full disk,
// where a write places what the batch holds and is tried again. An interrupted run leaves at
// most one slice of temporary files. A batch that ends without Finish removes what its last
// slice wrote. Every file that failed is named in the log with its reason.
class FileBatch {
public:
    // The most a slice holds before it is brought to the disk.
    struct Slice {
        int files;
        qint64 bytes;
    };
    // A file handed over by a replacement, open as descriptor (the batch closes it): a
    // replacement waiting under temporary, or a new file already at target (temporary empty).
    struct WaitingFile {
        QString temporary;
        QString target;
        int descriptor;
        qint64 size;
    };

    // A file of the batch that did not reach the disk or its place, and why.
    struct Failure {
        QString target;
        QString reason;
        bool noRoom = false; // for want of room on the disk
    };
    // The type name of the mount holding descriptor ("ext4", "vfat"), empty when unknown.
    using FileSystemType = QByteArray (*)(int descriptor);

    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // The targets of the batch that did not reach the disk or their place; empty when all did.
    QStringList Finish();
    // The same with their reasons, in the order they failed.
    QList<Failure> FinishWithReasons();

    // write run inside a batch, then the batch finished: true when write succeeded and its files
    // reached the disk and their places. For a run that writes one file.
    template <typename Write> static bool Written(Write&& write)
    {
        FileBatch batch;
        return write() && batch.Finish().isEmpty();
    }

    // The batch of the calling thread, if any; for FileReplacement.
    static FileBatch* Current();
    void Add(WaitingFile file);
    // For a write that found no room: brings the files held to the disk and their places now,
    // freeing the older files they replace; false when it held none. They, and the slice that
    // takes the write again, are synced file by file.
    bool PlaceHeld();
    // Names target as failed for reason and logs it; a target already named keeps its first reason.
    // The files of the slice under way are then synced file by file.
    void Fail(const QString& target, const QString& reason, bool noRoom = false);
    // Whether a file of the batch failed so far for want of room on the disk.
    bool FoundNoRoom() const;

    // Puts limits in place of the slice's; returns the ones it replaces. Tests use small slices.
    static Slice SetSliceLimits(Slice limits);
    // Puts type in place of the real reading of a file system's type; returns the one it
    // replaces. Tests use it to play the types of mounts.
    static FileSystemType SetFileSystemType(FileSystemType type);

private:
    void FinishSlice();
    std::vector<int> SyncSlice(bool eachFile) const;
    void SyncEach(const std::vector<size_t>& files, FileReplacement::SyncKind kind,
                  std::vector<int>& errors) const;
    void Abandon();
    void Leave();
    void Name(const QString& target, const QString& reason, bool noRoom = false);

    std::vector<WaitingFile> m_slice;
    qint64 m_sliceBytes = 0;
    QList<Failure> m_failed;
    FileBatch* m_previous;
    bool m_bCurrent = true;
    bool m_bEachFile = false; // the slice under way is synced file by file
};
