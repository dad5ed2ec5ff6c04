/*
 * Covers deletes by record list, the logging of a failed delete, reads and single-column updates
 * keyed by row ID, vid, path or file name, a conditional voucher path replacement, and an
 * index-served check of whether any row still names a file. Rows are seeded with explicit IDs
 * through RawDb, the store method runs, and the outcome is read back through RawDb again. LogText
 * decodes the log file as UTF-16 so the logging test can search it.
 */
#include "StoreTestSupport.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"

using namespace storetest;

namespace {

QString LogText()
{
    // The log is decoded as UTF-16 code units; size()/2 drops an odd trailing byte.
    const QByteArray bytes = qvtest::ReadFile(GetAppDataDir() + QStringLiteral("/log.txt"));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// Only id and vid are set; the delete test seeds rows where both equal the row's ID.
InvoiceRecord WithIds(int id, int vid)
{
    InvoiceRecord r;
    r.id = id;
    r.vid = vid;
    return r;
}

} // namespace

TEST_F(StoreTest, DeletesRemoveTheListedRowsAndTheirDetails)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    // Base and detail rows share IDs 5, 7 and 9, and each base row points at its detail by vid.
    for (int id : {5, 7, 9}) {
        raw.Insert("T_InvoiceInfo", {{"ID", id}, {"val", "{}"}});
        raw.Insert("T_InvoiceBaseInfo", {{"ID", id}, {"vid", id}});
    }
    const QList<InvoiceRecord> records{WithIds(5, 5), WithIds(9, 9)};
    EXPECT_EQ(store.DeleteInvoiceBaseInfo(records), 0);
    EXPECT_EQ(store.DeleteInvoiceInfo(records), 0);
    // An empty list deletes nothing and still reports success.
    EXPECT_EQ(store.DeleteInvoiceBaseInfo({}), 0);
    // Only 7, which no record listed, survives in either table.
    EXPECT_EQ(raw.Column("SELECT ID FROM T_InvoiceBaseInfo"), QStringList{"7"});
    EXPECT_EQ(raw.Column("SELECT ID FROM T_InvoiceInfo"), QStringList{"7"});
}

TEST_F(StoreTest, FailedDeletesAreLoggedOnlyWithTheLogSwitch)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 5}});
    // Every delete of a base row now fails with the message kept.
    raw.Exec("CREATE TRIGGER keep BEFORE DELETE ON T_InvoiceBaseInfo BEGIN SELECT RAISE(ABORT, 'kept'); END");

    // With the switch off the failure still returns -1 but leaves no line in the log.
    g_SystemSetting.IsWriteLog = 0;
    PublishSystemSetting();
    EXPECT_EQ(store.DeleteInvoiceBaseInfo({WithIds(5, 0)}), -1);
    EXPECT_FALSE(LogText().contains("Failed to execute statement: "));

    g_SystemSetting.IsWriteLog = 1;
    PublishSystemSetting();
    EXPECT_EQ(store.DeleteInvoiceBaseInfo({WithIds(5, 0)}), -1);
    // With the switch on, the SQLite error text follows the fixed prefix in the log.
    EXPECT_TRUE(LogText().contains("Failed to execute statement: kept"));
}

TEST_F(StoreTest, ReadsAndSingleColumnUpdatesByRowId)
{
    DatabaseManage_sqlite& store = Store();
    // With an empty detail table the max ID reads as 0 and the call still succeeds.
    int maxId = -1;
    EXPECT_EQ(store.GetMaxInvoiceInfoID(maxId), 0);
    EXPECT_EQ(maxId, 0);

    RawDb raw;
    // Detail row 3 has a NULL val, which reads back as empty text with result 0.
    raw.Insert("T_InvoiceInfo", {{"ID", 3}, {"val", QVariant()}});
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 12},
                                     {"vid", 3},
                                     {"img_path", "/lib/a.jpg"},
                                     {"orig_file_name", "a.jpg"},
                                     {"angle", 90},
                                     {"examine_state", 4},
                                     {"create_time", "2024-05-01 10:00:00"}});
    // Row 13 has a NULL image path and state 2, and row 14 has another date; together with row 12
    // they test filtering by date and state.
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 13},
                                     {"img_path", QVariant()},
                                     {"orig_file_name", "b.jpg"},
                                     {"examine_state", 2},
                                     {"create_time", "2024-05-01 11:00:00"}});
    raw.Insert("T_InvoiceBaseInfo",
               {{"ID", 14}, {"examine_state", 4}, {"create_time", "2024-05-02 11:00:00"}});
    EXPECT_EQ(store.GetMaxInvoiceInfoID(maxId), 0);
    EXPECT_EQ(maxId, 3);

    QString text = "stale";
    // text starts stale to show each call overwrites it. A found ID returns 0, and a missing ID
    // returns 1 and clears it.
    EXPECT_EQ(store.GetImagePathByID("12", text), 0);
    EXPECT_EQ(text, "/lib/a.jpg");
    EXPECT_EQ(store.GetImagePathByID("99", text), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(store.GetInvoiceInfoVal(3, text), 0);
    EXPECT_EQ(text, "");
    // A missing detail row returns 1.
    EXPECT_EQ(store.GetInvoiceInfoVal(4, text), 1);

    QStringList names, paths;
    // The IDs come as one comma-separated string; names and paths follow in that order, with the
    // NULL path read as empty.
    EXPECT_EQ(store.GetImagePathsByIDs("12,13", names, paths), 0);
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(paths, (QStringList{"/lib/a.jpg", ""}));

    int angle = -1;
    EXPECT_EQ(store.GetAngleByVid(angle, 3), 0);
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(store.UpdateAngleByVid(270, 3), 0);
    EXPECT_EQ(store.GetAngleByVid(angle, 3), 0);
    EXPECT_EQ(angle, 270);
    // An unknown vid returns -1 and leaves angle untouched.
    EXPECT_EQ(store.GetAngleByVid(angle, 77), -1);
    EXPECT_EQ(angle, 270);

    // The path update is keyed on orig_file_name and the memo update on row ID; concatenating both
    // columns checks both in one read.
    EXPECT_EQ(store.UpdateImagePathByOrigFileName("/moved/b.jpg", "b.jpg"), 0);
    EXPECT_EQ(store.UpdateMomeInfo(R"({"k":"v"})", 13), 0);
    EXPECT_EQ(raw.Value("SELECT img_path || MomeInfo FROM T_InvoiceBaseInfo WHERE ID = 13").toString(),
              R"(/moved/b.jpg{"k":"v"})");

    QList<InvoiceRecord> waiting;
    // Only row 12 matches: 13 is on the date but has state 2, and 14 has state 4 but another date.
    EXPECT_EQ(store.GetInvoicesByDateAndState("2024-05-01", waiting), 0);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].id, 12);
    EXPECT_EQ(waiting[0].imgPath, "/lib/a.jpg");
    EXPECT_EQ(waiting[0].examineState, 4);
}

// The voucher fetched for a row that kept the service's name: a row that names another voucher by
// now (a re-check stored one meanwhile) keeps it.
TEST_F(StoreTest, AFetchedVoucherIsNamedOnlyByTheRowThatStillKeptTheServicesName)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 21}, {"voucher_path", "invoiceimg-v21.pdf"}});
    raw.Insert("T_InvoiceBaseInfo", {{"ID", 22}, {"voucher_path", "/lib/rechecked_凭证.pdf"}});
    const struct {
        int id;
        int result;
        const char* stored;
    } cases[] = {{21, 0, "/lib/a_凭证.pdf"}, {22, 1, "/lib/rechecked_凭证.pdf"}, {23, 1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(store.UpdateVoucherPath(c.id, QStringLiteral("invoiceimg-v21.pdf"),
                                          QStringLiteral("/lib/a_凭证.pdf")),
                  c.result)
            << c.id;
        // Row 23 has nothing to read back.
        if (!c.stored)
            continue;
        const QString kept =
            raw.Value(QStringLiteral("SELECT voucher_path FROM T_InvoiceBaseInfo WHERE ID = %1").arg(c.id))
                .toString();
        EXPECT_EQ(kept, QString::fromUtf8(c.stored)) << c.id;
    }
}

// A delete asks this once per library file: with a million rows a scan would stall each time.
TEST_F(StoreTest, WhetherARowStillNamesAFileIsAnsweredFromIndexes)
{
    // The plan check below relies on the schema this leaves in place.
    Store(); // opened and upgraded
    const qint64 id = RawDb().Insert(QStringLiteral("T_InvoiceBaseInfo"),
                                     {{QStringLiteral("img_path"), QStringLiteral("/lib/a.jpg")},
                                      {QStringLiteral("voucher_path"), QStringLiteral("/lib/a_v.jpg")}});
    ASSERT_GT(id, 0);
    // Both the image path and the voucher path count as naming a file; b.jpg is in neither column.
    for (const char* path : {"/lib/a.jpg", "/lib/a_v.jpg", "/lib/b.jpg"}) {
        bool named = false;
        ASSERT_EQ(Store().IsFileNamedByRows(QString::fromUtf8(path), named), 0);
        EXPECT_EQ(named, QByteArray(path) != "/lib/b.jpg") << path;
    }
    sqlite3_stmt* plan = nullptr;
    // Asks SQLite for the plan of the same OR lookup; column 3 of each EXPLAIN QUERY PLAN row is
    // its step text.
    ASSERT_EQ(sqlite3_prepare_v2(RawDb().get(),
                                 "EXPLAIN QUERY PLAN SELECT ID FROM T_InvoiceBaseInfo "
                                 "WHERE img_path = 'x' OR voucher_path = 'x' LIMIT 1",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    QStringList steps;
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    // A SCAN step would mean reading the whole table, so both sides of the OR must be served by
    // index searches.
    EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("SCAN T_InvoiceBaseInfo")))
        << steps.join(u'|').toStdString();
}
