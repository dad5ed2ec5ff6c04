/*
 * Tests the store's write paths. These include the link_info JSON built from check results and
 * read back by StoredRecordReader, and inserts of placeholder, detail and full rows. They also
 * include edits through field items and custom fields, saving a recognised answer over its
 * placeholder, and concurrent writers on separate connections. Pending builds a placeholder
 * record, and Check and Checks build results labelled by position from kCheckResultKeys. Keys
 * lists the object-valued keys in a JSON string so tests can count and order them.
 */
#include "StoreTestSupport.h"

#include "store/CheckResultKeys.h"
#include "store/StoredRecordReader.h"

#include <QRegularExpression>
#include <thread>

using namespace storetest;

namespace {

InvoiceRecord Pending(const QString& imgPath)
{
    InvoiceRecord r;
    r.examineState = 4;
    r.invoiceType = 99;
    r.amountTax = r.totalAmount = "0.00";
    r.createTime = "2024-05-01 10:11:12";
    r.imgPath = imgPath;
    r.origFileName = "scan.jpg";
    r.collectionType = 1;
    // pdfHasText set is what makes fullpdf read 1 in the insert test.
    r.pdfHasText = true;
    return r;
}

InvoiceCheckResult Check(int position, int code, const QString& msg)
{
    // The label at a given position of kCheckResultKeys, so result i lines up with the i-th stored
    // key.
    return {code, QString::fromUtf8(kCheckResultKeys[position].label), msg};
}

QList<InvoiceCheckResult> Checks(int count)
{
    QList<InvoiceCheckResult> results;
    for (int i = 0; i < count; ++i)
        results << Check(i, 1, QStringLiteral("ok%1").arg(i));
    return results;
}

QStringList Keys(const QString& json)
{
    QStringList keys;
    // Matches only a name followed directly by an object, so the code and msg keys inside each
    // result are not counted.
    for (const auto& match : QRegularExpression(R"re("(\w+)":\{)re").globalMatch(json))
        keys << match.captured(1);
    return keys;
}

} // namespace

TEST(StoreCheckResults, LinkInfoIsWrittenByCheckNameAndReadBack)
{
    InvoiceRecord record;
    // No results build an empty string.
    EXPECT_EQ(DatabaseManage_sqlite::BuildLinkInfoJson(record), "");

    record.linkInfo = Checks(8);
    QString json = DatabaseManage_sqlite::BuildLinkInfoJson(record);
    // Eight results give nine keys, because a checkCrossYear entry with code 0 is appended after
    // them.
    EXPECT_EQ(Keys(json).size(), 9);
    EXPECT_TRUE(json.endsWith(R"("checkCrossYear":{"code":0,"msg":"不检测"}})")) << json.toStdString();

    record.linkInfo = Checks(10);
    json = DatabaseManage_sqlite::BuildLinkInfoJson(record);
    // With ten results nothing is appended, falsePrint ends the object, and reading it back
    // returns the same list.
    EXPECT_EQ(Keys(json).size(), 10);
    EXPECT_EQ(Keys(json).last(), "falsePrint");
    EXPECT_EQ(StoredRecordReader::ReadLinkInfo(json), record.linkInfo);

    // A cloud answer without "breakLaw", with an ignored warning and a message holding quotes.
    record.linkInfo = Checks(10);
    // With index 2 dropped, nine results remain, yet the reader returns ten: results are placed by
    // label, the missing slot gets its name with code 0, and the ignored-warning label still lands
    // in slot 9.
    record.linkInfo.removeAt(2);
    record.linkInfo.last() = {5, "套打发票检测[已忽略]", R"(say "hi" \ bye)"};
    const QList<InvoiceCheckResult> read =
        StoredRecordReader::ReadLinkInfo(DatabaseManage_sqlite::BuildLinkInfoJson(record));
    ASSERT_EQ(read.size(), 10);
    EXPECT_EQ(read[2].name, "税收违法失信企业");
    EXPECT_EQ(read[2].code, 0);
    EXPECT_EQ(read[3], Check(3, 1, "ok3"));
    EXPECT_EQ(read[9].code, 5);
    // The quotes and the backslash survive the round trip, so the builder escapes them.
    EXPECT_EQ(read[9].msg, R"(say "hi" \ bye)");

    // Stored keys in any order read back in the fixed order; a missing first-eight key reads as not run.
    const auto shuffled = StoredRecordReader::ReadLinkInfo(
        R"({"repeatEntry":{"code":2,"msg":"r"},"ocrRecog":{"code":1,"msg":"o"}})");
    // Only two keys are stored, yet eight slots come back: ocrRecog fills slot 0, repeatEntry
    // fills slot 7, and slot 1 is empty with code 0.
    ASSERT_EQ(shuffled.size(), 8);
    EXPECT_EQ(shuffled[0], Check(0, 1, "o"));
    EXPECT_EQ(shuffled[1], Check(1, 0, ""));
    EXPECT_EQ(shuffled[7], Check(7, 2, "r"));
}

TEST_F(StoreTest, PlaceholderDetailAndFullInsertsStoreTheirColumns)
{
    DatabaseManage_sqlite& store = Store();
    int id = -1;
    ASSERT_EQ(store.InsertPendingInvoice(id, Pending("/lib/a.jpg")), 0);
    RawDb raw;
    EXPECT_EQ(id, raw.Value("SELECT max(ID) FROM T_InvoiceBaseInfo").toInt());
    // If annexid were NULL, the || chain would yield NULL and read as <null>, so the trailing
    // empty field shows it is stored as empty text.
    EXPECT_EQ(raw.Column(
                  QStringLiteral("SELECT examine_state || '|' || invoice_type || '|' || amount_tax || '|' || "
                                 "total_amount || '|' || create_time || '|' || fullpdf || '|' || annexid "
                                 "FROM T_InvoiceBaseInfo WHERE ID = %1")
                      .arg(id)),
              QStringList{"4|99|0.00|0.00|2024-05-01 10:11:12|1|"});

    int vid = -1;
    // The apostrophe in the JSON must be stored intact.
    ASSERT_EQ(store.InsertInvoiceInfo(R"({"a":"it's"})", vid), 0);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT val FROM T_InvoiceInfo WHERE ID = %1").arg(vid)).toString(),
              R"({"a":"it's"})");
    // The detail row's create_time holds a date only.
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d{2}-\d{2}$)")
            .match(raw.Value(QStringLiteral("SELECT create_time FROM T_InvoiceInfo WHERE ID = %1").arg(vid))
                       .toString())
            .hasMatch());

    InvoiceRecord full = Pending("/lib/b.jpg");
    full.vid = vid;
    full.salesName = "O'Brien 贸易";
    full.uploadState = "2&&&未上传";
    full.linkInfo = Checks(8);
    ASSERT_EQ(store.InsertInvoiceBaseInfo(full), 0);
    // threeinterface reads 0 although the record never set it.
    EXPECT_EQ(
        raw.Column("SELECT sales_name || '|' || threeinterface || '|' || vid || '|' || create_time || '|' || "
                   "uploadstate FROM T_InvoiceBaseInfo WHERE img_path = '/lib/b.jpg'"),
        QStringList{QStringLiteral("O'Brien 贸易|0|%1|2024-05-01 10:11:12|2&&&未上传").arg(vid)});
    EXPECT_EQ(raw.Value("SELECT link_info FROM T_InvoiceBaseInfo WHERE img_path = '/lib/b.jpg'").toString(),
              DatabaseManage_sqlite::BuildLinkInfoJson(full));
}

TEST_F(StoreTest, EditedRecordTakesItsFieldValuesAndCustomFields)
{
    DatabaseManage_sqlite& store = Store();
    int id = 0;
    ASSERT_EQ(store.InsertPendingInvoice(id, Pending("/lib/a.jpg")), 0);
    InvoiceRecord listed;
    listed.id = id;

    InvoiceRecord edited;
    // Two items share a key; the later item's value is the one stored.
    InvoiceFieldItem seller{"old", "", "", "salesName", 0, 0, {}};
    InvoiceFieldItem seller2{"新 \"卖方\"", "", "", "salesName", 0, 0, {}};
    edited.fields = {seller, seller2};
    edited.amountTax = "99.00";        // no "amountTax" item: the record's own amount stands
    edited.invoiceCode = "3200191130"; // no "invoiceCode" item: an edit that blanks it
    ASSERT_EQ(store.UpdateInvoiceBaseInfo(edited, listed), 0);
    RawDb raw;
    const QString where = QStringLiteral(" FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id);
    EXPECT_EQ(raw.Value("SELECT sales_name" + where).toString(), "新 \"卖方\"");
    EXPECT_EQ(raw.Value("SELECT amount_tax" + where).toString(), "99.00");
    // total_amount keeps the placeholder's 0.00.
    EXPECT_EQ(raw.Value("SELECT total_amount" + where).toString(), "0.00");
    EXPECT_EQ(raw.Value("SELECT invoice_code" + where).toString(), "");
    // Without custom fields MomeInfo stays empty.
    EXPECT_EQ(raw.Value("SELECT MomeInfo" + where).toString(), "");

    edited.momeInfo = {{"a", "1"}, {"b", "2"}};
    ASSERT_EQ(store.UpdateInvoiceBaseInfo(edited, listed), 0);
    // Custom fields are stored as one JSON object in key order.
    EXPECT_EQ(raw.Value("SELECT MomeInfo" + where).toString(), R"({"a":"1","b":"2"})");
    // A value holding quotes and a comma must stay one value, so reading back through the query
    // returns a single key with that exact text.
    edited.momeInfo = {{"note", R"(x","evil":"y)"}};
    ASSERT_EQ(store.UpdateInvoiceBaseInfo(edited, listed), 0);
    QList<InvoiceRecord> records;
    int total = 0, pages = 0;
    store.GetQueryInvoiceInfo(2, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", records,
                              total, pages, -1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].momeInfo, (QMap<QString, QString>{{"note", R"(x","evil":"y)"}}));
}

TEST_F(StoreTest, RecognisedAnswerIsSavedOverItsPlaceholder)
{
    DatabaseManage_sqlite& store = Store();
    int pngId = 0, otherId = 0;
    ASSERT_EQ(store.InsertPendingInvoice(pngId, Pending("/lib/e-invoice.png")), 0);
    ASSERT_EQ(store.InsertPendingInvoice(otherId, Pending("/lib/other.jpg")), 0);

    InvoiceRecord answer = Pending("/lib/e-invoice.ofd");
    answer.examineState = 2;
    answer.invoiceType = 10;
    answer.invoiceNumber = "12345678";
    int id = -1;
    // An OFD page was stored under its .png image: the row is found by that path.
    ASSERT_EQ(store.SaveRecognizedInvoice(id, answer), 0);
    // id is set to the placeholder found by the image path.
    EXPECT_EQ(id, pngId);

    answer.imgPath = "/lib/e-invoice.png";
    // A second save with the .png path updates the same row: state 2 followed by the number reads
    // 212345678.
    ASSERT_EQ(store.SaveRecognizedInvoice(id, answer), 0);
    RawDb raw;
    EXPECT_EQ(raw.Value(QStringLiteral(
                            "SELECT examine_state || invoice_number FROM T_InvoiceBaseInfo WHERE ID = %1")
                            .arg(pngId))
                  .toString(),
              "212345678");

    // The merge branch with a target ID changes only that row's path, flag and page markers.
    InvoiceRecord merged = answer;
    merged.pageMerged = true;
    merged.pageText = QString::number(otherId);
    merged.imgPath = "/lib/merged.pdf";
    merged.pdfHasText = false;
    merged.mergePage = "1/2&2/2";
    ASSERT_EQ(store.SaveRecognizedInvoice(id, merged), 0);
    // examine_state stays 4 though the answer carries 2, so the merge save leaves other columns
    // alone.
    EXPECT_EQ(raw.Column(QStringLiteral(
                             "SELECT img_path || '|' || fullpdf || '|' || mergepage || '|' || examine_state "
                             "FROM T_InvoiceBaseInfo WHERE ID = %1")
                             .arg(otherId)),
              QStringList{"/lib/merged.pdf|0|1/2&2/2|4"});

    // A save that fails is reported, so the page is not left waiting as if it had been stored.
    raw.Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON T_InvoiceBaseInfo BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_NE(store.SaveRecognizedInvoice(id, answer), 0);
    // UpdateInvoiceBaseInfo reports the trigger's refusal as -2.
    answer.id = pngId;
    EXPECT_EQ(store.UpdateInvoiceBaseInfo(answer, answer), -2);
    // An update by image path that matches no row is not an error and returns 0.
    EXPECT_EQ(store.UpdateImagePathByImagePath("/none", "/x", "x"), 0);
}

TEST_F(StoreTest, ConcurrentWorkersEachWriteThroughTheirOwnConnection)
{
    // The schema is upgraded here before the workers open their own connections.
    Store();
    constexpr int kThreads = 6;
    constexpr int kRows = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &failures] {
            // Each thread builds its own store object and so writes through its own connection.
            DatabaseManage_sqlite store;
            for (int i = 0; i < kRows; ++i) {
                int id = 0, vid = 0;
                InvoiceRecord record = Pending(QStringLiteral("/lib/%1-%2.jpg").arg(t).arg(i));
                // Failures are counted in an atomic and checked once after all threads join.
                if (store.InsertPendingInvoice(id, record) != 0 || store.InsertInvoiceInfo("{}", vid) != 0)
                    ++failures;
                record.vid = vid;
                if (store.SaveRecognizedInvoice(id, record) != 0)
                    ++failures;
                QList<InvoiceRecord> page;
                int total = 0, pages = 0;
                if (store.GetQueryInvoiceInfo(2, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                              "", page, total, pages, 1) != 1)
                    ++failures;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    RawDb raw;
    // Each saved row carries a positive vid, so the count must reach 6 × 40 = 240.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM T_InvoiceBaseInfo WHERE vid > 0").toInt(), kThreads * kRows);
}
