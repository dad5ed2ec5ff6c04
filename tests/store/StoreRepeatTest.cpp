/*
 * Exercises the store's repeat check, CheckRepeatEntry, against rows seeded through a second raw
 * connection. It covers three kinds of match: code and number under per-type rules, a ticket
 * number found in stored detail JSON, and page markers that merge a further page into the first
 * page's row. Each test opens the fixture's store, seeds rows with RawDb, calls the check, and
 * then compares its count, its message and any merge outputs. The merge tests chain the check with
 * SaveRecognizedInvoice, and the last one wraps both in a StoreTransaction so a failed save rolls
 * the merge back.
 */
#include "StoreTestSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "store/StoreTransaction.h"

using namespace storetest;

namespace {

// Only the invoice type is set, since the repeat rules in these tests branch on it.
InvoiceRecord OfType(int type)
{
    InvoiceRecord r;
    r.invoiceType = type;
    return r;
}

// A field item keyed by CloudName; the ticket test needs only the keys, the page tests also need
// the values.
InvoiceFieldItem Field(const QString& key, const QString& value = {})
{
    InvoiceFieldItem item;
    item.CloudName = key;
    item.value = value;
    return item;
}

// Column map for one stored base row; inputer and create_time are the values the expected repeat
// message is built from.
QVariantMap Stored(const QString& code, const QString& number, int state, int type = 4)
{
    return {{"invoice_code", code}, {"invoice_number", number}, {"examine_state", state},
            {"invoice_type", type}, {"inputer", "O'Neil 张"},   {"create_time", "2024-05-01 10:00:00"}};
}

} // namespace

TEST_F(StoreTest, RepeatByCodeAndNumberFollowsTheTypeRules)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    // The apostrophes in code and number would break a statement built by plain splicing, so a hit
    // here also shows the values reach SQL intact.
    const qint64 verified = raw.Insert("T_InvoiceBaseInfo", Stored("044'0", "12'34", 2));
    // Stored with state 3; the cases below show this row counts for type 34 but not for type 4.
    raw.Insert("T_InvoiceBaseInfo", Stored("0550", "5678", 3));

    struct Case {
        int type;
        const char* code;
        const char* number;
        int expected;
    };
    // Each case traces one rule. Type 4 finds the state-2 row (1) but not the state-3 row (0), and
    // types 34 and 38 find either. Types 99 and 101 report 0 even on a full match. A number
    // differing only by the apostrophe misses, and empty code and number find nothing.
    const Case cases[] = {{4, "044'0", "12'34", 1},   {4, "0550", "5678", 0},  {34, "0550", "5678", 1},
                          {38, "044'0", "12'34", 1},  {4, "044'0", "1234", 0}, {99, "044'0", "12'34", 0},
                          {101, "044'0", "12'34", 0}, {4, "", "", 0}};
    for (const Case& c : cases) {
        InvoiceRecord record = OfType(c.type);
        QString hit;
        // The result counts the matches found; the streamed type and code name the failing case.
        EXPECT_EQ(store.CheckRepeatEntry(record, "", c.code, c.number, false, nullptr, hit), c.expected)
            << c.type << " " << c.code;
        // The message is filled only on a hit and quotes the stored row's inputer and create_time.
        if (c.expected > 0) {
            EXPECT_EQ(hit, "重复录入(录入人：O'Neil 张,录入时间：2024-05-01 10:00:00)");
        }
    }
    // The listed invoice does not find its own row.
    InvoiceRecord listed = OfType(4);
    // With the stored row's ID, passed as the listed invoice and with the re-check flag, that row
    // is excluded, so its own code and number report 0.
    listed.id = int(verified);
    QString hit;
    EXPECT_EQ(store.CheckRepeatEntry(listed, "", "044'0", "12'34", true, &listed, hit), 0);
}

TEST_F(StoreTest, RepeatTicketIsFoundInStoredDetailsAndStopsAfterFour)
{
    // Type 20 and its field list are placed in the published settings before any search for that
    // type.
    InvoiceTypeFields train;
    train.InvoiceTypeIndex = 20;
    train.vecFields = {Field("number"), Field("price")};
    g_SystemSetting.vecInvoiceType = {train};
    PublishSystemSetting();

    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    // Five base rows each point by vid to a detail row holding the same number, which is more than
    // the check counts up to.
    for (int i = 0; i < 5; ++i) {
        const qint64 vid = raw.Insert("T_InvoiceInfo", {{"val", R"({"number":"E'123","price":"9"})"}});
        QVariantMap row = Stored("", "", 2, 20);
        row.insert("vid", vid);
        raw.Insert("T_InvoiceBaseInfo", row);
    }
    // A sixth row with a different number must never be counted.
    const qint64 otherVid = raw.Insert("T_InvoiceInfo", {{"val", R"({"number":"E999"})"}});
    QVariantMap other = Stored("", "", 2, 20);
    other.insert("vid", otherVid);
    raw.Insert("T_InvoiceBaseInfo", other);

    InvoiceRecord record = OfType(20);
    QString hit;
    // Five rows match but the result is 4, so the search stops after the fourth hit.
    EXPECT_EQ(store.CheckRepeatEntry(record, "E'123", "", "", false, nullptr, hit), 4);
    EXPECT_FALSE(hit.isEmpty());
    EXPECT_EQ(store.CheckRepeatEntry(record, "E000", "", "", false, nullptr, hit), 0);

    // A store that cannot be searched is never "no repeat".
    raw.Exec("ALTER TABLE T_InvoiceInfo RENAME TO T_Gone");
    // Renaming the detail table makes the search itself fail, and a negative result reports that
    // instead of 0.
    EXPECT_LT(store.CheckRepeatEntry(record, "E'123", "", "", false, nullptr, hit), 0);
}

namespace {

// The first page of a three-page invoice, recognised and stored, and the placeholder of its second page.
struct MultiPage {
    // ID of the first page's base row, the row a merge joins.
    qint64 firstId = 0;
    // ID of the second page's placeholder row, which the merge removes.
    qint64 placeholderId = 0;
};

// Seeds a type-9 first page whose detail JSON carries marker 1/3, plus a placeholder at the second
// page's image path. origFileName and fullpdf let the single-page test vary the file kind.
MultiPage StoreFirstPage(const RawDb& raw, const QString& origFileName = "scan.jpg", int fullpdf = 0)
{
    const qint64 vid = raw.Insert("T_InvoiceInfo", {{"val", R"({"page":"1/3"})"}});
    QVariantMap first = Stored("", "No'9", 2, 9);
    // mergepage is stored NULL, so the merged marker 1/3&2/3 checked later comes from the detail's
    // 1/3 and the new page's 2/3.
    first.insert({{"billing_date", "2024-05-01"},
                  {"vid", vid},
                  {"img_path", "/lib/p1.pdf"},
                  {"orig_file_name", origFileName},
                  {"fullpdf", fullpdf},
                  {"mergepage", QVariant()}});
    MultiPage pages;
    pages.firstId = raw.Insert("T_InvoiceBaseInfo", first);
    // The placeholder shares SecondPage's image path and is the row the merge deletes.
    pages.placeholderId =
        raw.Insert("T_InvoiceBaseInfo",
                   {{"img_path", "/lib/p2.jpg"}, {"examine_state", 4}, {"invoice_type", 99}, {"fullpdf", 0}});
    return pages;
}

// Same type, billing date and number as the stored first page; marker sets its page field, 2/3 by
// default.
InvoiceRecord SecondPage(const QString& marker = "2/3")
{
    InvoiceRecord page = OfType(9);
    page.billingDate = "2024-05-01";
    page.imgPath = "/lib/p2.jpg";
    page.fields = {Field("invoiceNumber", "No'9"), Field("page", marker)};
    return page;
}

} // namespace

TEST_F(StoreTest, FurtherPageMergesIntoTheFirstPageRow)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    const MultiPage stored = StoreFirstPage(raw);

    InvoiceRecord page = SecondPage();
    QString hit;
    QStringList mergeList;
    bool merged = false;
    // A merge is not a repeat, so the result is 0; merged is set instead, and the record is filled
    // to join the first page's row.
    ASSERT_EQ(store.CheckRepeatEntry(page, "", "", "No'9", false, nullptr, hit, &mergeList, &merged), 0);
    EXPECT_TRUE(merged);
    EXPECT_EQ(page.mergePage, "1/3&2/3");
    // pageText carries the target row's ID as text, which a merge save uses as the row to update.
    EXPECT_EQ(page.pageText, QString::number(stored.firstId));
    EXPECT_EQ(mergeList, (QStringList{"/lib/p1.pdf", "/lib/p2.jpg", "2"}));
    // The placeholder row no longer exists after the check.
    EXPECT_FALSE(
        raw.Value(QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE ID = %1").arg(stored.placeholderId))
            .isValid());

    // Once merged, the same page is a repeat.
    page.pageMerged = true;
    int id = 0;
    ASSERT_EQ(store.SaveRecognizedInvoice(id, page), 0);
    EXPECT_EQ(id, 0); // the merge branch with a target writes only that row
    InvoiceRecord again = SecondPage();
    merged = false;
    EXPECT_EQ(store.CheckRepeatEntry(again, "", "", "No'9", false, nullptr, hit, nullptr, &merged), 1);
}

TEST_F(StoreTest, SinglePagesAndWholeFilesAreRepeatsNotMerges)
{
    struct Case {
        const char* what;
        const char* marker;
        const char* origFileName;
        int fullpdf;
        bool recheck;
        int expected;
    };
    // Each case reports 1 rather than a merge: marker 1/1, no marker, a first page from a PDF with
    // fullpdf 1, and an OFD source file. Only the OFD case run as a re-check reports 0.
    const Case cases[] = {{"single page", "1/1", "scan.jpg", 0, false, 1},
                          {"no page marker", "", "scan.jpg", 0, false, 1},
                          {"pdf with text", "2/3", "scan.pdf", 1, false, 1},
                          {"ofd file", "2/3", "E.OFD", 0, false, 1},
                          {"ofd file on re-check", "2/3", "E.OFD", 0, true, 0}};
    for (const Case& c : cases) {
        // The fixture's store is reused across iterations, so the table is emptied to leave each
        // case exactly one first page.
        DatabaseManage_sqlite& store = Store();
        RawDb raw;
        raw.Exec("DELETE FROM T_InvoiceBaseInfo");
        StoreFirstPage(raw, c.origFileName, c.fullpdf);
        InvoiceRecord page = SecondPage(c.marker);
        QString hit;
        EXPECT_EQ(store.CheckRepeatEntry(page, "", "", "No'9", c.recheck, nullptr, hit), c.expected)
            << c.what;
    }
}

TEST_F(StoreTest, FailedSaveAfterAMergeLosesNoPage)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    const MultiPage stored = StoreFirstPage(raw);
    // The trigger aborts every update of base rows, so the save after the merge must fail.
    raw.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON T_InvoiceBaseInfo BEGIN SELECT RAISE(ABORT, 'disk "
             "full'); END");
    {
        // Both the merge's delete and the failing save run inside this transaction, which is never
        // committed.
        StoreTransaction transaction(store);
        ASSERT_EQ(transaction.BeginResult(), 0);
        InvoiceRecord page = SecondPage();
        QString hit;
        bool merged = false;
        // The check itself succeeds and deletes the placeholder inside the transaction.
        ASSERT_EQ(store.CheckRepeatEntry(page, "", "", "No'9", false, nullptr, hit, nullptr, &merged), 0);
        ASSERT_TRUE(merged);
        page.pageMerged = true;
        int id = 0;
        EXPECT_NE(store.SaveRecognizedInvoice(id, page), 0);
    } // not committed: rolled back
    // After the rollback the placeholder is back, so page two is not lost.
    EXPECT_TRUE(
        raw.Value(QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE ID = %1").arg(stored.placeholderId))
            .isValid());
}
