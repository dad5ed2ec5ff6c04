#include "core/FileBatch.h"

#include "core/FileReplacement.h"
#include "support/ChildProcess.h"
#include "support/DiskSyncFault.h"
#include "support/FileSystemOfType.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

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
// slice and one of a file's data (one flush of the disk's cache), then each other file's own
// error read and one sync of each folder. Until its slice is synced an older file stays in place;
// a new file has its name at once. A slice, or a run, of one file is synced by that file's own
// sync alone, a full one.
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
    EXPECT_EQ(disk.WritebackReads(), 1);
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
    EXPECT_EQ(disk.WritebackReads(), 1);
    EXPECT_EQ(disk.FolderSyncs(), 2);

    EXPECT_TRUE(FileBatch::Written(
        [&] { return FileReplacement::Write(folders.first + QStringLiteral("/list.pdf"), "list"); }));
    EXPECT_EQ(disk.FileSystemSyncs(), 1);
    EXPECT_EQ(disk.FileSyncs(), 4);
    EXPECT_EQ(disk.WritebackReads(), 1);

    // Once finished, the thread's replacements are on their own again.
    EXPECT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/later.jpg"), "later"));
    EXPECT_EQ(disk.FileSyncs(), 5);
}

// A file whose sync or close fails is removed and its older file kept. A file system's failed
// sync may come from any file on it: each file's own sync then judges it alone, and only a file
// that fails its own fails. The batch names them, and the log with their reasons. A batch that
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
        {"file system sync fails, each file's own passes", Failing::FileSystem, EIO, 0, true, {}},
        {"file system sync and each file's own fail", Failing::FileSystemAndFiles, EIO, 0, true, all},
        {"file system sync and one file's own fail", Failing::FileSystemAndFiles, EIO, 2, true, {"kept.jpg"}},
        {"disk full at the file system sync", Failing::FileSystem, ENOSPC, 0, true, {}},
        {"never finished", Failing::Nothing, 0, 0, false, all},
        {"sync not offered", Failing::FileSystem, ENOSYS, 0, true, {}},
        {"a replaced file's own sync fails", Failing::WrittenFile, EIO, 2, true, {"kept.jpg"}},
        {"a new file's own sync fails", Failing::WrittenFile, EIO, 1, true, {"new.jpg"}},
        // The temporaries' three closes come first, then the held descriptors' in the slice.
        {"a replaced file's held descriptor's close fails", Failing::Close, EIO, 5, true, {"kept.jpg"}},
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
        for (const QString& file : c.failed)
            EXPECT_TRUE(qvtest::ReadLogText().contains(folders.first + u'/' + file)) << c.name;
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

// A folder whose sync fails after its files took their places undoes nothing (the older files are
// gone), but the names placed there may not have reached the disk: those files are named failed,
// the other folder's are not.
TEST(FileBatch, AFolderThatDoesNotReachTheDiskFailsTheFilesPlacedInIt)
{
    const TwoFolders folders;
    qvtest::DiskSyncFault disk(Failing::Folder, EIO, 1);
    QStringList failed;
    {
        FileBatch batch;
        ASSERT_TRUE(folders.WriteAll());
        failed = batch.Finish().replaceInStrings(folders.first + u'/', QString());
    }
    failed.sort();
    EXPECT_EQ(failed, QStringList({"kept.jpg", "new.jpg"}));
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")), "replaced");
    EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), "new");
    EXPECT_TRUE(qvtest::ReadLogText().contains(FileReplacement::kFolderNotSynced));
}

// A written file whose temporary's close fails never takes its place: the write fails, the batch
// names it with the reason, and its older file stays.
TEST(FileBatch, AFileWhoseCloseFailsKeepsItsOlderFile)
{
    const TwoFolders folders;
    qvtest::DiskSyncFault disk(Failing::Close, EIO, 2);
    FileBatch batch;
    EXPECT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/new.jpg"), "new"));
    EXPECT_FALSE(FileReplacement::Write(folders.first + QStringLiteral("/kept.jpg"), "replaced"));
    const QList<FileBatch::Failure> failed = batch.FinishWithReasons();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].target, folders.first + QStringLiteral("/kept.jpg"));
    EXPECT_TRUE(failed[0].reason.startsWith(QStringLiteral("关闭时出错"))) << failed[0].reason.toStdString();
    EXPECT_FALSE(failed[0].noRoom);
    EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")), "old");
    EXPECT_EQ(FilesIn(folders.first), QStringList({"kept.jpg", "new.jpg"}));
    EXPECT_EQ(disk.Closes(), 3); // the two temporaries', then the one held descriptor's
}

// Only a local file system that journals its metadata reports, at a sync of the whole file
// system, each failed write of its files' metadata; elsewhere (ext2, USB sticks, FUSE and network
// mounts, unknown types) each file is synced by itself, with no sync of the file system.
TEST(FileBatch, EachFileIsSyncedByItselfWhereTheFileSystemDoesNotJournal)
{
    const struct {
        const char* type;
        bool whole;
    } cases[] = {
        {"ext4", true},  {"ext3", true},   {"xfs", true},    {"btrfs", true},    {"ext2", false},
        {"vfat", false}, {"exfat", false}, {"msdos", false}, {"fuseblk", false}, {"fuse.sshfs", false},
        {"nfs4", false}, {"cifs", false},  {"tmpfs", false}, {"", false},
    };
    for (const auto& c : cases) {
        const TwoFolders folders;
        qvtest::DiskSyncFault disk;
        const qvtest::FileSystemOfType type(c.type);
        FileBatch batch;
        ASSERT_TRUE(folders.WriteAll()) << c.type;
        EXPECT_EQ(batch.Finish(), QStringList()) << c.type;
        EXPECT_EQ(disk.FileSystemSyncs(), c.whole ? 1 : 0) << c.type;
        EXPECT_EQ(disk.FileSyncs(), 3) << c.type;
        EXPECT_EQ(disk.WritebackReads(), c.whole ? 2 : 0) << c.type;
        EXPECT_EQ(disk.Closes(), 6) << c.type;
        EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")), "new") << c.type;
    }
}

// Where a file of a slice failed, or a write was tried again for want of room, the disk is in
// trouble and one sync of the file system cannot vouch for each file: each file's own data sync
// judges it. So a file whose own sync fails where the read of its error after the file system's
// sync would pass is named failed, and its older file stays.
TEST(FileBatch, ASliceInTroubleJudgesEachFileByItsOwnSync)
{
    enum class Trouble { None, UnreadableSource, NoRoomOnce };
    const struct {
        const char* name;
        const char* type;
        Trouble trouble;
        QStringList failed;
        int fileSystemSyncs;
    } cases[] = {
        {"journalled, no trouble: the write-back read judges", "ext4", Trouble::None, {}, 1},
        {"journalled, a file of the slice failed",
         "ext4",
         Trouble::UnreadableSource,
         {"kept.jpg", "other/kept.jpg"},
         0},
        {"journalled, a write tried again for room", "ext4", Trouble::NoRoomOnce, {"kept.jpg"}, 0},
        {"not journalled", "ext2", Trouble::None, {"kept.jpg"}, 0},
    };
    for (const auto& c : cases) {
        const TwoFolders folders;
        qvtest::DiskSyncFault disk(Failing::DataSync, EIO, 2); // kept.jpg's own data sync
        const qvtest::FileSystemOfType type(c.type);
        QStringList failed;
        {
            FileBatch batch;
            ASSERT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/new.jpg"), "new")) << c.name;
            ASSERT_TRUE(FileReplacement::Write(folders.first + QStringLiteral("/kept.jpg"), "replaced"))
                << c.name;
            bool tried = false;
            EXPECT_TRUE(FileReplacement::WriteWith(folders.first + QStringLiteral("/room.jpg"),
                                                   [&](QFile& file) {
                                                       if (c.trouble == Trouble::NoRoomOnce &&
                                                           !std::exchange(tried, true)) {
                                                           errno = ENOSPC;
                                                           return false;
                                                       }
                                                       return file.write("room") == 4;
                                                   }))
                << c.name;
            const QString source = c.trouble == Trouble::UnreadableSource
                                       ? folders.first + QStringLiteral("/gone.jpg")
                                       : folders.first + QStringLiteral("/new.jpg");
            FileReplacement::Copy(source, folders.second + QStringLiteral("/kept.jpg"));
            failed = batch.Finish().replaceInStrings(folders.first + u'/', QString());
        }
        failed.sort();
        EXPECT_EQ(failed, c.failed) << c.name;
        EXPECT_EQ(disk.FileSystemSyncs(), c.fileSystemSyncs) << c.name;
        EXPECT_EQ(disk.WritebackReads(), c.fileSystemSyncs == 0 ? 0 : 3) << c.name;
        EXPECT_EQ(qvtest::ReadFile(folders.first + QStringLiteral("/kept.jpg")),
                  c.failed.contains("kept.jpg") ? "old" : "replaced")
            << c.name;
        EXPECT_EQ(qvtest::ReadFile(folders.second + QStringLiteral("/kept.jpg")),
                  c.failed.contains("other/kept.jpg") ? "old 2" : "new")
            << c.name;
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

const QByteArray kNoMount = "no file system of its own";

// In a child with a file system of bytes of its own over folder, holding eight older files: run's
// report, then which of the eight were replaced and how many temporary files stayed.
qvtest::ChildEnd ReplaceOnSmallDisk(const QString& folder, qint64 bytes,
                                    const std::function<QByteArray()>& run)
{
    return qvtest::RunInChild([&]() -> QByteArray {
        if (!qvtest::MountSmallFileSystem(folder, bytes))
            return kNoMount;
        WriteOlderFiles(folder, 8);
        QByteArray report = run() + "; replaced:";
        for (int i = 0; i < 8; ++i)
            if (qvtest::ReadFile(folder + QStringLiteral("/%1.jpg").arg(i)) == Content("new", i))
                report += ' ' + QByteArray::number(i);
        return report + "; temporaries: " + QByteArray::number(TemporariesIn(folder));
    });
}

// A run that replaces its files needs room for one slice beyond them, not for a copy of each: on
// a disk with room for eight files and two more, eight are replaced in slices of two.
TEST(FileBatch, AReplaceRunNeedsRoomForOneSliceBeyondItsFiles)
{
    const QString folder = qvtest::MakeTempFolder();
    const SmallSlices slices(2);
    const qvtest::ChildEnd end = ReplaceOnSmallDisk(folder, (8 + 2) * 64 * 1024 + 16 * 1024, [&] {
        return "failed: " + ReplaceEach(folder, 8).join(u' ').toUtf8();
    });
    if (end.report == kNoMount)
        GTEST_SKIP() << "this system gives a process no mounts of its own";
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.report.toStdString(), "failed: ; replaced: 0 1 2 3 4 5 6 7; temporaries: 0");
}

// On a disk with room for the files and less than one slice, a write that meets the full disk has
// the batch place what it holds, freeing the older files, and is tried again: every file is
// replaced. Only a file that still does not fit fails, named as one that found no room.
TEST(FileBatch, AReplaceRunOnAFullDiskPlacesWhatItHoldsAndTriesAgain)
{
    const QString folder = qvtest::MakeTempFolder();
    const SmallSlices slices(4);
    const qvtest::ChildEnd end = ReplaceOnSmallDisk(folder, (8 + 1) * 64 * 1024 + 16 * 1024, [&] {
        FileBatch batch;
        for (int i = 0; i < 8; ++i)
            FileReplacement::Write(folder + QStringLiteral("/%1.jpg").arg(i), Content("new", i));
        const bool big =
            FileReplacement::Write(folder + QStringLiteral("/big.jpg"), QByteArray(256 * 1024, 'b'));
        QByteArray report = QByteArray("big written: ") + (big ? "yes" : "no") + "; failed:";
        for (const FileBatch::Failure& failure : batch.FinishWithReasons())
            report +=
                ' ' + QFileInfo(failure.target).fileName().toUtf8() + (failure.noRoom ? " (no room)" : "");
        return report;
    });
    if (end.report == kNoMount)
        GTEST_SKIP() << "this system gives a process no mounts of its own";
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.report.toStdString(),
              "big written: no; failed: big.jpg (no room); replaced: 0 1 2 3 4 5 6 7; temporaries: 0");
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
