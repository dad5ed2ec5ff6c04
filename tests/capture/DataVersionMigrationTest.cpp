#include "capture/DataVersionMigration.h"
#include "CaptureViewFixture.h"
#include "core/Folders.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>

namespace {

class MigrationTest : public CaptureViewTest {
protected:
    MigrationTest()
    {
        for (const char* name : {"old.jpg", "loose.jpg", "setup.exe"})
            qvtest::WriteFile(GetTempWorkDir() + QString::fromLatin1(name), name);
        for (const char* name : {"old.jpg", "setup.exe"}) {
            InvoiceRecord record;
            record.imgPath = GetTempWorkDir() + QString::fromLatin1(name);
            record.origFileName = QString::fromLatin1(name);
            int id = 0;
            Store().InsertPendingInvoice(id, record);
        }
    }
    QStringList Paths()
    {
        return storetest::RawDb().Column("SELECT img_path FROM T_InvoiceBaseInfo ORDER BY ID");
    }
};

} // namespace

TEST_F(MigrationTest, AnOlderStoreGetsItsReferencedImagesCopied)
{
    EXPECT_EQ(MigrateOldImages(Store(), "2.0.5.6", "2.0.5.7"), 1);
    EXPECT_EQ(qvtest::ReadFile(GetImageDataDir() + "old.jpg"), "old.jpg");
    EXPECT_FALSE(QFile::exists(GetImageDataDir() + "loose.jpg"));
    EXPECT_FALSE(QFile::exists(GetImageDataDir() + "setup.exe"));
    EXPECT_EQ(Paths(), QStringList({GetImageDataDir() + "old.jpg", GetTempWorkDir() + "setup.exe"}));
}

TEST_F(MigrationTest, TheCurrentVersionMovesNothing)
{
    const QStringList before = Paths();
    EXPECT_EQ(MigrateOldImages(Store(), "2.0.5.7", "2.0.5.7"), 0);
    EXPECT_FALSE(QFile::exists(GetImageDataDir() + "old.jpg"));
    EXPECT_EQ(Paths(), before);
}

// The copies reach the disk, with one sync of their file system, one copy's data synced and the
// other's own error read, before any row names them; a row moves only to a copy that got there,
// and no other copy stays. A failed file system sync fails only a copy whose own sync then fails.
TEST_F(MigrationTest, TheCopiesReachTheDiskBeforeTheRowsNameThem)
{
    qvtest::WriteFile(GetTempWorkDir() + "second.png", "second.png");
    InvoiceRecord second;
    second.imgPath = GetTempWorkDir() + "second.png";
    second.origFileName = "second.png";
    int id = 0;
    Store().InsertPendingInvoice(id, second);
    const struct {
        const char* name;
        qvtest::DiskSyncFault::Failing failing;
        int only; // the one sync of its kind that fails; 0: all
        int moved;
        int fileSyncs;
    } cases[] = {
        // Rows that move nothing or less come first: a moved row names the library from then on.
        {"file system sync and each copy's own fail", qvtest::DiskSyncFault::Failing::FileSystemAndFiles, 0,
         0, 2},
        {"one copy's own sync fails", qvtest::DiskSyncFault::Failing::WrittenFile, 1, 1, 2},
        {"file system sync fails, each copy's own passes", qvtest::DiskSyncFault::Failing::FileSystem, 0, 2,
         2},
        {"disk fine", qvtest::DiskSyncFault::Failing::Nothing, 0, 2, 2},
    };
    for (const auto& c : cases) {
        QDir(GetImageDataDir()).removeRecursively();
        QDir().mkpath(GetImageDataDir());
        qvtest::DiskSyncFault disk(c.failing, EIO, c.only);
        EXPECT_EQ(MigrateOldImages(Store(), "2.0.5.6", "2.0.5.7"), c.moved) << c.name;
        EXPECT_EQ(disk.FileSyncs(), c.fileSyncs) << c.name;
        EXPECT_EQ(disk.FileSystemSyncs(), 1) << c.name;
        const QStringList paths = Paths();
        for (const QString& name : {QStringLiteral("old.jpg"), QStringLiteral("second.png")}) {
            const bool moved = paths.contains(GetImageDataDir() + name);
            EXPECT_TRUE(moved || paths.contains(GetTempWorkDir() + name)) << c.name;
            EXPECT_EQ(QFile::exists(GetImageDataDir() + name), moved) << c.name;
        }
        EXPECT_EQ(int(paths.filter(GetImageDataDir()).size()), c.moved) << c.name;
    }
}
