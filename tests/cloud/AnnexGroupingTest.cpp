/*
 * Tests GroupAnnexRecords, which reorders rows so that each attachment row sits right after the
 * invoice whose comma-separated annexid names it, and WithoutBoundAnnexRows, which then drops
 * those bound attachments. It also tests ReadFormInvoice turning one JSON form element into an
 * InvoiceRecord under two flavours. Rows carry only id, type and annexid, and ordering is checked
 * by id lists.
 */
#include "cloud/FormInvoiceReader.h"

#include <gtest/gtest.h>

namespace {

InvoiceRecord Row(int id, int type, const char* annexid)
{
    InvoiceRecord record;
    record.id = id;
    record.invoiceType = type;
    record.annexid = QString::fromLatin1(annexid);
    return record;
}

// Ids keep list order, so comparing them checks the ordering as well as membership.
QList<int> Ids(const QList<InvoiceRecord>& records)
{
    QList<int> ids;
    for (const InvoiceRecord& record : records)
        ids.append(record.id);
    return ids;
}

// Row 1 names "3,2", so 3 then 2 follow it in the order named; row 4 names nothing and keeps its
// place after them.
TEST(GroupAnnexRecords, AttachmentRowsFollowTheInvoiceThatNamesThem)
{
    const QList<InvoiceRecord> rows = {Row(1, 1, "3,2"), Row(2, kAnnexInvoiceType, "1"),
                                       Row(3, kAnnexInvoiceType, "1"), Row(4, 1, "")};
    const QList<InvoiceRecord> grouped = GroupAnnexRecords(rows);
    EXPECT_EQ(Ids(grouped), (QList<int>{1, 3, 2, 4}));
    // Only the two attachments bound to row 1 are removed, leaving 1 and 4.
    EXPECT_EQ(Ids(WithoutBoundAnnexRows(grouped)), (QList<int>{1, 4}));
}

TEST(GroupAnnexRecords, EdgeCases)
{
    struct Case {
        const char* name;
        QList<InvoiceRecord> rows;
        QList<int> grouped;
    };
    const Case cases[] = {
        {"unknown id attaches nothing", {Row(1, 1, "77"), Row(2, 1, "")}, {1, 2}},
        {"a row named twice follows the first",
         {Row(1, 1, "5"), Row(2, 1, "5"), Row(5, kAnnexInvoiceType, "1")},
         {1, 5, 2}},
        {"two commas also name id 0",
         {Row(1, 1, "3,,4"), Row(0, kAnnexInvoiceType, ""), Row(9, 1, "")},
         {1, 0, 9}},
        // E (named by A) names F: F is claimed by nobody left in the list and is kept at the end.
        {"unclaimed rows stay at the end",
         {Row(1, 1, "5"), Row(5, 1, "6"), Row(6, kAnnexInvoiceType, "5"), Row(8, 1, "")},
         {1, 5, 8, 6}},
        {"attachment without links stays in place", {Row(7, kAnnexInvoiceType, ""), Row(1, 1, "")}, {7, 1}},
        {"attachments listed before their invoices move behind them",
         {Row(10, kAnnexInvoiceType, "3"), Row(11, kAnnexInvoiceType, "3"), Row(3, 1, "11,10"),
          Row(12, kAnnexInvoiceType, "4"), Row(4, 1, "12")},
         {3, 11, 10, 4, 12}},
        // Ids far apart are looked up another way than ids close together: the same rules hold.
        {"ids far apart, negative ids and repeated ids",
         {Row(2000000000, kAnnexInvoiceType, "1000000000"), Row(1000000000, 1, "-3,2000000000"),
          Row(-7, 1, "2000000000"), Row(-3, kAnnexInvoiceType, ""), Row(-3, kAnnexInvoiceType, "x"),
          Row(-2147483647, 1, "")},
         {1000000000, -3, -3, 2000000000, -7, -2147483647}},
    };
    for (const Case& c : cases) {
        const QList<InvoiceRecord> grouped = GroupAnnexRecords(c.rows);
        EXPECT_EQ(Ids(grouped), c.grouped) << c.name;
        // Matching on both id and annexid and then comparing the type checks that each output row
        // is a whole input row and not an id paired with another row's fields.
        for (const InvoiceRecord& row : grouped) { // each row moved whole
            for (const InvoiceRecord& given : c.rows) {
                if (given.id == row.id && given.annexid == row.annexid) {
                    EXPECT_EQ(row.invoiceType, given.invoiceType) << c.name << " " << row.id;
                }
            }
        }
    }
}

// The element carries text forms of the fields: a date written with year, month and day
// characters, an amount with a unit suffix, and JSON held inside strings.
TEST(ReadFormInvoice, RailwayTicketTextsAndMissingMembers)
{
    Json::Value element;
    element["reimbId"] = 9001;
    element["invoiceType"]["value"] = kRailwayTicketType;
    element["billingDate"] = "2024年05月10日";
    element["totalAmount"] = "553.00元";
    element["linkInfo"] = "{\"ocrRecog\":{\"code\":1,\"msg\":\"ok\"},\"breakLaw\":{\"code\":2}}";
    element["allopatry"] = "[{\"from\":\"上海\",\"amount\":12.5},{\"to\":\"北京\"}]";

    const InvoiceRecord approval = ReadFormInvoice(element, FormInvoiceFlavour::Approval);
    // 2024年05月10日 becomes 2024-05-10, and 553.00元 becomes 553.00.
    EXPECT_EQ(approval.billingDate, QStringLiteral("2024-05-10"));
    EXPECT_EQ(approval.totalAmount, QStringLiteral("553.00"));
    EXPECT_EQ(approval.annexType, -1);
    // linkInfo always has eight entries here, although the text holds only two keys.
    ASSERT_EQ(approval.linkInfo.size(), 8);
    EXPECT_EQ(approval.linkInfo[2].name, QStringLiteral("税收违法失信企业"));
    ASSERT_EQ(approval.allopatry.size(), 2);
    // The numeric 12.5 comes out with six decimals, and the second leg, which has no amount, gets
    // an empty string.
    EXPECT_EQ(approval.allopatry[0].amount, QStringLiteral("12.500000"));
    EXPECT_EQ(approval.allopatry[1].amount, QString());
    EXPECT_EQ(approval.allopatry[1].to, QStringLiteral("北京"));

    // The element has no state or angle members, and the employee-list flavour fills in the values
    // checked below.
    const InvoiceRecord listed = ReadFormInvoice(element, FormInvoiceFlavour::EmployeeList);
    EXPECT_EQ(listed.examineState, -1);
    EXPECT_EQ(listed.examineStateDesc, QStringLiteral("数据异常"));
    EXPECT_EQ(listed.reimbursementState, 1);
    EXPECT_EQ(listed.reimbursementStateDesc, QStringLiteral("未提交"));
    EXPECT_EQ(listed.angle, 0);

    // Empty or unparsable embedded JSON leaves the lists empty without failing the whole read.
    element["linkInfo"] = "";
    element["allopatry"] = "[broken";
    const InvoiceRecord unparsed = ReadFormInvoice(element, FormInvoiceFlavour::Approval);
    EXPECT_TRUE(unparsed.linkInfo.isEmpty());
    EXPECT_TRUE(unparsed.allopatry.isEmpty());
}

} // namespace
