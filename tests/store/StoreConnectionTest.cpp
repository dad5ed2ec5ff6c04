/*
 * Covers the store connection's life. The first ConnDataBase copies the template database from the
 * program folder to the per-user StorePath() and opens it in WAL mode with a 2000 ms busy timeout.
 * RunStoreStartupUpgrade adds the version table and the later columns, records the program version
 * and repairs examine states by a version comparison. The tests also cover identifier checks,
 * vacuuming on destruction and connections that open and close concurrently. RawDb reads the same
 * file directly to check the results.
 */
#include "StoreTestSupport.h"

#include "core/ProgramDir.h"
#include "store/StoreStartup.h"

#include <QFile>
#include <atomic>
#include <thread>

using namespace storetest;

TEST_F(StoreTest, FirstConnectCopiesTemplateIntoWritableWalStore)
{
    // A template shipped read-only still gives a writable per-user copy.
    QFile::setPermissions(ProgramDir() + QStringLiteral("LumdrakePro.db"), QFileDevice::ReadOwner);
    // The per-user file is missing before the connect, so the connect has to make the copy.
    DatabaseManage_sqlite store;
    ASSERT_FALSE(QFile::exists(StorePath()));
    ASSERT_EQ(store.ConnDataBase(), 0);
    // The copy is owner-writable even though the template is read-only.
    EXPECT_TRUE(QFile::permissions(StorePath()) & QFileDevice::WriteOwner);

    PreparedStatement mode(store.Handle(), QStringLiteral("PRAGMA journal_mode;"));
    ASSERT_EQ(mode.Step(), SQLITE_ROW);
    EXPECT_EQ(mode.Text(0), QStringLiteral("wal"));
    PreparedStatement timeout(store.Handle(), QStringLiteral("PRAGMA busy_timeout;"));
    ASSERT_EQ(timeout.Step(), SQLITE_ROW);
    EXPECT_EQ(timeout.Int(0), 2000);
    EXPECT_EQ(store.IsTableExist(QStringLiteral("T_InvoiceBaseInfo")), 1);
    // The connect leaves the store's write lock free.
    EXPECT_TRUE(WriteLockIsFree());
}

TEST(StoreConnection, MissingTemplateFailsAndFreesTheLock)
{
    // Points the program folder at an empty temporary folder, so no template can be found.
    qvtest::ProgramDirGuard program(qvtest::MakeTempFolder(QStringLiteral("empty-program")));
    DatabaseManage_sqlite store;
    // The failed connect reports -1, leaves the store disconnected and frees the write lock.
    EXPECT_EQ(store.ConnDataBase(), -1);
    EXPECT_FALSE(store.IsConnected());
    EXPECT_TRUE(WriteLockIsFree());
    // Every operation reports the connection's code.
    int maxId = 7;
    EXPECT_EQ(store.GetMaxInvoiceInfoID(maxId), -1);
}

TEST_F(StoreTest, IdentifiersOutsideTheSchemaAreRefused)
{
    DatabaseManage_sqlite& store = Store();
    // Table and column names outside the known schema are refused with -1 before any SQL runs.
    EXPECT_EQ(store.CreateTable(QStringLiteral("x; DROP TABLE T_InvoiceInfo")), -1);
    EXPECT_EQ(store.AddColumn(QStringLiteral("T_InvoiceBaseInfo"),
                              {{QStringLiteral("evil"), QStringLiteral("TEXT")}}),
              -1);
    // Column names are compared case-sensitively: mergepage exists, MERGEPAGE does not.
    EXPECT_EQ(store.IsColumnExist(QStringLiteral("T_InvoiceBaseInfo"), QStringLiteral("mergepage")), 1);
    EXPECT_EQ(store.IsColumnExist(QStringLiteral("T_InvoiceBaseInfo"), QStringLiteral("MERGEPAGE")), 0);
    // A name carrying quotes finds no table and does not match the condition it contains.
    EXPECT_EQ(store.IsTableExist(QStringLiteral("T_InvoiceInfo' OR '1'='1")), 0);
}

namespace {

// A store as an older program left it: the base tables without the later columns.
void CreateOldStore()
{
    // Builds only the base tables with their old columns, with no version table and none of the
    // later columns.
    RawDb raw;
    raw.Exec(QStringLiteral(
        "CREATE TABLE T_InvoiceBaseInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, amount_tax TEXT, angle int, "
        "annexid TEXT DEFAULT '', annex_type int, billing_date TEXT, check_code TEXT, collection_type int, "
        "commodity_name TEXT, create_time TEXT, img_path TEXT, input_type int, invoice_code TEXT, "
        "invoice_number TEXT, invoice_type int, org_id int, dep_id int, threeinterface int, sales_name TEXT, "
        "total_amount TEXT, uid int, vid int, examine_state int, veragain_state int, orig_file_name TEXT, "
        "purchaser_name TEXT, voucher_path TEXT, link_info TEXT, inputer TEXT);"
        "CREATE TABLE T_InvoiceInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, vid int, create_time TEXT, val "
        "TEXT);"));
}

QString Schema(const RawDb& raw)
{
    // Joins every schema statement in name order, so two snapshots can be compared as plain text.
    return raw.Column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")).join(QLatin1Char('\n'));
}

} // namespace

TEST_F(StoreTest, UpgradeAddsVersionTableAndLaterColumnsOnce)
{
    CreateOldStore();
    {
        RawDb raw;
        // An old row is added before the upgrade, so the defaults of the new columns can be
        // checked on existing data.
        raw.Exec(QStringLiteral("INSERT INTO T_InvoiceBaseInfo (img_path) VALUES ('a.jpg')"));
    }
    DatabaseManage_sqlite store;
    ASSERT_EQ(store.ConnDataBase(), 0);
    ASSERT_EQ(RunStoreStartupUpgrade(store, QStringLiteral("2.0.5.7")), 0);

    RawDb raw;
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT version FROM T_TDataVersion WHERE ID = 1")).toString(),
              QStringLiteral("2.0.5.7"));
    const QStringList columns =
        raw.Column(QStringLiteral("SELECT name FROM pragma_table_info('T_InvoiceBaseInfo')"));
    // The five later columns are appended at the end of the table, in this order.
    EXPECT_EQ(columns.mid(columns.size() - 5),
              (QStringList{"uploadstate", "MomeInfo", "OriImagePath", "fullpdf", "mergepage"}));
    // The old row's NULL fullpdf is cleared.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT fullpdf FROM T_InvoiceBaseInfo")).toInt(), 0);

    const QString before = Schema(raw);
    // Running the upgrade a second time changes no schema and adds no second version row.
    ASSERT_EQ(RunStoreStartupUpgrade(store, QStringLiteral("2.0.5.7")), 0);
    EXPECT_EQ(Schema(raw), before);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM T_TDataVersion")).toInt(), 1);
}

TEST(StoreVersions, ComparedComponentByComponent)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Missing components count as zero ("2.0" equals "2.0.0"), components compare as numbers (10
    // is more than 9), and any version is greater than the empty one.
    const Case cases[] = {{"2.0.5.7", "2.0.5.6", 1}, {"2.0.5.7", "2.0.5.7", 0}, {"2.0.5.7", "2.0.5.8", -1},
                          {"2.1.0", "2.0.5.7", 1},   {"2.0", "2.0.0", 0},       {"2.0.10", "2.0.9.9", 1},
                          {"2.0.5.7", "", 1}};
    for (const Case& c : cases) {
        const int result = CompareDottedVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result is specified, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(StoreTest, ExamineStatesAreRepairedOnlyWhenTheProgramIsNewer)
{
    struct Case {
        const char* stored;
        const char* program;
        bool repaired;
    };
    // Repairs run only when the stored data version is older than the program's.
    const Case cases[] = {{"2.0.5.6", "2.0.5.7", true},
                          {"2.0.5.7", "2.0.5.7", false},
                          {"2.0.5.8", "2.0.5.7", false},
                          {"2.0.5.7", "2.1.0", true}};
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    for (const Case& c : cases) {
        raw.Exec(QStringLiteral("DELETE FROM T_InvoiceBaseInfo"));
        // Row 1 has repeatEntry code 2 and becomes 7. Row 2 has repeatEntry code 1 and autoVer
        // code 2 and becomes 6. The NULL row, the text that is not JSON and the autoVer-only code
        // 1 stay at 2.
        raw.Exec(QStringLiteral(
            "INSERT INTO T_InvoiceBaseInfo (ID, examine_state, link_info) VALUES "
            "(1, 2, '{\"repeatEntry\":{\"code\":2,\"msg\":\"x\"},\"autoVer\":{\"code\":2,\"msg\":\"y\"}}'),"
            "(2, 2, '{\"repeatEntry\":{\"code\":1,\"msg\":\"\"},\"autoVer\":{\"code\":2,\"msg\":\"y\"}}'),"
            "(3, 2, NULL), (4, 2, 'not json'), (5, 2, '{\"autoVer\":{\"code\":1,\"msg\":\"\"}}')"));
        // The stored version is written before each start so that every case starts the same way.
        ASSERT_EQ(store.UpdateDataVersion(QString::fromLatin1(c.stored)), 0);
        ASSERT_EQ(RunStoreStartupUpgrade(store, QString::fromLatin1(c.program)), 0);
        const QStringList states =
            raw.Column(QStringLiteral("SELECT examine_state FROM T_InvoiceBaseInfo ORDER BY ID"));
        const QStringList expected =
            c.repaired ? QStringList{"7", "6", "2", "2", "2"} : QStringList{"2", "2", "2", "2", "2"};
        EXPECT_EQ(states, expected) << c.stored << " -> " << c.program;
    }
}

// While the data version waits for an older store's images to move, the next start finds it
// still older: the repairs ran already for this program version and do not run again.
TEST_F(StoreTest, ExamineStatesAreRepairedOncePerProgramVersion)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    raw.Exec(QStringLiteral("INSERT INTO T_InvoiceBaseInfo (ID, examine_state, link_info) VALUES "
                            "(1, 2, '{\"repeatEntry\":{\"code\":2,\"msg\":\"x\"}}')"));
    ASSERT_EQ(store.UpdateDataVersion(QStringLiteral("2.0.5.6")), 0);
    const struct {
        const char* program;
        int state;
    } starts[] = {{"2.0.5.7", 7}, {"2.0.5.7", 3}, {"2.0.5.8", 7}};
    for (const auto& start : starts) {
        ASSERT_EQ(RunStoreStartupUpgrade(store, QString::fromLatin1(start.program)), 0);
        EXPECT_EQ(raw.Value(QStringLiteral("SELECT examine_state FROM T_InvoiceBaseInfo")).toInt(),
                  start.state)
            << start.program;
        raw.Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET examine_state = 3")); // the user changes it
    }
    QString stored;
    ASSERT_EQ(store.GetDataVersion(stored), 0);
    EXPECT_EQ(stored, QStringLiteral("2.0.5.6"));
}

TEST_F(StoreTest, DestructionVacuumsOnlyAUsedStoreWithManyFreePages)
{
    struct Case {
        int rows;
        bool shrinks;
    };
    // Ten rows of about 2000 hex characters leave few free pages, and the store is not vacuumed.
    // Four hundred rows leave many, and destroying the store vacuums them to 0.
    for (const Case c : {Case{10, false}, Case{400, true}}) {
        {
            DatabaseManage_sqlite store;
            ASSERT_EQ(store.ConnDataBase(), 0);
            RawDb raw;
            raw.Exec(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO T_InvoiceInfo (val) SELECT hex(randomblob(1000)) FROM n")
                    .arg(c.rows));
            raw.Exec(QStringLiteral("DELETE FROM T_InvoiceInfo"));
            // The checkpoint moves the log into the main file, so the free pages are counted there
            // once the store closes.
            raw.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        RawDb raw;
        const int freePages = raw.Value(QStringLiteral("PRAGMA freelist_count")).toInt();
        if (c.shrinks)
            EXPECT_EQ(freePages, 0);
        else
            EXPECT_GT(freePages, 0);
        EXPECT_LE(freePages, 50);
    }
    // An instance that never connected leaves the per-user folder alone.
    QFile::remove(StorePath());
    {
        // This store never connects, so destroying it must not create the per-user file.
        DatabaseManage_sqlite unused;
    }
    EXPECT_FALSE(QFile::exists(StorePath()));
}

TEST_F(StoreTest, AConnectionOpenedWhileAnotherClosesWaitsForIt)
{
    // The last connection to close checkpoints the log and removes it, holding the file for a
    // moment: one opened then must wait as any statement does, not fail.
    ASSERT_EQ(DatabaseManage_sqlite().ConnDataBase(), 0);
    std::atomic<int> failures{0};
    const auto churn = [&failures] {
        for (int i = 0; i < 100; ++i) {
            DatabaseManage_sqlite store;
            if (store.ConnDataBase() != 0)
                ++failures;
        }
    };
    // Two threads each open and close 100 stores, so one thread's open often meets the other's
    // final close.
    std::thread other(churn);
    churn();
    other.join();
    // No open may fail, whichever thread is closing at that moment.
    EXPECT_EQ(failures.load(), 0);
}
