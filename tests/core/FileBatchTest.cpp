#include "core/FileBatch.h"

#include "core/FileReplacement.h"
#include "support/ChildProcess.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Failing = qvtest::DiskSyncFault::Failing;

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

int TemporariesIn(const QString& folder)
{
    return int(FilesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.qv-"))).size());
}

// Slices of a few files while it lives.
class SmallSlices {
public:
    explicit SmallSlices(int files, qint64 bytes = qint64(1) << 40)
        : m_before(FileBatch::SetSliceLimits({files, bytes}))
    {
    }
    ~SmallSlices() { FileBatch::SetSliceLimits(m_before); }

private:
    FileBatch::Slice m_before;
};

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

// A batch brings its files to the disk a slice at a time: one sync of their file system per
// slice, then each file's own error read and one sync of each folder. Until its slice is synced
// an older file stays in place; a new file has its name at once. A slice, or a run, of one file
// is synced by that file's own sync alone, a full one.
TEST(FileBatch, ItsFilesReachTheDiskASliceAtATime)
{
    const TwoFolders folders;
    const SmallSlices slices(2);
    qvtest::DiskSyncFault disk;
    FileBatch batch;
    ASSERT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/new.jpg"), "new"));
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/new.jpg")), "new");
    EXPECT_EQ(disk.FileSyncs() + disk.FolderSyncs() + disk.FileSystemSyncs(), 0);

    ASSERT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/kept.jpg"), "replaced"));
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")), "replaced");
    EXPECT_EQ(FilesIn(folders.first), QStringList({"kept.jpg", "new.jpg"}));
    EXPECT_EQ(disk.FileSystemSyncs(), 1);
    EXPECT_EQ(disk.FileSyncs(), 2);
    EXPECT_EQ(disk.WritebackReads(), 2);
    EXPECT_EQ(disk.FolderSyncs(), 1);

    ASSERT_TRUE(FileReplacement::Copy(folders.first + QStringLiteral("/new.jpg"),
                                      folders.second + QStringLiteral("/kept.jpg")));
    EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), "old 2");
    EXPECT_EQ(TemporariesIn(folders.second), 1);

    EXPECT_EQ(batch.Finish(), QStringList());
    EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), "new");
    EXPECT_EQ(FilesIn(folders.first), QStringList({"kept.jpg", "new.jpg"}));
    EXPECT_EQ(FilesIn(folders.second), QStringList{"kept.jpg"});
    EXPECT_EQ(disk.FileSystemSyncs(), 1);
    EXPECT_EQ(disk.FileSyncs(), 3);
    EXPECT_EQ(disk.WritebackReads(), 2);
    EXPECT_EQ(disk.FolderSyncs(), 2);

    EXPECT_TRUE(FileBatch::Written(
        [&] { return FileReplacement::Write(folders.first + QStringLiteral("/list.pdf"), "list"); }));
    EXPECT_EQ(disk.FileSystemSyncs(), 1);
    EXPECT_EQ(disk.FileSyncs(), 4);
    EXPECT_EQ(disk.WritebackReads(), 2);

    // Once finished, the thread's replacements are on their own again.
    EXPECT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/later.jpg"), "later"));
    EXPECT_EQ(disk.FileSyncs(), 5);
}

// A file whose sync fails is removed and its older file kept, alone when its own sync failed,
// with every file of the slice when their file system's did; the batch names them. A batch that
// ends without Finish leaves the older files too.
TEST(FileBatch, AFileThatDoesNotReachTheDiskLeavesItsOlderFile)
{
    const QStringList all{"new.jpg", "kept.jpg", "other/kept.jpg"};
    const struct {
        const char* name;
        Failing failing;
        int error;
        int only; // the one sync of its kind that fails; 0: all
        bool finished;
        QStringList failed;
    } cases[] = {
        {"file system sync fails", Failing::FileSystem, EIO, 0, true, all},
        {"disk full", Failing::FileSystem, ENOSPC, 0, true, all},
        {"never finished", Failing::Nothing, 0, 0, false, all},
        {"sync not offered", Failing::FileSystem, ENOSYS, 0, true, {}},
        {"a replaced file's own sync fails", Failing::WrittenFile, EIO, 2, true, {"kept.jpg"}},
        {"a new file's own sync fails", Failing::WrittenFile, EIO, 1, true, {"new.jpg"}},
    };
    for (const auto& c : cases) {
        const TwoFolders folders;
        qvtest::DiskSyncFault disk(c.failing, c.error, c.only);
        QStringList failed = all;
        {
            FileBatch batch;
            ASSERT_TRUE(folders.WriteAll()) << c.name;
            if (c.finished)
                failed = batch.Finish().replaceInStrings(folders.first + u'/', QString());
        }
        EXPECT_EQ(failed, c.failed) << c.name;
        const auto content = [&](const QString& file, const char* written, const char* older) {
            return qvtest::ReadFile(folders.first + u'/' + file) ==
                   (c.failed.contains(file) ? older : written);
        };
        EXPECT_TRUE(content(QStringLiteral("kept.jpg"), "replaced", "old")) << c.name;
        EXPECT_TRUE(content(QStringLiteral("other/kept.jpg"), "new", "old 2")) << c.name;
        EXPECT_EQ(FilesIn(folders.first), c.failed.contains("new.jpg") ? QStringList{"kept.jpg"}
                                                                       : QStringList({"kept.jpg", "new.jpg"}))
            << c.name;
        EXPECT_EQ(FilesIn(folders.second), QStringList{"kept.jpg"}) << c.name;
    }
}

// Files of 64 KiB each, "old" before the run, the run's own after it.
QByteArray Content(const char* what, int i)
{
    QByteArray bytes = what + QByteArray::number(i);
    bytes.resize(64 * 1024, '.');
    return bytes;
}

// Replaces each of files older files in folder inside a batch; after stopAfter files the process
// is killed.
QStringList ReplaceEach(const QString& folder, int files, int stopAfter = -1)
{
    FileBatch batch;
    for (int i = 0; i < files; ++i) {
        if (i == stopAfter)
            std::raise(SIGKILL);
        FileReplacement::Write(folder + QStringLiteral("/%1.jpg").arg(i), Content("new", i));
    }
    return batch.Finish();
}

void WriteOlderFiles(const QString& folder, int files)
{
    for (int i = 0; i < files; ++i)
        qvtest::WriteFile(folder + QStringLiteral("/%1.jpg").arg(i), Content("old", i));
}

// A run that replaces its files needs room for one slice beyond them, not for a copy of each: on
// a disk with room for eight files and two more, eight are replaced in slices of two.
TEST(FileBatch, AReplaceRunNeedsRoomForOneSliceBeyondItsFiles)
{
    const QString folder = qvtest::MakeTempFolder();
    const SmallSlices slices(2);
    const qvtest::ChildEnd end = qvtest::RunInChild([&]() -> QByteArray {
        if (!qvtest::MountSmallFileSystem(folder, (8 + 2) * 64 * 1024 + 16 * 1024))
            return "no file system of its own";
        WriteOlderFiles(folder, 8);
        const QStringList failed = ReplaceEach(folder, 8);
        QByteArray report = "failed: " + failed.join(u' ').toUtf8() + "; replaced:";
        for (int i = 0; i < 8; ++i)
            if (qvtest::ReadFile(folder + QStringLiteral("/%1.jpg").arg(i)) == Content("new", i))
                report += ' ' + QByteArray::number(i);
        return report + "; temporaries: " + QByteArray::number(TemporariesIn(folder));
    });
    if (end.report == "no file system of its own")
        GTEST_SKIP() << "this system gives a process no mounts of its own";
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.report.toStdString(), "failed: ; replaced: 0 1 2 3 4 5 6 7; temporaries: 0");
}

// A run killed midway leaves every older file whole, the slices synced before it in place, and
// no more temporary files than one slice.
TEST(FileBatch, ARunKilledMidwayLeavesTheOlderFilesAndAtMostOneSliceOfTemporaries)
{
    const QString folder = qvtest::MakeTempFolder();
    WriteOlderFiles(folder, 10);
    const SmallSlices slices(3);
    const qvtest::ChildEnd end = qvtest::RunInChild([&] {
        ReplaceEach(folder, 10, 8);
        return QByteArray();
    });
    EXPECT_EQ(end.signal, SIGKILL);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(qvtest::ReadFile(folder + QStringLiteral("/%1.jpg").arg(i)),
                  Content(i < 6 ? "new" : "old", i))
            << i;
    EXPECT_EQ(TemporariesIn(folder), 2);
}

// The file system is synced through a written file, not its folder: a folder that can be written
// but not read keeps the run's files, only its own sync fails, and that undoes nothing.
TEST(FileBatch, AFolderThatCanBeWrittenButNotReadKeepsTheRunsFiles)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + QStringLiteral("/kept.jpg"), "old");
    const qvtest::ChildEnd end = qvtest::RunInChild([&]() -> QByteArray {
        if (!qvtest::DropFolderRightsOverride() || ::chmod(QFile::encodeName(folder).constData(), 0300) != 0)
            return "cannot take the rights";
        qvtest::DiskSyncFault disk;
        FileBatch batch;
        FileReplacement::Write(folder + QStringLiteral("/new.jpg"), "new");
        FileReplacement::Write(folder + QStringLiteral("/kept.jpg"), "replaced");
        const QStringList failed = batch.Finish();
        return "failed: " + failed.join(u' ').toUtf8() +
               "; file system syncs: " + QByteArray::number(disk.FileSystemSyncs());
    });
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(end.report.toStdString(), "failed: ; file system syncs: 1");
    EXPECT_EQ(qvtest::ReadFile(folder + QStringLiteral("/new.jpg")), "new");
    EXPECT_EQ(qvtest::ReadFile(folder + QStringLiteral("/kept.jpg")), "replaced");
    EXPECT_EQ(FilesIn(folder), QStringList({"kept.jpg", "new.jpg"}));
}

} // namespace
