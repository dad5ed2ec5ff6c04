#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <functional>

class FileBatch;

// A file written under a short temporary name in its target's folder and renamed over the target
// by Commit: a failed write never destroys a good file, and since the temporary name does not
// grow with the target's, a target name of any legal length (255 bytes) can be written.
//
// How the file reaches the disk depends on what is at stake, decided here for every writer:
// - alone, the written file is synced before the rename and its folder after it, so that a power
//   loss leaves the older file or the whole new one, and a store row or setting that names a new
//   file never names one that is not there;
// - while a FileBatch lives on the committing thread (an export run), the file joins it, still
//   open, and the batch brings its files to the disk a slice at a time;
// - a file in the program's scratch folder is never synced: nothing is lost with it.
// A sync that the file system does not offer counts as done; any other sync error fails. A write
// that meets a full disk inside a batch that holds files has the batch place them (freeing the
// older files they replace) and is tried once more.
class FileReplacement {
public:
    // File: a file alone, its data and metadata. FileData: a file's data. FileWriteback: a file
    // whose file system has just been synced: its writeback awaited and its own write error read,
    // without another flush of the disk's cache. FileSystem: the whole file system holding it.
    // Close: a written file's descriptor closed, which FUSE and network mounts answer with the
    // error of writes they could not make.
    enum class SyncKind { File, FileData, FileWriteback, Folder, FileSystem, Close };
    // Brings a file, a folder or the whole file system holding the descriptor to the disk (with
    // Close: closes the descriptor, whatever it answers); 0 when it got there, else the errno.
    using Sync = int (*)(int descriptor, SyncKind kind);
    // Fills a replacement's open file; false when it could not.
    using Filler = std::function<bool(QFile& file)>;

    explicit FileReplacement(const QString& target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file, open for writing; false when the folder takes no new file.
    bool Open();
    QFile& File() { return m_temporary; }
    // Closes the temporary file and puts it in the target's place in one step (an existing target
    // is replaced), or hands it to the thread's batch. Fails, leaving the target as it was, when
    // the written file does not reach the disk or its close fails; a folder that cannot be
    // synced after the rename undoes nothing. Without a successful Commit the temporary file is
    // removed. A new file takes the user's umask, a replaced one keeps its permission bits.
    bool Commit();

    // bytes written to target through a replacement; false (target untouched) on any failure.
    static bool Write(const QString& target, const QByteArray& bytes);
    // The file at source copied to target through a replacement; false (target untouched) when
    // source cannot be read or the copy cannot be written.
    static bool Copy(const QString& source, const QString& target);
    // target written through a replacement that fill fills; false (target untouched) on any
    // failure. Inside a batch a failure is named there with its reason, and a full disk has the
    // batch place what it holds before fill runs once more, so fill must be able to run twice.
    static bool WriteWith(const QString& target, const Filler& fill);

    // Puts sync in place of the real syncs for every replacement; returns the one it replaces,
    // to be put back. Tests use it to make the disk fail.
    static Sync SetSync(Sync sync);
    // descriptor brought to the disk through the sync in place; true also when the file system
    // does not offer that sync.
    static bool SyncToDisk(int descriptor, SyncKind kind);
    // The same, as the errno of a failure; 0 also when the file system does not offer that sync.
    static int SyncError(int descriptor, SyncKind kind);
    // True for the errors of a full disk or an exhausted quota.
    static bool IsNoRoom(int error);
    // The reason a step failed with error, for the log.
    static QString Reason(const QString& step, int error);
    // The step named when a written file's folder could not be synced.
    static inline const QString kFolderNotSynced = QStringLiteral("文件名未能写到磁盘");
    // The folder's entries brought to the disk: 0 once there, else the sync's error. A folder that
    // cannot be opened for reading cannot be synced at all and gives 0.
    static int SyncFolder(const QString& folder);
    // The umask is read once, for the first new file; tests that change it have it read again.
    static void ForgetUmask();

private:
    // Why a try to write the file failed: the errno (0 when it did not fail) and the step.
    struct Failure {
        int error = 0;
        QString reason;
    };
    static Failure TryWrite(const QString& target, const Filler& fill);
    bool Flushed();
    bool CommitAlone(bool scratch);
    bool HandTo(FileBatch& batch);
    bool CloseTemporary();
    bool TakeTargetsPlace();
    // Records the failed step with error; returns false.
    bool Fail(const QString& step, int error);

    QString m_strTarget;
    QTemporaryFile m_temporary;
    Failure m_failure;
};
