#pragma once

#include "core/FileReplacement.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The files of one run (an export, a migration) brought to the disk together, a slice at a time,
// instead of one sync per file. While a batch lives, every file replacement committed on its
// thread joins it, still open: a new file takes its name at once, one that replaces an existing
// file waits under its temporary name. Once a slice is full (or at Finish), each file system its
// files lie on is synced once, then each file's own write error is read (a file alone on its
// file system is synced by itself instead); the files that got there are put in place and each
// of their folders is synced once. A file that did not get there is removed, its older file
// kept. So a run needs room for at most one slice beyond the files it writes, and an interrupted
// one leaves at most one slice of temporary files. A batch that ends without Finish removes what
// its last slice wrote.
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

    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // The targets of the batch that did not reach the disk or their place; empty when all did.
    QStringList Finish();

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

    // Puts limits in place of the slice's; returns the ones it replaces. Tests use small slices.
    static Slice SetSliceLimits(Slice limits);

private:
    void FinishSlice();
    std::vector<std::optional<FileReplacement::SyncKind>> SyncFileSystems() const;
    void Abandon();
    void Leave();

    std::vector<WaitingFile> m_slice;
    qint64 m_sliceBytes = 0;
    QStringList m_failed;
    FileBatch* m_previous;
    bool m_bCurrent = true;
};
