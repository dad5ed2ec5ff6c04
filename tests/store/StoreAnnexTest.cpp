/*
 * Tests the attachment links in T_InvoiceBaseInfo.annexid, where each row keeps a comma list of
 * linked IDs. UpdateAnnexLinksOfAnnexes sets an invoice's list and adds or removes the invoice's
 * ID in the attachments' own lists. UpdateAnnexLinksOfRows removes the ID from the rows given,
 * SetAnnexIdPair writes two rows' lists together, and InsertAnnexRecords and GetAnnexRecords add
 * and read attachment records. RawDb reads and writes the same file directly, and triggers added
 * through it make single steps fail so that rollback can be checked.
 */
#include "StoreTestSupport.h"

using namespace storetest;

namespace {

// Returns the annexid text of one row, read through SQL rather than through the store.
QString Links(const RawDb& raw, int id)
{
    return raw.Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
        .toString();
}

void AddRow(const RawDb& raw, int id, int type, const QString& links)
{
    raw.Insert("T_InvoiceBaseInfo", {{"ID", id}, {"invoice_type", type}, {"annexid", links}});
}

} // namespace

TEST_F(StoreTest, ConfirmingAttachmentsLinksBothWays)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    AddRow(raw, 1, 101, "");
    AddRow(raw, 7, 4, "13");
    AddRow(raw, 12, 101, "");
    AddRow(raw, 13, 101, "9");
    AddRow(raw, 14, 101, "7,9");

    // Trace: row 7 takes "12,13". Row 12 gains 7; row 13 appends it, giving "9,7"; row 14 loses 7
    // because 7 no longer lists it, giving "9". Row 1 is not touched.
    ASSERT_EQ(store.UpdateAnnexLinksOfAnnexes(7, "12,13"), 0);
    EXPECT_EQ(Links(raw, 7), "12,13");
    EXPECT_EQ(Links(raw, 12), "7");
    EXPECT_EQ(Links(raw, 13), "9,7");
    EXPECT_EQ(Links(raw, 14), "9");
    EXPECT_EQ(Links(raw, 1), "");

    // Dropping 13 from 7's list removes 7 from row 13 again.
    ASSERT_EQ(store.UpdateAnnexLinksOfAnnexes(7, "12"), 0);
    EXPECT_EQ(Links(raw, 13), "9");

    // Deleting invoice 7 leaves its attachments without it.
    ASSERT_EQ(store.UpdateAnnexLinksOfRows(7, "12,13"), 0);
    // Row 13 had already dropped 7, so it keeps "9".
    EXPECT_EQ(Links(raw, 12), "");
    EXPECT_EQ(Links(raw, 13), "9");
}

TEST_F(StoreTest, AttachmentsAreInsertedAndReadBack)
{
    DatabaseManage_sqlite& store = Store();
    // The list starts non-empty. A store without attachments must clear it and return the count 0.
    QList<InvoiceRecord> annexes{InvoiceRecord{}};
    EXPECT_EQ(store.GetAnnexRecords(annexes), 0);
    EXPECT_TRUE(annexes.isEmpty());

    InvoiceRecord file;
    file.invoiceType = 101;
    file.examineState = 3;
    file.collectionType = 1;
    file.createTime = "2024-05-01";
    file.imgPath = "/lib/annex/receipt.pdf";
    file.origFileName = "receipt.pdf";
    file.uid = 8;
    file.inputer = "张三";
    file.amountTax = "55.00";
    // Reading the record back shows that the insert overrides some fields: annexType becomes 99,
    // both amounts "0.0", collectionType 5 and inputType 1, and the upload state is set. The
    // examine state, the path and the inputer are kept.
    ASSERT_EQ(store.InsertAnnexRecords(file), 0);
    ASSERT_EQ(store.GetAnnexRecords(annexes), 1);
    ASSERT_EQ(annexes.size(), 1);
    const InvoiceRecord& a = annexes[0];
    EXPECT_EQ(a.annexType, 99);
    EXPECT_EQ(a.amountTax, "0.0");
    EXPECT_EQ(a.totalAmount, "0.0");
    EXPECT_EQ(a.uploadState, "2&&&未上传");
    EXPECT_EQ(a.collectionType, 5);
    EXPECT_EQ(a.inputType, 1);
    EXPECT_EQ(a.examineState, 3);
    EXPECT_EQ(a.imgPath, file.imgPath);
    EXPECT_EQ(a.inputer, "张三");
    EXPECT_TRUE(a.linkInfo.isEmpty());
    RawDb raw;
    // The matching detail row carries the creation time and an empty val.
    EXPECT_EQ(
        raw.Value(
               QStringLiteral("SELECT create_time || '|' || val FROM T_InvoiceInfo WHERE ID = %1").arg(a.vid))
            .toString(),
        "2024-05-01|");
}

TEST_F(StoreTest, FailingLinkStepsRollBack)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    AddRow(raw, 7, 4, "");
    AddRow(raw, 12, 101, "");
    AddRow(raw, 13, 101, "");

    // An UPDATE of a row that does not exist is done, so the pair commits.
    EXPECT_EQ(store.SetAnnexIdPair(7, "12", 99, "7"), 0);
    EXPECT_EQ(Links(raw, 7), "12");

    // From here on, any update of row 13 aborts.
    raw.Exec("CREATE TRIGGER refuse13 BEFORE UPDATE ON T_InvoiceBaseInfo WHEN NEW.ID = 13 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Both writes fail together, so row 7 keeps its old list.
    EXPECT_NE(store.SetAnnexIdPair(7, "12,13", 13, "7"), 0);
    EXPECT_EQ(Links(raw, 7), "12");
    // The step for row 12 would succeed on its own, but the abort on 13 rolls back both 12 and 7,
    // and the call returns -1.
    EXPECT_EQ(store.UpdateAnnexLinksOfAnnexes(7, "12,13"), -1);
    EXPECT_EQ(Links(raw, 7), "12");
    EXPECT_EQ(Links(raw, 12), "");
    EXPECT_EQ(store.UpdateAnnexLinksOfRows(7, "13"), -1);

    // Every insert into the base table now aborts.
    raw.Exec(
        "CREATE TRIGGER refuseAll BEFORE INSERT ON T_InvoiceBaseInfo BEGIN SELECT RAISE(ABORT, 'full'); END");
    const QVariant detailsBefore = raw.Value("SELECT count(*) FROM T_InvoiceInfo");
    InvoiceRecord file;
    file.invoiceType = 101;
    // The detail row written for the same record must roll back too, so the count of detail rows
    // stays unchanged.
    EXPECT_EQ(store.InsertAnnexRecords(file), -1);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM T_InvoiceInfo"), detailsBefore);
}
