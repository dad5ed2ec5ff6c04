#include "capture/DataVersionMigration.h"
#include "CaptureViewFixture.h"
#include "core/Folders.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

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

// The copies reach the disk with one sync before any row names them; when they do not, no row
// moves and no copy stays.
TEST_F(MigrationTest, TheCopiesReachTheDiskOnceBeforeTheRowsNameThem)
{
    for (const auto failing :
         {qvtest::DiskSyncFault::Failing::FileSystem, qvtest::DiskSyncFault::Failing::Nothing}) {
        const bool fine = failing == qvtest::DiskSyncFault::Failing::Nothing;
        qvtest::DiskSyncFault disk(failing);
        EXPECT_EQ(MigrateOldImages(Store(), "2.0.5.6", "2.0.5.7"), fine ? 1 : 0);
        EXPECT_EQ(disk.FileSyncs(), 0);
        EXPECT_EQ(disk.FileSystemSyncs(), 1);
        EXPECT_EQ(QFile::exists(GetImageDataDir() + "old.jpg"), fine);
        EXPECT_EQ(Paths().first(), (fine ? GetImageDataDir() : GetTempWorkDir()) + "old.jpg");
    }
}
