#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The files of one run (an export, a migration) brought to the disk together at its end, instead
// of one sync per file. While a batch lives, every file replacement committed on its thread joins
// it: a new file takes its name at once, one that replaces an existing file waits under its
// temporary name. Finish syncs each file system the files lie on once, then puts the waiting files
// in place and syncs each of their folders once. A batch that ends without Finish, or whose sync
// fails, removes what it wrote: every older file stays as it was.
class FileBatch {
public:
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
    // A replacement for target written under temporary, waiting for Finish.
    void Hold(const QString& temporary, const QString& target);
    // A new file that has taken its name.
    void Placed(const QString& target);

private:
    struct Held {
        QString temporary;
        QString target;
    };
    QStringList Abandon();
    QStringList Folders() const;
    bool SyncFileSystems(const QStringList& folders) const;
    void Leave();

    std::vector<Held> m_held;
    QStringList m_placed;
    FileBatch* m_previous;
    bool m_bCurrent = true;
};
