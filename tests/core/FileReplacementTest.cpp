#include "core/FileReplacement.h"

#include "core/Folders.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Sets the process's umask while it lives; replacements read it again.
class Umask {
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) { FileReplacement::ForgetUmask(); }
    ~Umask()
    {
        ::umask(m_before);
        FileReplacement::ForgetUmask();
    }

private:
    mode_t m_before;
};

// A replaced file keeps its permission bits, never setuid, setgid or sticky: those were given to
// the content it had.
TEST(FileReplacement, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask)
{
    const QString folder = qvtest::MakeTempFolder();
    const struct {
        const char* name;
        mode_t umask;
        mode_t before; // 0: no file there yet
        mode_t after;
    } cases[] = {
        {"new.pdf", 022, 0, 0644},        {"private-new.pdf", 077, 0, 0600}, {"group-new.pdf", 002, 0, 0664},
        {"private.pdf", 022, 0600, 0600}, {"shared.pdf", 077, 0664, 0664},   {"script.sh", 022, 0755, 0755},
        {"setuid.sh", 022, 04755, 0755},  {"setgid.sh", 022, 02775, 0775},   {"sticky.pdf", 022, 01666, 0666},
    };
    for (const auto& c : cases) {
        const QString path = folder + u'/' + QLatin1String(c.name);
        if (c.before) {
            ASSERT_TRUE(qvtest::WriteFile(path, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        }
        const Umask umask(c.umask);
        ASSERT_TRUE(FileReplacement::Write(path, "new")) << c.name;
        EXPECT_EQ(qvtest::ReadFile(path), "new") << c.name;
        EXPECT_EQ(ModeOf(path), c.after) << c.name;
    }
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

using Failing = qvtest::DiskSyncFault::Failing;

// A file that does not reach the disk, or whose close fails, fails the write and leaves the older
// file; a folder that does not undoes nothing (the older file is gone), but the write is not
// reported done, since the file's name may not have reached the disk. Either way no temporary
// file stays behind.
TEST(FileReplacement, AFailedFileSyncKeepsTheOlderFileAndAFailedFolderSyncIsReported)
{
    const struct {
        const char* name;
        Failing failing;
        bool written; // reported done
        bool placed;  // the new content in place
    } cases[] = {
        {"disk fine", Failing::Nothing, true, true},
        {"file sync fails", Failing::WrittenFile, false, false},
        {"close fails", Failing::Close, false, false},
        {"folder sync fails", Failing::Folder, false, true},
    };
    for (const auto& c : cases) {
        const QString folder = qvtest::MakeTempFolder();
        const QString path = folder + QStringLiteral("/settings.xml");
        const QString source = qvtest::MakeTempFolder() + QStringLiteral("/source.jpg");
        ASSERT_TRUE(qvtest::WriteFile(path, "old"));
        ASSERT_TRUE(qvtest::WriteFile(source, "copied"));
        qvtest::DiskSyncFault disk(c.failing);

        EXPECT_EQ(FileReplacement::Write(path, "new"), c.written) << c.name;
        EXPECT_EQ(qvtest::ReadFile(path), c.placed ? "new" : "old") << c.name;
        EXPECT_EQ(FileReplacement::Copy(source, path), c.written) << c.name;
        EXPECT_EQ(qvtest::ReadFile(path), c.placed ? "copied" : "old") << c.name;
        EXPECT_EQ(FilesIn(folder), QStringList{"settings.xml"}) << c.name;
        // The written file before its rename, the folder after a rename that took place.
        EXPECT_EQ(disk.FileSyncs(), 2) << c.name;
        EXPECT_EQ(disk.FolderSyncs(), c.placed ? 2 : 0) << c.name;
    }
}

// Some FUSE and network mounts answer a sync with "not supported": the write goes on there. Any
// other error is the disk's and fails it.
TEST(FileReplacement, ASyncTheFileSystemDoesNotOfferIsNoFailure)
{
    const struct {
        const char* name;
        int error;
        bool written;
    } cases[] = {
        {"EINVAL", EINVAL, true},  {"ENOTSUP", ENOTSUP, true}, {"EOPNOTSUPP", EOPNOTSUPP, true},
        {"ENOSYS", ENOSYS, true},  {"EIO", EIO, false},        {"ENOSPC", ENOSPC, false},
        {"EDQUOT", EDQUOT, false},
    };
    for (const auto& c : cases) {
        const QString folder = qvtest::MakeTempFolder();
        const QString path = folder + QStringLiteral("/settings.xml");
        ASSERT_TRUE(qvtest::WriteFile(path, "old"));
        qvtest::DiskSyncFault disk(Failing::WrittenFile, c.error);
        EXPECT_EQ(FileReplacement::Write(path, "new"), c.written) << c.name;
        EXPECT_EQ(qvtest::ReadFile(path), c.written ? "new" : "old") << c.name;
        EXPECT_EQ(FilesIn(folder), QStringList{"settings.xml"}) << c.name;
    }
}

// Nothing is lost with a file in the scratch folder: it is never synced.
TEST(FileReplacement, AScratchFileIsNotSynced)
{
    const QString scratch = GetTempWorkDir() + QStringLiteral("scrambled.jpg");
    qvtest::DiskSyncFault disk(Failing::WrittenFile);
    EXPECT_TRUE(FileReplacement::Write(scratch, "scrambled"));
    EXPECT_EQ(qvtest::ReadFile(scratch), "scrambled");
    EXPECT_EQ(disk.FileSyncs() + disk.FolderSyncs() + disk.FileSystemSyncs(), 0);
    QFile::remove(scratch);
}

TEST(FileReplacement, ACopyFromAMissingSourceOrACommitWithoutOpenLeavesTheTarget)
{
    const QString folder = qvtest::MakeTempFolder();
    const QString path = folder + QStringLiteral("/export.jpg");
    ASSERT_TRUE(qvtest::WriteFile(path, "old"));
    EXPECT_FALSE(FileReplacement::Copy(folder + QStringLiteral("/gone.jpg"), path));
    FileReplacement unopened(path);
    EXPECT_FALSE(unopened.Commit());
    EXPECT_EQ(qvtest::ReadFile(path), "old");
    EXPECT_EQ(FilesIn(folder), QStringList{"export.jpg"});
}

} // namespace
