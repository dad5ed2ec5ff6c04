/*
 * Checks the workbook import from end to end. ReadExcelImport turns a sheet's rows into
 * InvoiceElementInfo entries, each with a rejection reason, and reads .xlsx and .xls alike.
 * ThreadImportReport and OfferFailedRowsWorkbook then report the rows that failed. Fixtures write
 * workbooks with the support writers, read them back and compare each field against a table of
 * expected rows. The report tests run on the capture view fixture with a message box recorder and
 * a file dialog hook. They join the report and reload workers while pumping events, so that work
 * posted back to the window has run before the checks.
 */
#include "CaptureViewFixture.h"
#include "support/ExcelSheets.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "QvTreePaths.h"
#include "capture/ExcelImportRows.h"
#include "core/ServerClock.h"
#include "core/widgets/FileDialogs.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

using qvtest::Cell;
using qvtest::RowCells;
using qvtest::WriteXls;
using qvtest::WriteXlsx;

namespace {

const QString kType1 = QStringLiteral("1100251100"); // 8th digit 1: special VAT invoice of 2025
const QString kType4 = QStringLiteral("1100251300"); // 8th digit 3: ordinary VAT invoice of 2025

// The rows that exercise every rule; expected (code, date, amount, reason) per kept row.
QList<Cell> FixtureCells()
{
    // Rows 0 and 1 carry the note and the headings, so data starts at sheet row 2. Row 12 has text
    // only in column F and is left out, which is why 13 data rows give the 12 entries of
    // kExpected.
    QList<Cell> cells = RowCells(0, {ExcelImportNote()}) + RowCells(1, ExcelImportHeadings());
    cells += RowCells(2, {"123456789", "12345678", "2025-10-03", "1.00"});
    cells += RowCells(3, {"12345678901", "12345678", "2025-10-03", "1.00"});
    // An ordinary invoice with a five-digit check code in column E. Its only reason is the
    // check-code one, even though its amount is empty.
    cells += RowCells(4, {kType4, "12345678", "2025-10-03", "", "12345"});
    cells += RowCells(5, {kType1, "12345678", "2024-02-29", "0.5"});
    // A trailing dot passes the amount rule, while a leading zero (row 7) and three decimals (row
    // 8) do not.
    cells += RowCells(6, {kType1, "12345678", "2025-10-03", "12."});
    cells += RowCells(7, {kType1, "12345678", "2025-10-03", "012.00"});
    cells += RowCells(8, {kType1, "12345678", "2025-10-03", "1.234"});
    cells += RowCells(9, {kType1, "12345678", "2025-10-03"});
    cells += RowCells(10, {kType1, "12345678", "2025-2-29", "1"});
    // Typed cells: kind 'n' holds a number, 't' text and 'd' a date serial. The number
    // 123456789012.0 must come back as "123456789012" with no fraction, and the serial 45933 as
    // 2025-10-03 (entry 9 of kExpected).
    cells += {{11, 0, 'n', {}, 123456789012.0}, {11, 1, 't', "12345678"}, {11, 2, 'd', {}, 45933}};
    cells += RowCells(12, {"", "", "", "", "", "只有F列"});
    cells += RowCells(13, {"", "12345678", "2025-10-03", "1.00"});
    cells += RowCells(14, {kType1, "", "2025-10-03"});
    // The numeric cells supply the number and the amount of row 14, and 12.5 is read back with two
    // decimals as "12.50".
    cells += {{14, 1, 'n', {}, 12345678}, {14, 3, 'n', {}, 12.5}};
    return cells;
}

// The fields expected for one kept row, in reading order. The reason is compared with errorText
// and is empty when the row passed every rule.
struct Expected {
    QString code, date, amount, reason;
};

const QList<Expected> kExpected = {
    {"123456789", "2025-10-03", "1.00", "[发票代码] 格式不正确！"},
    {"12345678901", "2025-10-03", "1.00", "[发票代码] 格式不正确！"},
    {kType4, "2025-10-03", "", "[校验码] 应由6位数字组成！"},
    {kType1, "2024-02-29", "0.5", ""},
    {kType1, "2025-10-03", "12.", ""},
    {kType1, "2025-10-03", "012.00", "[金额] 格式不正确！"},
    {kType1, "2025-10-03", "1.234", "[金额] 格式不正确！"},
    {kType1, "2025-10-03", "", "[金额] 格式不正确！"},
    {kType1, "2025-2-29", "1", "[开票日期] 格式不正确！"},
    {"123456789012", "2025-10-03", "", ""},
    {"", "2025-10-03", "1.00", "发票代码、发票号码、开票日期 为必填项"},
    {kType1, "2025-10-03", "12.50", ""},
};

} // namespace

// Both formats are written from the same cells and must give identical entries. A difference
// between the xlsx and xls readers shows up named by the SCOPED_TRACE with the file name and entry
// index.
TEST(ExcelImport, RowRulesReadAlikeFromXlsxAndXls)
{
    const QString folder = qvtest::MakeTempFolder();
    for (const QString& name : {QStringLiteral("list.xlsx"), QStringLiteral("list.xls")}) {
        const QString path = folder + u'/' + name;
        ASSERT_TRUE(name.endsWith(u"xlsx") ? WriteXlsx(path, FixtureCells())
                                           : WriteXls(path, FixtureCells()));
        QList<InvoiceElementInfo> rows;
        ASSERT_EQ(CViewGetImageScanPro::ReadExcelImport(path, rows), 0) << name.toStdString();
        ASSERT_EQ(rows.size(), kExpected.size()) << name.toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(name.toStdString() + " row " + std::to_string(i));
            EXPECT_EQ(rows[i].invoiceCode, kExpected[i].code);
            EXPECT_EQ(rows[i].billingDate, kExpected[i].date);
            EXPECT_EQ(rows[i].amount, kExpected[i].amount);
            EXPECT_EQ(rows[i].errorText, kExpected[i].reason);
            // The importer leaves invoiceType at -1 on every entry, whatever the code's type
            // digit.
            EXPECT_EQ(rows[i].invoiceType, -1);
        }
        // The text cell "12345678" of sheet row 11 lands in invoiceNumber unchanged.
        EXPECT_EQ(rows[11].invoiceNumber, "12345678");
    }
}

// ReadExcelImport returns 0 and adds nothing for the seed template. It returns -1 for a file whose
// suffix says workbook but whose bytes are not one.
TEST(ExcelImport, TheTemplateAndUnreadableFilesGiveNoRows)
{
    QList<InvoiceElementInfo> rows;
    EXPECT_EQ(CViewGetImageScanPro::ReadExcelImport(QV_SOURCE_DIR "/standin/seed/invoiceTemplate.xlsx", rows),
              0);
    EXPECT_TRUE(rows.isEmpty());
    const QString png = qvtest::MakeTempFolder() + "/list.xlsx";
    qvtest::WriteFile(png, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(CViewGetImageScanPro::ReadExcelImport(png, rows), -1);
}

TEST(ExcelImport, AnOverlongAmountIsARejectedRowAndAStrayLastCellAddsOneRowAtMost)
{
    const QString folder = qvtest::MakeTempFolder();
    // The amount is a 1 followed by 30000 zeros, 30001 characters in all. It must end as an amount
    // reason on its own entry, and the next row must still read cleanly.
    const QString longAmount = u'1' + QString(30000, u'0');
    for (const int strayColumn : {0, 7}) {
        QList<Cell> cells = RowCells(0, {ExcelImportNote()}) + RowCells(1, ExcelImportHeadings());
        cells += RowCells(2, {kType1, "12345678", "2025-10-03", longAmount});
        cells += RowCells(3, {kType1, "12345678", "2025-10-03", "10.00"});
        // None of the empty rows between sheet row 3 and this one may become an entry.
        cells += Cell{1048575, strayColumn, 't', "x"}; // the sheet's last row
        const QString path = folder + QStringLiteral("/list%1.xlsx").arg(strayColumn);
        ASSERT_TRUE(WriteXlsx(path, cells));
        QList<InvoiceElementInfo> rows;
        ASSERT_EQ(CViewGetImageScanPro::ReadExcelImport(path, rows), 0);
        // Column A is read: the stray cell is a row of its own; column H is not read.
        ASSERT_EQ(rows.size(), strayColumn == 0 ? 3 : 2) << strayColumn;
        EXPECT_EQ(rows[0].errorText, "[金额] 格式不正确！");
        EXPECT_EQ(rows[1].errorText, "");
        if (strayColumn == 0) {
            // The stray "x" in column A is read as a row with no code, number or date, so it gets
            // the required-fields reason.
            EXPECT_EQ(rows[2].errorText, "发票代码、发票号码、开票日期 为必填项");
        }
    }
}

namespace {

// Sets the first-report flag for each test. The destructor clears the file dialog hook and sets
// the flag again, so a test that uses up the flag leaves no trace for the next one.
class ExcelReportTest : public CaptureViewTest {
protected:
    ExcelReportTest() { CViewGetImageScanPro::SetFirstImportReport(true); }
    ~ExcelReportTest() override
    {
        SetFileDialogHook({});
        CViewGetImageScanPro::SetFirstImportReport(true);
    }
    // Inserts a pending record for path, with the library file name taken after the last slash, so
    // that a reload finds one waiting page.
    void AddWaiting(const QString& path)
    {
        InvoiceRecord record;
        record.examineState = 4;
        record.invoiceType = 99;
        record.collectionType = 5;
        record.createTime = FormatServerTime(8);
        record.imgPath = path;
        record.origFileName = path.mid(path.lastIndexOf(u'/') + 1);
        int id = 0;
        ASSERT_EQ(Store().InsertPendingInvoice(id, record), 0);
    }
    void JoinReload()
    {
        // The report worker is joined first, then the reload worker. Each join pumps the event
        // loop while it waits, so boxes, dialogs and list updates posted to the window run in
        // between.
        View().WorkerState()->reportWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    }
    QString folder = qvtest::MakeTempFolder();
};

} // namespace

// The first call, with the flag set, shows no box and queues nothing, even though a waiting record
// exists. The second call, with two failed rows, asks once, proposes a timestamp name and writes
// the chosen .xls name as .xlsx. It then empties the failed rows, queues the waiting page and arms
// the timer.
TEST_F(ExcelReportTest, TheFirstReportOnlyClearsItsFlagALaterOneOffersTheWorkbookAndReloads)
{
    AddRows(1);
    View(); // its start-up selection of today reloads once
    AddWaiting(QStringLiteral("/lib/w.jpg"));
    qvtest::MessageBoxRecorder boxes;
    View().ThreadImportReport();
    JoinReload();
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 0u);

    InvoiceElementInfo failed;
    failed.invoiceCode = QStringLiteral("123456789");
    failed.invoiceNumber = QStringLiteral("12345678");
    failed.billingDate = QStringLiteral("2025-10-03");
    failed.errorText = QStringLiteral("[发票代码] 格式不正确！");
    // The same failed row is given twice, so the box must count 0 successes and 2 failures.
    doc.m_vecFailedRows = {failed, failed};
    boxes.QueueAnswer(QMessageBox::Yes);
    QString proposed;
    SetFileDialogHook([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        return QStringList{folder + "/failed.xls"};
    });
    View().ThreadImportReport();
    JoinReload();
    EXPECT_EQ(boxes.Texts(), QStringList({"本次导入:成功0条,失败2条,失败数据是否导出Excel?"}));
    // The proposed name is exactly 14 digits after the last slash, with no suffix.
    EXPECT_TRUE(QRegularExpression("/\\d{14}$").match(proposed).hasMatch()) << proposed.toStdString();
    // The .xls name chosen in the dialog is never written. The workbook appears under the same
    // name with .xlsx, as the read-back below shows.
    EXPECT_FALSE(QFile::exists(folder + "/failed.xls"));
    QList<InvoiceElementInfo> again;
    ASSERT_EQ(CViewGetImageScanPro::ReadExcelImport(folder + "/failed.xlsx", again), 0);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].invoiceCode, "123456789");
    EXPECT_EQ(again[1].errorText, "[发票代码] 格式不正确！");
    EXPECT_TRUE(doc.m_vecFailedRows.isEmpty());
    EXPECT_EQ(doc.m_queRecognition.ImagePaths(), QList<QString>({"/lib/w.jpg"}));
    EXPECT_TRUE(View().IsTimerActive());
}

// Choosing kept.xls maps to kept.xlsx, which already holds another file. The first Yes accepts the
// export, the second box asks about that file, and No leaves its bytes "mine" untouched.
TEST_F(ExcelReportTest, AnXlsxNameOfAnotherFileIsReplacedOnlyWhenTheUserSaysSo)
{
    qvtest::WriteFile(folder + "/kept.xlsx", "mine");
    SetFileDialogHook([&](QFileDialog&) { return QStringList{folder + "/kept.xls"}; });
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Yes);
    boxes.QueueAnswer(QMessageBox::No);
    View().OfferFailedRowsWorkbook(0, {InvoiceElementInfo{}});
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(qvtest::ReadFile(folder + "/kept.xlsx"), "mine");
}

// P1 already sits in the queue as an image, and a one-row Excel batch waits behind it. The reload
// appends only P2, so P1 is not queued twice: three entries, one batch row, and the timer armed.
TEST_F(ExcelReportTest, TheReloadQueuesTheDatesWaitingPagesBehindQueuedWork)
{
    AddRows(1);
    View();
    AddWaiting(QStringLiteral("/lib/P1.jpg"));
    AddWaiting(QStringLiteral("/lib/P2.jpg"));
    doc.m_queRecognition.AppendImage("/lib/P1.jpg", "P1.jpg", 1);
    doc.m_queRecognition.AppendExcelBatch({InvoiceElementInfo{}});
    EXPECT_EQ(View().ThreadReloadAfterImport(), 0);
    EXPECT_EQ(doc.m_queRecognition.ImagePaths(), QList<QString>({"/lib/P1.jpg", "/lib/P2.jpg"}));
    EXPECT_EQ(doc.m_queRecognition.KindCount(), 3u);
    EXPECT_EQ(doc.m_queRecognition.RowCount(), 1u);
    EXPECT_TRUE(View().IsTimerActive());
}
