/*
 * Checks MigrationThreadProc, which reads the legacy database file at LegacyDatabasePath through
 * CLegacyDatabase and appends its rows to the store. RecordingHost stands in for the
 * IMigrationHost, recording each failure message and counting ClearBusyFlags calls. A run counts
 * as a success here when copied rows take IDs after the existing ones, vid and annexid are
 * rewritten to the new IDs, and the file moves to MigratedLegacyDatabasePath. A failed run must
 * leave the store's rows, its schema and the legacy file unchanged. MigrationThreadProc returns 0
 * in every case shown, so its outcome is read from the host and the files.
 */
#include "StoreTestSupport.h"

#include "platform/legacydb/CLegacyDatabase.h"
#include "store/MigrationThreadProc.h"

#include <QFile>

using namespace storetest;

namespace {

struct RecordingHost : IMigrationHost {
    QStringList messages;
    int cleared = 0;
    void ShowMigrationFailure(const QString& text) override { messages << text; }
    void ClearBusyFlags() override { ++cleared; }
};

// QFile::copy does not overwrite an existing file, so a file left at the legacy path must be
// removed before a new fixture is placed.
void PlaceLegacyFile(const char* fixture)
{
    ASSERT_TRUE(QFile::copy(qvtest::FixturesDir() + QStringLiteral("legacy/") + QString::fromLatin1(fixture),
                            LegacyDatabasePath()));
}

// Joins every base row's ID, vid and annexid, every detail row, and every schema object name into
// one text. Any change to rows or schema then shows up as a difference.
QString Snapshot(const RawDb& raw)
{
    return (raw.Column("SELECT ID || '|' || IFNULL(vid, 'null') || '|' || IFNULL(annexid, 'null') FROM "
                       "T_InvoiceBaseInfo") +
            raw.Column("SELECT ID || '|' || IFNULL(val, 'null') FROM T_InvoiceInfo") +
            raw.Column("SELECT name FROM sqlite_master"))
        .join(QLatin1Char('\n'));
}

} // namespace

// Rows with IDs 50 and 120 are already present, so copied detail rows must take IDs above 50 and
// copied base rows IDs 121 to 124.
TEST_F(StoreTest, LegacyDatabaseIsAppendedAndRelinkedOnce)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    raw.Insert("T_InvoiceInfo", {{"ID", 50}, {"val", "{}"}});
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 120}, {"vid", 50}, {"annexid", ""}});
    // What an earlier, broken run left behind must not link this copy's rows.
    raw.Exec("CREATE TABLE Mapping (SourceID INTEGER NOT NULL, TableName TEXT NOT NULL, OldID INTEGER NOT "
             "NULL, NewID INTEGER NOT NULL);");
    // 20 old IDs times 2 tables times 3 sources gives 120 stale mappings, all to 999. Any link
    // that picked one up would show 999.
    for (int oldId = 0; oldId < 20; ++oldId)
        for (const char* table : {"T_InvoiceInfo", "T_InvoiceBaseInfo"})
            for (int source = 0; source < 3; ++source)
                raw.Exec(QStringLiteral("INSERT INTO Mapping VALUES (%1, '%2', %3, 999);")
                             .arg(source)
                             .arg(QLatin1String(table))
                             .arg(oldId));
    PlaceLegacyFile("legacy-basic.mdb");

    RecordingHost host;
    CLegacyDatabase legacy;
    EXPECT_EQ(MigrationThreadProc(host, legacy), 0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.cleared, 1);
    EXPECT_FALSE(QFile::exists(LegacyDatabasePath()));
    EXPECT_TRUE(QFile::exists(MigratedLegacyDatabasePath()));

    const QStringList infoIds = raw.Column("SELECT ID FROM T_InvoiceInfo WHERE ID > 50 ORDER BY ID");
    ASSERT_EQ(infoIds.size(), 3);
    EXPECT_EQ(raw.Column("SELECT ID FROM T_InvoiceBaseInfo WHERE ID > 120 ORDER BY ID"),
              (QStringList{"121", "122", "123", "124"}));
    // vid points at the copied details; one that named no legacy detail becomes 0.
    EXPECT_EQ(raw.Column("SELECT vid FROM T_InvoiceBaseInfo WHERE ID > 120 ORDER BY ID"),
              (QStringList{infoIds[0], infoIds[1], infoIds[2], "0"}));
    // Links name the new IDs; one that named no legacy row becomes -1.
    EXPECT_EQ(raw.Column("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID > 120 ORDER BY ID"),
              (QStringList{"123,124", "", "121", "121,-1"}));
    // NULL stays NULL, empty text stays empty text.
    EXPECT_EQ(
        raw.Column(
            "SELECT IFNULL(voucher_path, 'null') || '|' || IFNULL(link_info, 'null') FROM T_InvoiceBaseInfo "
            "WHERE ID = 122"),
        QStringList{"null|null"});
    // Checks the value is an empty string rather than NULL.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT val IS NOT NULL AND val = '' FROM T_InvoiceInfo WHERE ID = %1")
                            .arg(infoIds[2]))
                  .toInt(),
              1);
    // A quote and non-ASCII text in a copied value arrive unchanged.
    EXPECT_EQ(raw.Value("SELECT sales_name FROM T_InvoiceBaseInfo WHERE ID = 122").toString(),
              "O'Brien 贸易");
    EXPECT_FALSE(raw.Value("SELECT name FROM sqlite_master WHERE name = 'Mapping'").isValid());

    // Migrated dates show in the month tree.
    QList<TimeNodeInfo> nodes;
    ASSERT_EQ(store.GetCreateDates(nodes), 0);
    const bool june2019 = std::any_of(nodes.begin(), nodes.end(), [](const TimeNodeInfo& n) {
        return n.yeared == 2019 && n.monthed == 6 && n.days.contains("03");
    });
    EXPECT_TRUE(june2019);

    // Nothing left to migrate on the next start.
    EXPECT_EQ(MigrationThreadProc(host, legacy), 0);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM T_InvoiceBaseInfo").toInt(), 5);
}

TEST_F(StoreTest, FailedMigrationLeavesStoreAndLegacyFileAsTheyWere)
{
    struct Case {
        const char* fixture;
        const char* what;
    };
    // A damaged file, and a second table with a column the store does not know.
    for (const Case c :
         {Case{"legacy-truncated.mdb", "damaged"}, Case{"legacy-extra.mdb", "unknown column"}}) {
        Store();
        // Clears the file the previous case left at the legacy path, because QFile::copy would not
        // replace it.
        QFile::remove(LegacyDatabasePath());
        PlaceLegacyFile(c.fixture);
        RawDb raw;
        raw.Insert("T_InvoiceBaseInfo", {{"annexid", ""}});
        const QString before = Snapshot(raw);

        RecordingHost host;
        CLegacyDatabase legacy;
        // Even on failure the call returns 0. The failure shows only as the one host message, and
        // ClearBusyFlags is still called once.
        EXPECT_EQ(MigrationThreadProc(host, legacy), 0);
        EXPECT_EQ(host.messages, QStringList{"旧数据库迁移失败，请联系客服！"}) << c.what;
        EXPECT_EQ(host.cleared, 1);
        EXPECT_TRUE(QFile::exists(LegacyDatabasePath())) << c.what;
        EXPECT_EQ(Snapshot(raw), before) << c.what;
    }
}

TEST_F(StoreTest, NoOrEmptyLegacyDatabaseMigratesNothing)
{
    Store();
    RecordingHost host;
    CLegacyDatabase legacy;
    EXPECT_EQ(MigrationThreadProc(host, legacy), 0);
    EXPECT_TRUE(host.messages.isEmpty());

    // A legacy file with no rows adds nothing and reports nothing, but is still moved to the
    // migrated path.
    PlaceLegacyFile("legacy-empty.mdb");
    EXPECT_EQ(MigrationThreadProc(host, legacy), 0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(QFile::exists(MigratedLegacyDatabasePath()));
    EXPECT_EQ(RawDb().Value("SELECT count(*) FROM T_InvoiceBaseInfo").toInt(), 0);
    // Two runs give two calls, so ClearBusyFlags is called even when there is no legacy file at
    // all.
    EXPECT_EQ(host.cleared, 2);
}
