#include "core/FileBatch.h"

#include "core/FileReplacement.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Failing = qvtest::DiskSyncFault::Failing;

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Two folders on one file system: "kept.jpg" and "other/kept.jpg" hold older files.
struct TwoFolders {
    QString first = qvtest::MakeTempFolder();
    QString second = first + QStringLiteral("/other");
    TwoFolders()
    {
        QDir().mkpath(second);
        qvtest::WriteFile(first + QStringLiteral("/kept.jpg"), "old");
        qvtest::WriteFile(second + QStringLiteral("/kept.jpg"), "old 2");
    }
    // Writes a new file and replaces both older ones.
    bool WriteAll() const
    {
        return FileReplacement::Write(first + QStringLiteral("/new.jpg"), "new") &&
               FileReplacement::Write(first + QStringLiteral("/kept.jpg"), "replaced") &&
               FileReplacement::Copy(first + QStringLiteral("/new.jpg"),
                                     second + QStringLiteral("/kept.jpg"));
    }
};

// The files of a batch are synced once, together, at its end: no file on its own, one sync of
// their file system, one of each folder. Until then the older files stay in place; a new file
// has its name at once.
TEST(FileBatch, ItsFilesReachTheDiskWithOneSyncAtItsEnd)
{
    const TwoFolders folders;
    qvtest::DiskSyncFault disk;
    FileBatch batch;
    ASSERT_TRUE(folders.WriteAll());
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")), "old");
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/new.jpg")), "new");
    EXPECT_EQ(disk.FileSyncs() + disk.FolderSyncs() + disk.FileSystemSyncs(), 0);

    EXPECT_EQ(batch.Finish(), QStringList());
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")), "replaced");
    EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), "new");
    EXPECT_EQ(FilesIn(folders.first), QStringList({"kept.jpg", "new.jpg"}));
    EXPECT_EQ(FilesIn(folders.second), QStringList{"kept.jpg"});
    EXPECT_EQ(disk.FileSyncs(), 0);
    EXPECT_EQ(disk.FileSystemSyncs(), 1);
    EXPECT_EQ(disk.FolderSyncs(), 2);

    // Once finished, the thread's replacements are on their own again.
    EXPECT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/later.jpg"), "later"));
    EXPECT_EQ(disk.FileSyncs(), 1);
}

// A batch whose sync fails, or that ends without Finish, leaves every older file as it was and
// none of its own.
TEST(FileBatch, ABatchThatDoesNotReachItsSyncLeavesTheOlderFiles)
{
    const struct {
        const char* name;
        int error; // 0: the batch ends without Finish
        bool failed;
    } cases[] = {
        {"sync fails", EIO, true},
        {"disk full", ENOSPC, true},
        {"never finished", 0, true},
        {"sync not offered", ENOSYS, false},
    };
    for (const auto& c : cases) {
        const TwoFolders folders;
        qvtest::DiskSyncFault disk(Failing::FileSystem, c.error ? c.error : EIO);
        bool placed = false;
        {
            FileBatch batch;
            ASSERT_TRUE(folders.WriteAll()) << c.name;
            if (c.error)
                placed = batch.Finish().isEmpty();
        }
        EXPECT_EQ(placed, !c.failed) << c.name;
        EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")),
                  c.failed ? "old" : "replaced")
            << c.name;
        EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), c.failed ? "old 2" : "new")
            << c.name;
        EXPECT_EQ(FilesIn(folders.first),
                  c.failed ? QStringList{"kept.jpg"} : QStringList({"kept.jpg", "new.jpg"}))
            << c.name;
        EXPECT_EQ(FilesIn(folders.second), QStringList{"kept.jpg"}) << c.name;
    }
}

} // namespace
