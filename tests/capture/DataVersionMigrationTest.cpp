#include "capture/DataVersionMigration.h"
#include "CaptureViewFixture.h"
#include "core/DiskRoom.h"
#include "core/FileBatch.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/ScopeExit.h"
#include "shell/update/UpdateState.h"
#include "support/ChildProcess.h"
#include "support/DiskSyncFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/TestResets.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

namespace {

const bool g_diskRoomResets = qvtest::ResetBeforeEachTest([] { DiskRoom::SetReading({}); });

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
    // Every row names the scratch folder's file of its original name, and the library is empty.
    static void PutRowsBack()
    {
        storetest::RawDb().Exec(
            QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = '%1' || orig_file_name")
                .arg(GetTempWorkDir()));
        QDir(GetImageDataDir()).removeRecursively();
        QDir().mkpath(GetImageDataDir());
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
        {"file system sync and each copy's own fail", qvtest::DiskSyncFault::Failing::FileSystemAndFiles, 0,
         0, 2},
        {"one copy's own sync fails", qvtest::DiskSyncFault::Failing::WrittenFile, 1, 1, 2},
        {"file system sync fails, each copy's own passes", qvtest::DiskSyncFault::Failing::FileSystem, 0, 2,
         2},
        {"disk fine", qvtest::DiskSyncFault::Failing::Nothing, 0, 2, 2},
    };
    for (const auto& c : cases) {
        PutRowsBack();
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

namespace {

const char* const kNotMoved = "部分图片未能移入图片库，下次启动时将再次尝试";

int CountBusyWait(void* waits, int tries)
{
    if (tries == 0)
        ++*static_cast<int*>(waits);
    return 0;
}

// One start of the program on the store: the document opens it, the capture view comes up and
// moves what is due; the end saves what the document saves at its close. beforeView runs between.
// Where the view's store would wait its busy time-out, it counts the wait and gives up at once.
struct ProgramStart {
    CQuorvaneDoc doc;
    std::unique_ptr<CViewGetImageScanPro> view;
    int busyWaits = 0;

    explicit ProgramStart(const std::function<void(CQuorvaneDoc&)>& beforeView = {})
    {
        EXPECT_TRUE(doc.OpenStore());
        EXPECT_NE(doc.m_dbManage.Handle(), nullptr);
        sqlite3_busy_handler(doc.m_dbManage.Handle(), CountBusyWait, &busyWaits);
        if (beforeView)
            beforeView(doc);
        view = std::make_unique<CViewGetImageScanPro>(&doc);
        view->OnInitialUpdate();
    }
    ~ProgramStart() { view.reset(); }
};

// A store of an older version whose rows name the pictures of the scratch folder.
class OlderStoreTest : public MigrationTest {
protected:
    OlderStoreTest() { SetStoredVersion("2.0.5.6"); }

    static void SetStoredVersion(const char* version)
    {
        storetest::RawDb().Exec(QStringLiteral("UPDATE T_TDataVersion SET version = '%1' WHERE ID = 1")
                                    .arg(QString::fromLatin1(version)));
    }
    static std::string StoredVersion()
    {
        return storetest::RawDb()
            .Value("SELECT version FROM T_TDataVersion WHERE ID = 1")
            .toString()
            .toStdString();
    }
    // A picture of the scratch folder that a row names.
    void AddPicture(const QString& name, const QByteArray& bytes)
    {
        qvtest::WriteFile(GetTempWorkDir() + name, bytes);
        InvoiceRecord record;
        record.imgPath = GetTempWorkDir() + name;
        record.origFileName = name;
        int id = 0;
        EXPECT_EQ(Store().InsertPendingInvoice(id, record), 0);
    }
    // The rows and the store as before any start: rows naming the scratch folder, the older
    // version, no repair noted, an empty library.
    static void PutBack()
    {
        PutRowsBack();
        storetest::RawDb().Exec("DELETE FROM T_TDataVersion WHERE ID = 2");
        SetStoredVersion("2.0.5.6");
    }
    // The pictures whose rows do not name a whole copy in the library, one a line.
    static std::string NotInLibrary(const QStringList& names)
    {
        QStringList missing;
        const QStringList paths = storetest::RawDb().Column("SELECT img_path FROM T_InvoiceBaseInfo");
        for (const QString& name : names)
            if (!paths.contains(GetImageDataDir() + name) ||
                qvtest::ReadFile(GetImageDataDir() + name) != qvtest::ReadFile(GetTempWorkDir() + name))
                missing << name;
        return missing.join(u'\n').toStdString();
    }
};

// Kill points of a migration, armed in the child that runs it.
FileReplacement::Sync g_realSync = nullptr;
int g_fileSystemSyncs = 0;

int KillAtSecondFileSystemSync(int descriptor, FileReplacement::SyncKind kind)
{
    if (kind == FileReplacement::SyncKind::FileSystem && ++g_fileSystemSyncs == 2)
        std::raise(SIGKILL);
    return g_realSync(descriptor, kind);
}

void KillAtFifthRowUpdate(void*, int operation, const char*, const char*, sqlite3_int64)
{
    static int updates = 0;
    if (operation == SQLITE_UPDATE && ++updates == 5)
        std::raise(SIGKILL);
}

} // namespace

// A run killed while it copies (after the first slice took its place) or while it updates the
// rows: the store keeps its older version, so the next start moves every picture again, each row
// ends naming a whole copy in the library, and the examine-state repair of the first start is not
// run a second time.
TEST_F(OlderStoreTest, AMigrationKilledMidwayIsFinishedAtTheNextStart)
{
    QStringList names{"old.jpg"};
    for (int i = 0; i < 9; ++i) {
        QByteArray bytes = "picture" + QByteArray::number(i);
        bytes.resize(64 * 1024, '.');
        names << QStringLiteral("p%1.jpg").arg(i);
        AddPicture(names.last(), bytes);
    }
    storetest::RawDb().Exec(
        "UPDATE T_InvoiceBaseInfo SET examine_state = 2, "
        "link_info = '{\"repeatEntry\":{\"code\":2,\"msg\":\"x\"}}' WHERE orig_file_name = 'p0.jpg'");
    const auto stateOfP0 = [] {
        return storetest::RawDb()
            .Value("SELECT examine_state FROM T_InvoiceBaseInfo WHERE orig_file_name = 'p0.jpg'")
            .toInt();
    };
    const struct {
        const char* name;
        std::function<void(CQuorvaneDoc&)> arm;
    } cases[] = {
        {"killed while copying",
         [](CQuorvaneDoc&) { g_realSync = FileReplacement::SetSync(KillAtSecondFileSystemSync); }},
        {"killed while updating the rows",
         [](CQuorvaneDoc& doc) {
             sqlite3_update_hook(doc.m_dbManage.Handle(), KillAtFifthRowUpdate, nullptr);
         }},
    };
    for (const auto& c : cases) {
        PutBack();

        const qvtest::ChildEnd end = qvtest::RunInChild([&]() -> QByteArray {
            FileBatch::SetSliceLimits({3, qint64(1) << 40});
            CQuorvaneDoc doc;
            if (!doc.OpenStore())
                return "store not opened";
            c.arm(doc);
            MigrateOldImages(doc.m_dbManage, doc.FoundDataVersion(), GetAppVersion());
            return "not killed";
        });
        ASSERT_EQ(end.signal, SIGKILL) << c.name << ": " << end.report.toStdString();
        EXPECT_EQ(StoredVersion(), "2.0.5.6") << c.name;
        EXPECT_NE(NotInLibrary(names), "") << c.name;
        // The first start repaired the state; the user changed it since.
        EXPECT_EQ(stateOfP0(), 7) << c.name;
        storetest::RawDb().Exec(
            "UPDATE T_InvoiceBaseInfo SET examine_state = 3 WHERE orig_file_name = 'p0.jpg'");

        qvtest::MessageBoxRecorder boxes;
        {
            ProgramStart start;
            EXPECT_FALSE(start.doc.ImageMigrationDue()) << c.name;
        }
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        EXPECT_EQ(NotInLibrary(names), "") << c.name;
        EXPECT_EQ(StoredVersion(), "2.0.5.7") << c.name;
        EXPECT_EQ(stateOfP0(), 3) << c.name;
    }
}

// The syncs of files and folders of the image library, counted as they pass to the disk: a copy
// into the library is synced before any row names it.
FileReplacement::Sync g_passLibrarySync = nullptr;
std::atomic<int> g_librarySyncs{0};

int CountLibrarySync(int descriptor, FileReplacement::SyncKind kind)
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    if ((path + u'/').startsWith(GetImageDataDir()))
        ++g_librarySyncs;
    return g_passLibrarySync(descriptor, kind);
}

// Fails the first commit on a connection (its hook turns it into a rollback); later ones pass.
int FailOneCommit(void* failedOne)
{
    return std::exchange(*static_cast<bool*>(failedOne), true) ? 0 : 1;
}

// A picture whose copy, whose rows' update or whose commit fails (refused, or the store held by
// another program past the busy time-out) is logged, the user is told once, and the store keeps its older
// version, also through the close; the next start moves it. No copy stays that no row names. A
// held store is met before anything is copied: the window waits one busy time-out, not one per
// picture, and nothing is written into the library.
TEST_F(OlderStoreTest, APictureThatDidNotMoveIsTriedAgainAtTheNextStart)
{
    AddPicture("second.png", "second.png");
    AddPicture("third.png", "third.png");
    const QStringList pictures{"old.jpg", "second.png", "third.png"};
    const QString library = GetImageDataDir();
    const storetest::RawDb other;
    bool commitFailed = false;
    const struct {
        const char* name;
        QStringList failing;
        int busyWaits;
        bool copies;
        std::function<void(CQuorvaneDoc&)> fail;
        std::function<void()> mend;
    } cases[] = {
        {"the copies fail (a folder holds their names)",
         {"old.jpg", "second.png"},
         0,
         true,
         [&](CQuorvaneDoc&) {
             QDir().mkpath(library + "old.jpg/in");
             QDir().mkpath(library + "second.png/in");
         },
         [&] {
             QDir(library + "old.jpg").removeRecursively();
             QDir(library + "second.png").removeRecursively();
         }},
        {"the row update fails",
         {"old.jpg"},
         0,
         true,
         [](CQuorvaneDoc&) {
             storetest::RawDb().Exec(
                 "CREATE TRIGGER refuse BEFORE UPDATE OF img_path ON T_InvoiceBaseInfo "
                 "WHEN NEW.orig_file_name = 'old.jpg' BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         [] { storetest::RawDb().Exec("DROP TRIGGER refuse"); }},
        {"the store is held", pictures, 1, false, [&](CQuorvaneDoc&) { other.Exec("BEGIN EXCLUSIVE"); },
         [&] { other.Exec("COMMIT"); }},
        {"the store rolls the whole run back at one row", pictures, 0, true,
         [](CQuorvaneDoc&) {
             storetest::RawDb().Exec(
                 "CREATE TRIGGER refuse BEFORE UPDATE OF img_path ON T_InvoiceBaseInfo "
                 "WHEN NEW.orig_file_name = 'old.jpg' BEGIN SELECT RAISE(ROLLBACK, 'rolled back'); END");
         },
         [] { storetest::RawDb().Exec("DROP TRIGGER refuse"); }},
        {"the commit fails", pictures, 0, true,
         [&](CQuorvaneDoc& doc) {
             commitFailed = false;
             sqlite3_commit_hook(doc.m_dbManage.Handle(), FailOneCommit, &commitFailed);
         },
         [] {}},
    };
    for (const auto& c : cases) {
        PutBack();
        QFile::remove(GetLogFilePath());
        {
            qvtest::MessageBoxRecorder boxes;
            {
                g_librarySyncs = 0;
                g_passLibrarySync = FileReplacement::SetSync(CountLibrarySync);
                ProgramStart start(c.fail);
                FileReplacement::SetSync(g_passLibrarySync);
                EXPECT_EQ(g_librarySyncs > 0, c.copies) << c.name;
                c.mend();
                EXPECT_TRUE(start.doc.ImageMigrationDue()) << c.name;
                EXPECT_EQ(start.busyWaits, c.busyWaits) << c.name;
            }
            EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(kNotMoved)}) << c.name;
        }
        EXPECT_EQ(StoredVersion(), "2.0.5.6") << c.name;
        EXPECT_EQ(NotInLibrary(pictures), c.failing.join(u'\n').toStdString()) << c.name;
        const QString log = qvtest::ReadLogText();
        for (const QString& name : c.failing) {
            EXPECT_TRUE(log.contains(GetTempWorkDir() + name)) << c.name << " " << name.toStdString();
            EXPECT_FALSE(QFile::exists(library + name)) << c.name << ": a copy no row names";
        }

        qvtest::MessageBoxRecorder boxes;
        {
            ProgramStart start;
        }
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        EXPECT_EQ(NotInLibrary(pictures), "") << c.name;
        EXPECT_EQ(StoredVersion(), "2.0.5.7") << c.name;
    }
}

// The library has room for one picture only: it says so before the next copy, or the disk answers
// that copy with no room. Copying stops there and the pictures after it are not tried; the copy
// that reached the disk moves its rows, the box names the cause, and the next start, with room
// again, moves the rest.
TEST_F(OlderStoreTest, ALibraryWithoutRoomStopsTheCopyingThere)
{
    AddPicture("second.png", "second.png");
    AddPicture("third.png", "third.png");
    const QStringList pictures{"old.jpg", "second.png", "third.png"};
    const FileBatch::Slice slice = FileBatch::SetSliceLimits({1, qint64(1) << 40});
    const ScopeExit restoreSlice([slice] { FileBatch::SetSliceLimits(slice); });
    const QString box = QString::fromUtf8(kNotMoved) + QStringLiteral("\n磁盘空间不足：") + GetImageDataDir();
    const struct {
        const char* name;
        bool librarySaysFull; // else the disk answers the second copy's sync with ENOSPC
        int copies;
    } cases[] = {
        {"the library says it has no room for the second copy", true, 1},
        {"the disk finds no room for the second copy", false, 2},
    };
    for (const auto& c : cases) {
        PutBack();
        QFile::remove(GetLogFilePath());
        QStringList asked; // the folders whose room was read
        if (c.librarySaysFull)
            DiskRoom::SetReading([&asked](const QString& folder) {
                asked << folder;
                return asked.size() == 2 ? qint64(0) : qint64(1) << 40;
            });
        {
            qvtest::MessageBoxRecorder boxes;
            qvtest::DiskSyncFault disk(c.librarySaysFull ? qvtest::DiskSyncFault::Failing::Nothing
                                                         : qvtest::DiskSyncFault::Failing::WrittenFile,
                                       ENOSPC, 2);
            {
                ProgramStart start;
                EXPECT_TRUE(start.doc.ImageMigrationDue()) << c.name;
            }
            EXPECT_EQ(disk.FileSyncs(), c.copies) << c.name;
            EXPECT_EQ(boxes.Texts(), QStringList{box}) << c.name;
        }
        DiskRoom::SetReading({});
        EXPECT_EQ(asked, c.librarySaysFull ? QStringList(2, GetImageDataDir()) : QStringList()) << c.name;
        EXPECT_EQ(StoredVersion(), "2.0.5.6") << c.name;
        EXPECT_EQ(QString::fromStdString(NotInLibrary(pictures)).count(u'\n'), 1) << c.name;
        EXPECT_EQ(QDir(GetImageDataDir()).entryList(QDir::Files).size(), 1) << c.name;
        EXPECT_TRUE(qvtest::ReadLogText().contains(QStringLiteral("磁盘空间不足"))) << c.name;

        qvtest::MessageBoxRecorder boxes;
        {
            ProgramStart start;
        }
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        EXPECT_EQ(NotInLibrary(pictures), "") << c.name;
        EXPECT_EQ(StoredVersion(), "2.0.5.7") << c.name;
    }
}

// After a run that did not finish, the clerk captures a photo under an original name that a
// picture of the scratch folder shares (a camera's IMG_0001.jpg). The next start moves the older
// row's picture and leaves the new row, in the image library (the default one, the configured one,
// or one chosen then and left since), with its own; with the older row gone, nothing names the
// scratch picture any more and it is not copied.
TEST_F(OlderStoreTest, ARowCapturedMeanwhileUnderTheSameNameKeepsItsPicture)
{
    const QString configured = qvtest::MakeTempFolder() + "/library/";
    const QString earlier = qvtest::MakeTempFolder() + "/earlier/";
    const struct {
        const char* name;
        QString library; // the one the new row was captured into
        QString libraryAtStart;
        bool olderRowKept;
    } cases[] = {
        {"older row kept", GetImageDataDir(), GetImageDataDir(), true},
        {"older row deleted", GetImageDataDir(), GetImageDataDir(), false},
        {"captured into the configured library", configured, configured, true},
        {"captured into a library chosen earlier", earlier, GetImageDataDir(), true},
    };
    for (const auto& c : cases) {
        PutBack();
        storetest::RawDb raw;
        raw.Exec("DELETE FROM T_InvoiceBaseInfo WHERE orig_file_name = 'old.jpg'");
        if (c.olderRowKept)
            AddPicture("old.jpg", "old.jpg");
        g_SystemSetting.scanSetting.ImagePath = c.library;
        PublishSystemSetting();
        const QString captured = c.library + "2024-05-06/20240506093000123.jpg";
        QDir().mkpath(c.library + "2024-05-06");
        qvtest::WriteFile(captured, "the new photo");
        InvoiceRecord record;
        record.imgPath = captured;
        record.origFileName = "old.jpg";
        int newId = 0;
        ASSERT_EQ(Store().InsertPendingInvoice(newId, record), 0);
        g_SystemSetting.scanSetting.ImagePath = c.libraryAtStart;
        PublishSystemSetting();

        qvtest::MessageBoxRecorder boxes;
        {
            ProgramStart start;
        }
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        EXPECT_EQ(StoredVersion(), "2.0.5.7") << c.name;
        EXPECT_EQ(raw.Value(QStringLiteral("SELECT img_path FROM T_InvoiceBaseInfo WHERE ID = %1").arg(newId))
                      .toString()
                      .toStdString(),
                  captured.toStdString())
            << c.name;
        EXPECT_EQ(qvtest::ReadFile(captured), "the new photo") << c.name;
        EXPECT_EQ(
            raw.Column("SELECT img_path FROM T_InvoiceBaseInfo WHERE orig_file_name = 'old.jpg'").size(),
            c.olderRowKept ? 2 : 1)
            << c.name;
        if (c.olderRowKept)
            EXPECT_EQ(NotInLibrary({"old.jpg"}), "") << c.name;
        else
            EXPECT_FALSE(QFile::exists(GetImageDataDir() + "old.jpg")) << c.name;
    }
    g_SystemSetting.scanSetting.ImagePath = GetImageDataDir();
    PublishSystemSetting();
}

// An old row names its scratch file by any folder (the scratch folder moved, or a path written by a
// Windows version) as long as its path ends in the file's name: it moves, unless that path names a
// picture of its own (another file, with other bytes), which it keeps. A row whose path ends in
// another name is no old row of that file, whatever its original file was called: it keeps its
// path. A row that names the file in the scratch folder moves whatever its original file (an OFD's
// rendered page). None of them is a file that failed to move.
TEST_F(MigrationTest, AnOldRowNamesItsScratchFileByTheEndOfItsPath)
{
    const QString ownPicture = qvtest::MakeTempFolder() + "/old.jpg";
    const QString sameBytes = qvtest::MakeTempFolder() + "/old.jpg";
    qvtest::WriteFile(ownPicture, "another photo");
    qvtest::WriteFile(sameBytes, "old.jpg");
    const struct {
        QString path;
        const char* origFile;
        bool moves;
    } rows[] = {
        {R"(C:\Documents and Settings\clerk\Local Settings\Temp\old.jpg)", "old.jpg", true},
        {"/home/clerk/.cache/earlier-scratch/old.jpg", "old.jpg", true}, // names nothing any more
        {R"(D:\发票\2019-04-02\20190402101500123.jpg)", "old.jpg", false},
        {"/media/stick/old.jpg.bak", "old.jpg", false},
        {ownPicture, "old.jpg", false},
        {sameBytes, "old.jpg", true},
        {GetTempWorkDir() + "old.jpg", "invoice.ofd", true},
        {"/home/clerk/.cache/earlier-scratch/old.jpg", "invoice.ofd", false},
    };
    storetest::RawDb raw;
    raw.Exec("DELETE FROM T_InvoiceBaseInfo");
    QList<int> ids;
    for (const auto& row : rows) {
        InvoiceRecord record;
        record.imgPath = row.path;
        record.origFileName = QString::fromUtf8(row.origFile);
        int id = 0;
        ASSERT_EQ(Store().InsertPendingInvoice(id, record), 0);
        ids << id;
    }
    QStringList failed;
    EXPECT_EQ(MigrateOldImages(Store(), "2.0.5.6", "2.0.5.7", &failed), 1);
    EXPECT_EQ(failed, QStringList());
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(
            raw.Value(QStringLiteral("SELECT img_path FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[i]))
                .toString()
                .toStdString(),
            (rows[i].moves ? GetImageDataDir() + "old.jpg" : rows[i].path).toStdString())
            << rows[i].path.toStdString() << " " << rows[i].origFile;
    EXPECT_EQ(qvtest::ReadFile(GetImageDataDir() + "old.jpg"), "old.jpg");
    EXPECT_EQ(qvtest::ReadFile(ownPicture), "another photo");
    EXPECT_TRUE(qvtest::ReadLogText().contains(ownPicture));
}
