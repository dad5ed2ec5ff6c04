/*
 * Tests that ExportToExcel turns invoice records into a workbook laid out by a template's columns,
 * then reads the saved file back with WorkbookReader or openpyxl and compares cells, headers,
 * sheet names and row counts. Each test builds records with Invoice and Field, columns with
 * Columns, and a job with MakeJob, whose later arguments carry the comma-separated invoice types
 * to export, the tax rates, the deduction rules and whether each goods line gets its own row. The
 * hooks set by SetFileOpenerHook and SetExcelSaveGate are global, so each test that installs one
 * resets it afterwards. The person fixture derives from StandinTest, whose Recorder logs requests
 * by path so that per-invoice lookups can be counted.
 */
#include "ExcelTestSupport.h"
#include "IndependentReaders.h"
#include "ManageTestSupport.h"
#include "ViewerTestSupport.h"

#include "cloud/StandinTest.h"
#include "core/CodeTables.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/excel/ExcelExport.h"
#include "manage/export/excel/GoodsLine.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgProgress.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// Built-in spreadsheet number format id for the plain "0%" percentage; tax-rate cells must carry
// it to count as percents rather than plain numbers.
constexpr int kPercentFormat = 9;

QString Text(const WorkbookReader& book, int row, int column)
{
    return book.Text(row, column);
}

// LastCol is used as an exclusive bound, so a sheet with six header cells yields six entries per
// row, blanks included as empty strings.
QStringList Row(const WorkbookReader& book, int row)
{
    QStringList texts;
    for (int c = 0; c < book.LastCol(); ++c)
        texts.append(book.Text(row, c));
    return texts;
}

// Checks that a rate is stored as a number formatted as a percent, not as text like "13%"; each
// message streams row and column so a failure names its cell.
void ExpectPercent(const WorkbookReader& book, int row, int column, double value)
{
    EXPECT_EQ(book.Kind(row, column), CellKind::Number) << row << "," << column;
    EXPECT_EQ(book.NumberFormat(row, column), kPercentFormat) << row << "," << column;
    EXPECT_NEAR(book.Number(row, column), value, 1e-9) << row << "," << column;
}

// Two goods lines flattened by FlatLines from "key:value" pieces, both at rate 0.13 with taxes 13
// and 3; reused wherever a type-1 record needs goods lines.
const QString kPenAndPaper =
    FlatLines({{"commodityName:笔", "specificationModel:A", "taxRate:0.13", "tax:13"},
               {"commodityName:纸", "specificationModel:B", "taxRate:0.13", "tax:3"}});

TEST(CaptureExcelExport, AFullLengthNameIsWrittenWholeOverTheOldBook)
{
    QV_NEED_READER(HasOpenpyxl(), "python3-openpyxl");
    // 83 three-byte characters, "a" and ".xlsx": the longest name a file system takes.
    const QString path = MakeTempFolder() + u'/' + QString(83, QChar(u'票')) + QStringLiteral("a.xlsx");
    // 83 × 3 bytes + 1 + 5 = 255 bytes of UTF-8, so the name sits exactly at the limit and any
    // longer temporary name built from it would not fit.
    ASSERT_EQ(QFileInfo(path).fileName().toUtf8().size(), 255);
    // A file with the target name already exists, so the export must replace it rather than fail
    // or write beside it.
    ASSERT_TRUE(WriteFile(path, "old"));
    const InvoiceRecord record =
        Invoice(1, {Field("invoiceCode", "", "=3100"), Field("totalAmount", "", "113.5")});
    ASSERT_TRUE(
        ExportToExcel(MakeJob({record}, Columns({{"invoiceCode", "发票代码"}, {"totalAmount", "价税合计"}}),
                              QStringLiteral("1")),
                      path, nullptr));
    const auto rows = OpenpyxlRows(path);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, QList<QStringList>({{"发票代码", "价税合计"}, {"=3100", "113.5"}}));
    // The folder holds only the finished book, so nothing extra from the save is left next to it.
    EXPECT_EQ(FilesIn(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});
}

TEST(CaptureExcelExport, GoodsSummaryIsEachRowLabelled)
{
    // Lines read as rows, a surrogate, rows that part from the "&&" pieces, a trailing "&".
    const char* goods[] = {"commodityName:笔&0_0&taxRate:0.13&&commodityName:unit纸&0_0&tax:3",
                           "commodityName:票😀&0_0&amount:1&&tax:2", "commodityName:笔&&&tax:1&0_0&quantity:2",
                           "amount:5&0_0&&&tax:1&"};
    QList<InvoiceRecord> records;
    for (const char* text : goods)
        records.append(Invoice(1, {Field("invoiceLists", "", QString::fromUtf8(text))}));
    const QString path = MakeTempFolder() + QStringLiteral("/summary.xlsx");
    ASSERT_TRUE(ExportToExcel(MakeJob(records, Columns({{"invoiceLists", "货物明细"}}), QStringLiteral("1")),
                              path, nullptr));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    // Each record is one row, and row k + 1 is used because row 0 holds the header.
    for (int k = 0; k < int(std::size(goods)); ++k) {
        const QString flat = QString::fromUtf8(goods[k]);
        QStringList rows;
        // The expected cell is built with the same helpers: FlatRowViews splits the flat text into
        // goods rows, LabelGoodsRow labels each with "," between pieces, and rows join with ";".
        for (const QStringView row : FlatRowViews(flat))
            rows.append(LabelGoodsRow(row, u","));
        EXPECT_EQ(Text(*book, k + 1, 0), rows.join(u';')) << goods[k];
    }
}

TEST(CaptureExcelExport, InvoiceSheetFollowsTheTemplate)
{
    // invoiceLists appears twice; the sheet keeps only the first, titled 明细列表 whatever the
    // template calls it, so these seven columns give the six headers checked below.
    const auto columns = Columns({{"invoiceCode", "发票代码"},
                                  {"totalAmount", "价税合计"},
                                  {"invoiceLists", "货物明细"},
                                  {"taxRate", "税率"},
                                  {"amountTax", "金额"},
                                  {"invoiceLists", "又一明细"},
                                  {"salesName", "销方"}});
    const InvoiceRecord first =
        Invoice(1, {Field("invoiceCode", "", "3100"), Field("totalAmount", "", "113.00"),
                    Field("invoiceLists", "", kPenAndPaper), Field("salesName", "", "甲")});
    const InvoiceRecord second = Invoice(
        1, {Field("invoiceCode", "", "3200"), Field("totalAmount", "", "5"), Field("amountTax", "", "5.50")});
    const QString path = MakeTempFolder() + QStringLiteral("/book.xls");
    ASSERT_TRUE(ExportToExcel(MakeJob({first, second}, columns, QStringLiteral("1")), path, nullptr));
    // An .xls name is written as .xlsx.
    const QString written = path + u'x';
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(FirstSheetName(written), QStringLiteral("发票明细"));
    const auto book = WorkbookReader::Open(written);
    ASSERT_TRUE(book);
    EXPECT_EQ(Row(*book, 0), QStringList({"发票代码", "价税合计", "明细列表", "税率", "金额", "销方"}));
    // totalAmount "113.00" is stored as the number 113, while the goods summary beside it stays
    // text.
    EXPECT_EQ(book->Kind(1, 1), CellKind::Number);
    EXPECT_DOUBLE_EQ(book->Number(1, 1), 113);
    EXPECT_EQ(book->Kind(1, 2), CellKind::Text);
    EXPECT_EQ(
        Text(*book, 1, 2),
        QStringLiteral("货物名称:笔,规格型号:A,税率:0.13,税额:13;货物名称:纸,规格型号:B,税率:0.13,税额:3"));
    // With no scalar taxRate, the column lists each goods line's rate as percent text joined by
    // ",".
    EXPECT_EQ(Text(*book, 1, 3), QStringLiteral("13%,13%"));
    // No amountTax: a blank, and the seller keeps its column.
    EXPECT_EQ(book->Kind(1, 4), CellKind::Empty);
    EXPECT_EQ(Text(*book, 1, 5), QStringLiteral("甲"));
    EXPECT_DOUBLE_EQ(book->Number(2, 4), 5.5);
    // LastRow counts rows: the header plus two records makes 3.
    EXPECT_EQ(book->LastRow(), 3);
}

TEST(CaptureExcelExport, NoInvoicesWriteTheHeaderRowAlone)
{
    const auto columns =
        Columns({{"invoiceCode", "发票代码"}, {"totalAmount", "价税合计"}, {"invoiceLists", "货物明细"}});
    // With no records neither layout renames or expands the goods column, so both give the
    // template titles unchanged and just the header row.
    for (const bool byGoods : {false, true}) {
        const auto book = ExportAndRead(MakeJob({}, columns, QStringLiteral("1"), {}, {}, byGoods));
        ASSERT_TRUE(book);
        EXPECT_EQ(Row(*book, 0), QStringList({"发票代码", "价税合计", "货物明细"}));
        EXPECT_EQ(book->LastRow(), 1);
    }
}

TEST(CaptureExcelExport, DeductionColumnsOfTheInvoiceSheet)
{
    const auto columns = Columns({{"proportion", "抵扣率"}, {"deductionTax", "可抵扣税额"}});
    // Types 20 and 27 carry 0.0917 in the third argument, types 1 and 10 carry 0; rule 0 names the
    // toll item 通行费.
    const QList<TaxRateInfo> rates{Rate(1, "0.13", 0), Rate(10, "0.03", 0), Rate(27, "0.09", 0.0917),
                                   Rate(20, "0.09", 0.0917)};
    const QList<DeductInfo> rules{Rule(0, "通行费", {})};
    const QString tollAndOffice = FlatLines({{"commodityName:通行费", "taxRate:0.03", "tax:3"},
                                             {"commodityName:办公用品", "taxRate:0.13", "tax:13"}});
    // "A" sorts before "B": the 13% line comes first.
    const QString twoRates = FlatLines(
        {{"commodityName:A", "taxRate:0.13", "tax:13"}, {"commodityName:B", "taxRate:0.03", "tax:3"}});
    const QList<InvoiceRecord> records{
        Invoice(27, {Field("internationalFlag", "", "国际"), Field("name", "", "张三"),
                     Field("totalAmount", "", "100")}),
        Invoice(10, {Field("invoiceLists", "", tollAndOffice)}),
        Invoice(1, {Field("invoiceLists", "", twoRates)}),
        Invoice(27, {Field("name", "", "张三"), Field("totalAmount", "", "100"),
                     Field("fuelSurcharge", "", "10")}),
        Invoice(20, {Field("amountTax", "", "100")}),
    };
    const auto book = ExportAndRead(MakeJob(records, columns, QStringLiteral("1,10,20,27"), rates, rules));
    ASSERT_TRUE(book);
    // The flight marked 国际 gets neither a rate nor a deduction.
    EXPECT_EQ(book->Kind(1, 0), CellKind::Empty);
    EXPECT_EQ(book->Kind(1, 1), CellKind::Empty);
    // The type-10 record's rate text shows only the toll line's 3.00% (with a trailing space), yet
    // its deduction, 16, equals both lines' tax, 3 + 13.
    EXPECT_EQ(Text(*book, 2, 0), QStringLiteral("3.00% "));
    EXPECT_DOUBLE_EQ(book->Number(2, 1), 16);
    // Both rates appear in line order, and the deduction again sums the taxes, 13 + 3 = 16.
    EXPECT_EQ(Text(*book, 3, 0), QStringLiteral("13.00% ,3.00% "));
    EXPECT_DOUBLE_EQ(book->Number(3, 1), 16);
    EXPECT_EQ(Text(*book, 4, 0), QStringLiteral("9.00%"));
    // (100 + 10 fuel surcharge) × 0.0917 = 10.087, written as 10.09, while the rate text reads
    // 9.00% with no trailing space.
    EXPECT_DOUBLE_EQ(book->Number(4, 1), 10.09);
    // A train ticket without a passenger's name counts nothing.
    EXPECT_EQ(book->Kind(5, 0), CellKind::Empty);
    EXPECT_EQ(book->Kind(5, 1), CellKind::Empty);
}

// Each cell of a row as the reader sees it: text as it stands, a number as "#<value>", a percent
// as "%<value>", a blank as "".
QStringList Cells(const WorkbookReader& book, int row)
{
    QStringList cells;
    for (int c = 0; c < book.LastCol(); ++c) {
        // Only the number format separates a percent from a plain number; QString::number gives
        // the short form, so 113.5 becomes "#113.5".
        if (book.Kind(row, c) == CellKind::Number)
            cells.append((book.NumberFormat(row, c) == kPercentFormat ? u'%' : u'#') +
                         QString::number(book.Number(row, c)));
        else
            cells.append(book.Text(row, c));
    }
    return cells;
}

TEST(CaptureExcelExport, InvoiceSheetColumnsFollowEachRecordsType)
{
    // The same column reads a different source depending on the record's type: goods lines or
    // flights, a scalar tax rate, a remark that is a goods-line cell on type 38, an attachment's
    // own type texts.
    const auto columns = Columns({{"invoiceCode", "代码"},  {"state", "状态"},
                                  {"inputTime", "录入"},    {"inputType", "方式"},
                                  {"cause", "事由"},        {"examineState", "查验"},
                                  {"ReasonErr", "原因"},    {"No", "序号"},
                                  {"origFileName", "文件"}, {"remarks", "备注"},
                                  {"checkCode", "校验码"},  {"项目", "项目"},
                                  {"invoiceType", "类型"},  {"annexType", "附件类型"},
                                  {"isCheck", "查"},        {"commodityName", "货物"},
                                  {"taxRate", "税率"},      {"from", "出发"},
                                  {"totalAmount", "金额"},  {"seat", "席别"}});
    InvoiceRecord goods =
        Invoice(1, {Field("invoiceCode", "", "3100"), Field("state", "", "2"), Field("remarks", "", "首个"),
                    Field("remarks", "", "次个"), Field("totalAmount", "", "113.50"),
                    Field("invoiceLists", "", kPenAndPaper)});
    goods.createTime = QStringLiteral("2024-03-01");
    goods.inputTypeDesc = QStringLiteral("扫描录入");
    goods.cause = QStringLiteral("出差");
    goods.examineState = 1;
    // Only the Failed entry reaches the 原因 column, written as "税局:不一致".
    goods.linkInfo = {{InvoiceCheckResult::Failed, QStringLiteral("税局"), QStringLiteral("不一致")},
                      {InvoiceCheckResult::Passed, QStringLiteral("重复"), QStringLiteral("无")}};
    goods.rowIndex = 7;
    goods.origFileName = QStringLiteral("a.pdf");
    goods.checkCode = QStringLiteral("12345");
    goods.momeInfo.insert(QStringLiteral("项目"), QStringLiteral("甲项目"));
    const InvoiceRecord remarkLines = Invoice(
        38, {Field("remarks", "", "不读"),
             Field("invoiceLists", "", FlatLines({{"commodityName:药", "remarks:甲"}, {"remarks:乙"}}))});
    const InvoiceRecord flights =
        Invoice(27, {Field("seat", "", "经济舱"),
                     Field("flights", "", FlatLines({{"from:上海", "seat:F"}, {"from:北京", "seat:Y"}}))});
    const InvoiceRecord scalarRate = Invoice(3, {Field("taxRate", "", "0.09"), Field("seat", "", "二等")});
    InvoiceRecord attachment = Invoice(kInvoiceAttachment, {Field("invoiceType", "", "1")});
    attachment.annexTypeDesc = QStringLiteral("合同");
    const auto book = ExportAndRead(MakeJob({goods, remarkLines, flights, scalarRate, attachment}, columns,
                                            QStringLiteral("1,3,27,38,101")));
    ASSERT_TRUE(book);
    // A header plus one row for each of the five records.
    ASSERT_EQ(book->LastRow(), 6);
    // Row 1: state 2 reads 作废, input type 扫描录入 is cut to 扫描, examineState 1 reads 审核失败, only the
    // first remark shows, and goods lines give names and percent rates. Type 38 reads remarks from
    // its goods lines and leaves "药," for the nameless second line. Type 27 reads from and seat
    // from its flights, not its own seat. Type 3 writes taxRate "0.09" as text and leaves seat
    // blank. The attachment shows 附件 and 合同. Other records read 未知 and row number 0.
    const QStringList expected{"3100|作废|2024-03-01|扫描|出差|审核失败|税局:不一致|7|a.pdf|首个|12345|"
                               "甲项目|||是|笔,纸|13%,13%||#113.5|",
                               "|||||未知||0||甲,乙|||||是|药,||||", "|||||未知||0|||||||是|||上海,北京||F,Y",
                               "|||||未知||0|||||||是||0.09|||", "|||||未知||0|||||附件|合同|是|||||"};
    for (int row = 1; row < 6; ++row)
        EXPECT_EQ(Cells(*book, row).join(u'|'), expected[row - 1]) << row;
}

TEST(CaptureExcelExport, GoodsSheetWritesOneRowPerLine)
{
    const auto columns = Columns({{"invoiceNumber", "发票号码"},
                                  {"commodityName", "货物或应税劳务名称"},
                                  {"commodityName", "项目名称"},
                                  {"amount", "金额"},
                                  {"taxRate", "税率"},
                                  {"invoiceLists", "明细"}});
    const QString lines = FlatLines({{"commodityName:笔", "amount:10", "taxRate:13%", "quantity:2"},
                                     {"commodityName:纸", "amount:20", "taxRate:0.13"},
                                     {"commodityName:墨", "amount:30", "taxRate:0.06", "quantity:1"}});
    const QList<InvoiceRecord> records{
        Invoice(1, {Field("invoiceNumber", "", "N1"), Field("invoiceLists", "", lines)}),
        Invoice(14, {Field("invoiceNumber", "", "N2"),
                     Field("invoiceLists", "",
                           FlatLines({{"commodityName:通行费", "amount:5", "taxRate:0.03"}}))}),
        Invoice(27, {Field("invoiceNumber", "", "N3"),
                     Field("flights", "", FlatLines({{"from:上海", "to:北京"}, {"from:北京", "to:上海"}}))}),
    };
    const QString path = MakeTempFolder() + QStringLiteral("/goods.xlsx");
    ASSERT_TRUE(
        ExportToExcel(MakeJob(records, columns, QStringLiteral("1,14,27"), {}, {}, true), path, nullptr));
    EXPECT_EQ(FirstSheetName(path), QStringLiteral("货物明细"));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    // Template titles come first, then invoiceLists becomes the four sub-columns 货物名称, 数量, 金额 and
    // 税率.
    EXPECT_EQ(Row(*book, 0), QStringList({"发票号码", "货物或应税劳务名称", "项目名称", "金额", "税率",
                                          "货物名称", "数量", "金额", "税率"}));
    // Three goods lines, one toll line and two flights give six rows under the header.
    EXPECT_EQ(book->LastRow(), 7);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Text(*book, row, 0), QStringLiteral("N1"));
    // The type-1 record fills 货物或应税劳务名称 and leaves 项目名称 blank, the reverse of the toll invoice
    // below.
    EXPECT_EQ(Text(*book, 2, 1), QStringLiteral("纸"));
    EXPECT_EQ(book->Kind(2, 2), CellKind::Empty);
    EXPECT_DOUBLE_EQ(book->Number(2, 3), 20);
    ExpectPercent(*book, 1, 4, 0.13);
    // "13%" and "0.13" both end up as the percent 0.13.
    ExpectPercent(*book, 2, 4, 0.13);
    ExpectPercent(*book, 3, 8, 0.06);
    // An empty quantity in the goods sub-columns is the number 0.
    EXPECT_EQ(book->Kind(2, 6), CellKind::Number);
    EXPECT_DOUBLE_EQ(book->Number(2, 6), 0);
    // A toll invoice fills the 项目名称 set only.
    EXPECT_EQ(book->Kind(4, 1), CellKind::Empty);
    EXPECT_EQ(Text(*book, 4, 2), QStringLiteral("通行费"));
    // Two flights, two rows.
    EXPECT_EQ(Text(*book, 5, 0), QStringLiteral("N3"));
    EXPECT_EQ(Text(*book, 6, 0), QStringLiteral("N3"));
}

TEST(CaptureExcelExport, GoodsSheetDeductsLinesByTheRules)
{
    const auto columns = Columns({{"proportion", "抵扣率"}, {"deductionTax", "可抵扣税额"}});
    const QString lines = FlatLines({{"commodityName:*运输服务*客运服务费", "taxRate:9%", "tax:9.17"},
                                     {"commodityName:*餐饮服务*餐费", "taxRate:6%", "tax:6"}});
    ExcelExportJob job =
        MakeJob({Invoice(10, {Field("invoiceLists", "", lines)})}, columns, QStringLiteral("10"),
                {Rate(10, "0.09", 0)}, {Rule(1, "运输服务", {"客运"})}, true);
    // With the rule for 运输服务 keyed by 客运 and the template's rule text 运输, the passenger-transport
    // line deducts its own 9% rate and 9.17 tax while the meal line gets blanks.
    job.exportTemplate.exportRules = QStringLiteral("运输");
    const auto book = ExportAndRead(job);
    ASSERT_TRUE(book);
    ExpectPercent(*book, 1, 0, 0.09);
    EXPECT_DOUBLE_EQ(book->Number(1, 1), 9.17);
    EXPECT_EQ(book->Kind(2, 0), CellKind::Empty);
    EXPECT_EQ(book->Kind(2, 1), CellKind::Empty);
}

TEST(CaptureExcelExport, CancelKeepsTheRowsWritten)
{
    const auto columns = Columns({{"invoiceNumber", "发票号码"}, {"name", "报销人"}});
    QList<InvoiceRecord> records;
    for (int i = 0; i < 10; ++i)
        records.append(Invoice(1, {Field("invoiceNumber", "", QString::number(i))}, 100 + i, 5));
    CDlgProgress progress;
    ExcelExportJob job = MakeJob(records, columns, QStringLiteral("1"));
    job.progress = &progress;
    int asked = 0;
    // Called once per record; on the third call it closes the progress dialog, which cancels the
    // rest of the export.
    job.reimbursingUser = [&](int) {
        if (++asked == 3)
            progress.CloseDialog();
        return QStringLiteral("孙员工");
    };
    const QString path = MakeTempFolder() + QStringLiteral("/book.xlsx");
    ASSERT_TRUE(ExportToExcel(job, path, nullptr));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    // The header and three rows: the record being written when the dialog closed is still saved,
    // and ExportToExcel still returns true.
    EXPECT_EQ(book->LastRow(), 4);
    EXPECT_EQ(Text(*book, 3, 0), QStringLiteral("2"));
}

TEST(CaptureExcelExport, FailedSaveIsReportedAndOpensNothing)
{
    MessageBoxRecorder boxes;
    QStringList opened;
    SetFileOpenerHook([&opened](const QString& path) { opened.append(path); });
    const QString folder = MakeTempFolder();
    // A plain file where a folder is expected makes the target path impossible to create.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/notAFolder"), "x"));
    ExcelExportJob job =
        MakeJob({Invoice(1, {})}, Columns({{"invoiceCode", "发票代码"}}), QStringLiteral("1"));
    job.openAfterExport = true;
    EXPECT_FALSE(ExportToExcel(job, folder + QStringLiteral("/notAFolder/book.xlsx"), nullptr));
    // Exactly one message box reports the failure, and openAfterExport opens nothing.
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // A record of a type the template leaves out still lets the dialog close by itself.
    job.records.append(Invoice(4, {}));
    const QString path = folder + QStringLiteral("/book.xlsx");
    EXPECT_TRUE(ExportToExcel(job, path, nullptr));
    // After a successful save the opener hook gets the exact saved path.
    EXPECT_EQ(opened, QStringList{path});
    SetFileOpenerHook(nullptr);
}

// Saving compresses the whole workbook: the window runs its events meanwhile, and the file opens
// once it is saved.
TEST(CaptureExcelExport, TheWorkbookIsSavedOffTheUiThread)
{
    std::atomic<bool> onUiThread{false};
    std::atomic<bool> heldWhileTheWindowRan{false};
    // The gate runs during the save. On the UI thread it only marks that; on another thread it
    // posts a queued call to the application and waits for it, which returns only if the UI thread
    // keeps running events while the save runs.
    SetExcelSaveGate([&] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            onUiThread = true;
            return;
        }
        // The lambda holds ran by reference; waiting on its future keeps the promise alive until
        // the call has run.
        std::promise<void> ran;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran.set_value(); }, Qt::QueuedConnection);
        ran.get_future().wait();
        heldWhileTheWindowRan = true;
    });
    QStringList opened;
    SetFileOpenerHook([&opened](const QString& path) { opened.append(path); });
    ExcelExportJob job =
        MakeJob({Invoice(1, {})}, Columns({{"invoiceCode", "发票代码"}}), QStringLiteral("1"));
    job.openAfterExport = true;
    const QString path = MakeTempFolder() + QStringLiteral("/book.xlsx");
    EXPECT_TRUE(ExportToExcel(job, path, nullptr));
    // Both hooks are reset straight after the export so later tests save and open files without
    // them.
    SetExcelSaveGate({});
    SetFileOpenerHook(nullptr);
    EXPECT_FALSE(onUiThread);
    EXPECT_TRUE(heldWhileTheWindowRan);
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(WorkbookReader::Open(path));
}

// StandinTest supplies SignInAs and the Recorder that logs requests by path.
class CaptureExcelPersonTest : public StandinTest {};

TEST_F(CaptureExcelPersonTest, ReimbursingUserIsAskedOncePerInvoice)
{
    SignInAs(kFinance);
    const auto columns = Columns({{"name", "报销人"}});
    // vid 19001 sits on a reimbursement form of 孙员工.
    QList<InvoiceRecord> records{Invoice(1, {}, 19001, 5), Invoice(1, {}, 19001, 1)};
    Recorder().Clear();
    auto book = ExportAndRead(MakeJob(records, columns, QStringLiteral("1")));
    ASSERT_TRUE(book);
    EXPECT_EQ(Text(*book, 1, 0), QStringLiteral("孙员工"));
    EXPECT_EQ(book->Kind(2, 0), CellKind::Empty);
    // Two records with the same vid cause one lookup, and only the first row shows the name.
    ASSERT_EQ(Recorder().Count("/invoices/getInvToReimbill"), 1u);
    EXPECT_EQ(Recorder().Last("/invoices/getInvToReimbill")->Field("vid"), "19001");

    // Eight goods rows on two invoices ask at most once per invoice.
    const QString four =
        FlatLines({{"commodityName:a"}, {"commodityName:b"}, {"commodityName:c"}, {"commodityName:d"}});
    // Rows 1 to 4 belong to vid 19001 and rows 5 to 8 to vid 555, so row 4 is the last line of the
    // first invoice and row 5 the first of the second.
    records = {Invoice(14, {Field("invoiceLists", "", four)}, 19001, 5),
               Invoice(14, {Field("invoiceLists", "", four)}, 555, 5)};
    Recorder().Clear();
    book = ExportAndRead(MakeJob(records, columns, QStringLiteral("14"), {}, {}, true));
    ASSERT_TRUE(book);
    EXPECT_EQ(Text(*book, 4, 0), QStringLiteral("孙员工"));
    EXPECT_EQ(book->Kind(5, 0), CellKind::Empty);
    // Four goods rows per invoice still make at most one request per invoice, so eight rows ask no
    // more than twice.
    EXPECT_LE(Recorder().Count("/invoices/getInvToReimbill"), 2u);
}

} // namespace
