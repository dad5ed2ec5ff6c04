/*
 * Exports invoice records to an Excel book through the shared helpers, reads the sheet back and
 * checks header texts, cell kinds and how rates, deduction tax and goods lines are written. The
 * invoice-sheet test covers a record with goods lines and one without. The goods-sheet test checks
 * one row per goods line, plus a row for a record with none. The last test exports an empty list.
 */
#include "ExcelTestSupport.h"
#include "ManageTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtest;

TEST(ManageExcelExport, InvoiceSheetIsTextWithTheLastLineRate)
{
    // Two columns share the key invoiceLists, yet the sheet shows a single 明细列表 header, so 状态
    // lands in column 4.
    const auto columns = Columns({{"invoiceNumber", "发票号码"},
                                  {"proportion", "抵扣率"},
                                  {"deductionTax", "可抵扣税额"},
                                  {"invoiceLists", "货物明细"},
                                  {"invoiceLists", "又一明细"},
                                  {"state", "状态"}});
    // Each line is a list of key:value parts. In the cell the keys come out as labels such as
    // 货物名称, the parts are joined by "." and each line ends with a newline.
    const QString lines = FlatLines({{"commodityName:笔", "specificationModel:A", "taxRate:0.13", "tax:13"},
                                     {"commodityName:纸", "unitPrice:2", "taxRate:0.09", "tax:9"}});
    const QList<InvoiceRecord> records{
        Invoice(10, {Field("invoiceNumber", "", "N1"), Field("invoiceLists", "", lines),
                     Field("state", "", "1")}),
        Invoice(20, {Field("invoiceNumber", "", "N2"), Field("amountTax", "", "￥100.00")}),
    };
    const auto book = ExportAndRead(
        MakeJob(records, columns, QStringLiteral("10,20"), {Rate(10, "0.03", 0), Rate(20, "0.09", 0.0917)}),
        true);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Text(0, 3), QStringLiteral("明细列表"));
    EXPECT_EQ(book->Text(0, 4), QStringLiteral("状态"));
    // Record 10 is given rate 0.03 and deduction 0, yet its row shows the last goods line's rate
    // 0.09 as 9.00%. Its deduction tax, 22.00, is the lines' tax 13 + 9, written as text.
    EXPECT_EQ(book->Text(1, 1), QStringLiteral("9.00% "));
    EXPECT_EQ(book->Kind(1, 2), CellKind::Text);
    EXPECT_EQ(book->Text(1, 2), QStringLiteral("22.00"));
    EXPECT_EQ(
        book->Text(1, 3),
        QStringLiteral("货物名称:笔.规格型号:A.税率:0.13.税额:13\n货物名称:纸.单价:2.税率:0.09.税额:9\n"));
    EXPECT_EQ(book->Text(1, 4), QStringLiteral("未作废"));
    // With no goods lines, record 20 takes both values from its Rate entry: 0.09 shows as 9.00%
    // and 0.0917 as 9.17. Its goods cell holds only a newline.
    EXPECT_EQ(book->Text(2, 1), QStringLiteral("9.00%"));
    EXPECT_EQ(book->Text(2, 2), QStringLiteral("9.17"));
    EXPECT_EQ(book->Text(2, 3), QStringLiteral("\n"));
}

TEST(ManageExcelExport, GoodsSheetKeepsItsWholePercents)
{
    const auto columns = Columns({{"invoiceNumber", "发票号码"}, {"invoiceLists", "货物明细"}});
    const QString lines = FlatLines({{"commodityName:笔", "quantity:2", "amount:10", "taxRate:0.015"},
                                     {"commodityName:纸", "amount:x", "taxRate:0.06"}});
    const QList<InvoiceRecord> records{
        Invoice(1, {Field("invoiceNumber", "", "N1"), Field("invoiceLists", "", lines)}),
        Invoice(20, {Field("invoiceNumber", "", "T1")}),
    };
    const auto book = ExportAndRead(MakeJob(records, columns, QStringLiteral("1,20"), {}, {}, true), true);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->LastRow(), 4);
    // Goods rates are written as whole percents with no decimals: 0.015 shows as 1% and 0.06 as
    // 6%.
    EXPECT_EQ(book->Text(1, 4), QStringLiteral("1%"));
    EXPECT_EQ(book->Text(2, 4), QStringLiteral("6%"));
    EXPECT_DOUBLE_EQ(book->Number(1, 2), 2);
    // The amount "x" is not a number and is written as 0.
    EXPECT_DOUBLE_EQ(book->Number(2, 3), 0);
    // A train ticket has no goods line and still gets its row.
    EXPECT_EQ(book->Text(3, 0), QStringLiteral("T1"));
    EXPECT_EQ(book->Kind(3, 2), CellKind::Number);
    EXPECT_DOUBLE_EQ(book->Number(3, 2), 0);
    EXPECT_EQ(book->Text(3, 4), QStringLiteral("0%"));
}

TEST(ManageExcelExport, EmptyListSavesASheetWithoutTitleRow)
{
    // With no records and a single column, the sheet has no title row at all: both the last row
    // and the last column are 0.
    const auto book =
        ExportAndRead(MakeJob({}, Columns({{"invoiceNumber", "发票号码"}}), QStringLiteral("1")), true);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->LastRow(), 0);
    EXPECT_EQ(book->LastCol(), 0);
}

} // namespace
