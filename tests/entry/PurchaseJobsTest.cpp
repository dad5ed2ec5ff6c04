#include "PurchaseViewFixture.h"
#include "support/Sandbox.h"
#include "support/SaneTestConfig.h"

#include "capture/ExcelImportRows.h"
#include "core/Folders.h"
#include "core/widgets/FileDialogs.h"
#include "entry/purchase/CDlgBillInput_ExcelInput.h"
#include "platform/scanner/IScannerKit.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "platform/workbook/WorkbookReader.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/SectionWorkers.h"
#include "shell/controls/WorkerShutdown.h"
#include "standin/StandinWire.h"
#include "support/HeldAnswer.h"
#include "support/HeldScannerLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <ctime>

namespace {

// Returns the decoded content of the first multipart part called name, or an empty string when no
// part has that name. Upload requests are read through their parts here, where the verification
// requests use Field.
std::string Part(const StandinRequest& request, const std::string& name)
{
    for (const StandinPart& part : request.parts)
        if (part.name == name)
            return DecodeWireText(part.content);
    return {};
}

// Collects the path of every file below folder, subfolders included; QDir::Files leaves the
// directories themselves out. Tests count it on the library folder to see which picked images
// stayed there.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// CPU time the calling thread has spent.
qint64 ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // CLOCK_THREAD_CPUTIME_ID counts only time this thread ran, so time spent asleep adds nothing;
    // 1 s and 250000000 ns give 1000 + 250 = 1250 ms.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

InvoiceElementInfo Row(const char* number)
{
    InvoiceElementInfo row;
    row.invoiceCode = QStringLiteral("1100251100");
    row.invoiceNumber = QString::fromLatin1(number);
    row.billingDate = QStringLiteral("2025-10-03");
    row.amount = QStringLiteral("10.00");
    return row;
}

// A scanner whose scan call fails.
class FailingKit : public IScannerKit {
public:
    bool Start() override { return true; }
    bool SelectSource(const QString&) override { return true; }
    void SetParameters(const ScanParameters&) override {}
    // Start and SelectSource succeed but every page reports kScanFailed, so a session gets past
    // setup and fails at its first page.
    int ScanImage(const QString&) override { return kScanFailed; }
    bool IsHavePaper() override { return false; }
    void End() override {}
    QString SerialNumber() override { return {}; }
};

class PurchaseJobsTest : public PurchaseViewTest {
protected:
    void ChooseFiles(const QStringList& paths)
    {
        // The hook answers the next file or save dialog with paths; an empty list acts as a
        // cancelled pick.
        SetFileDialogHook([paths](QFileDialog&) { return paths; });
    }
    // Runs the Excel button with the dialog's lists filled by rows.
    void ImportRows(const QList<InvoiceElementInfo>& accepted, const QList<InvoiceElementInfo>& rejected = {})
    {
        // The first runner stands in for the Excel dialog. It checks that the dialog only collects
        // rows and has no document, fills both lists and returns Accepted, so the view goes on
        // with exactly these rows. It captures the lists by reference and stays installed until
        // TearDown clears it.
        CViewBillInputPurchase::SetDialogRunners(
            [&](CDlgBillInput_ExcelInput& dialog) {
                EXPECT_TRUE(dialog.m_bCollectRows);
                EXPECT_EQ(dialog.m_pDoc, nullptr);
                dialog.m_vecAcceptedRows = accepted;
                dialog.m_vecRejectedRows = rejected;
                return int(QDialog::Accepted);
            },
            {}, {});
        view->OnBnClickedExcelInput();
        Settle();
    }
};

TEST_F(PurchaseJobsTest, TheBarcodeGunSendsOneElementJob)
{
    Open();
    auto* edit = view->findChild<QLineEdit*>(QString::number(CViewBillInputPurchase::IDC_BARCODE_EDIT));
    // Comma-separated fields: field 2 gives invoiceType 10, fields 3 and 4 give code and number,
    // and field 5 gives the amount. Field 6, 20250101, becomes 2025-01-01, and the last six digits
    // of field 7 become checkCode 567890.
    edit->setText("01,10,044031900111,12345678,100.00,20250101,12345678901234567890,ABCD");
    // The job ends after the press has reloaded the page, as its answer comes later.
    Standin().Faults().Hold("/invoicepur/verInvoicePur");
    QTest::keyClick(view->List(), Qt::Key_Return);
    // While the job waits on the held answer, the refresh timer runs at 3000 ms; it drops back to
    // 2000 ms once no job runs (see the end of this test).
    EXPECT_EQ(view->RefreshTimer1().interval(), 3000);
    Standin().Faults().Release("/invoicepur/verInvoicePur", 0);
    Settle();
    const auto sent = Requests("/invoicepur/verInvoicePur");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("invoiceCode"), "044031900111");
    EXPECT_EQ(sent[0].Field("invoiceNumber"), "12345678");
    EXPECT_EQ(sent[0].Field("totalAmount"), "100.00");
    EXPECT_EQ(sent[0].Field("billingDate"), "2025-01-01");
    EXPECT_EQ(sent[0].Field("checkCode"), "567890");
    EXPECT_EQ(sent[0].Field("invoiceType"), "10");
    EXPECT_EQ(sent[0].Field("collectionType"), "2");
    EXPECT_EQ(sent[0].Field("invId"), "0");
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(view->m_nRunningJobs, 0);
    EXPECT_EQ(view->RefreshTimer1().interval(), 2000);

    // A second press with the same code and number sends no further verification; the count stays
    // at one.
    view->SubmitBarcode("01,10,044031900111,12345678,100.00,20250101");
    Settle();
    EXPECT_EQ(Requests("/invoicepur/verInvoicePur").size(), 1u);
}

TEST_F(PurchaseJobsTest, ImageFilesBecomeOneUploadJobAndOnlyUploadedCopiesGo)
{
    Open();
    const QString folder = qvtest::MakeTempFolder("pick");
    QImage(30, 20, QImage::Format_RGB32).save(folder + "/a.jpg");
    QImage(20, 30, QImage::Format_RGB32).save(folder + "/b.jpg");
    entrytest::MakePdf(folder + "/c.pdf", 1);

    // A cancelled pick starts no job and sends nothing.
    ChooseFiles({});
    view->OnBnClickedImageInput();
    Settle();
    EXPECT_TRUE(Requests("/invoicepur/inputInvoicePur").empty());
    EXPECT_EQ(view->m_nRunningJobs, 0);

    StandinScriptedAnswer refused;
    // The scripted refusal answers one of the three uploads. The refused file keeps its copy in
    // the library, while the uploaded copies are gone.
    refused.code = 7;
    refused.msg = "上传失败";
    Standin().Script().Add("/invoicepur/inputInvoicePur", refused);
    ChooseFiles({folder + "/a.jpg", folder + "/b.jpg", folder + "/c.pdf"});
    view->OnBnClickedImageInput();
    Settle();
    const auto sent = Requests("/invoicepur/inputInvoicePur");
    ASSERT_EQ(sent.size(), 3u);
    const char* names[] = {"a.jpg", "b.jpg", "c.pdf"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Part(sent[i], "collectionType"), "5");
        EXPECT_EQ(Part(sent[i], "origFileName"), names[i]);
    }
    const QStringList kept = FilesUnder(library);
    ASSERT_EQ(kept.size(), 1); // the refused one
    EXPECT_TRUE(kept[0].endsWith(".jpg"));
    view.reset();
    // Once the view is destroyed, no PDF may remain in the temp work folder.
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

TEST_F(PurchaseJobsTest, TheScannerUploadsItsPagesOnceAndLeavesNoPageBehind)
{
    qvtest::UseSaneTestBackend(1);
    Open();
    view->OnBnClickedScannerInput();
    view->OnBnClickedScannerInput(); // still scanning: nothing more
    Settle();
    const auto sent = Requests("/invoicepur/inputInvoicePur");
    ASSERT_FALSE(sent.empty());
    for (const StandinRequest& request : sent)
        EXPECT_EQ(Part(request, "collectionType"), "1");
    // A scan session reports its scan once, however many pages it uploads.
    EXPECT_EQ(Requests("/common/saveScanInfo").size(), 1u);
    EXPECT_EQ(view->m_bScanRunning, 0);
    EXPECT_EQ(view->m_nRunningJobs, 0);
    view.reset();
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList(QDir::Files).isEmpty());

    // Without the image kept, a page the service refused goes from scratch too.
    StandinScriptedAnswer refused;
    refused.code = 7;
    refused.msg = "上传失败";
    Standin().Script().Add("/invoicepur/inputInvoicePur", refused);
    Open();
    // The recorder is cleared so that only this session's requests are counted.
    Recorder().Clear();
    view->OnBnClickedScannerInput();
    Settle();
    ASSERT_FALSE(Requests("/invoicepur/inputInvoicePur").empty());
    view.reset();
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList(QDir::Files).isEmpty());

    FailingKit failing;
    // The kit lives on this stack frame, so it is unset before the test returns.
    SetScannerKit(&failing);
    Open();
    Recorder().Clear();
    view->OnBnClickedScannerInput();
    Settle();
    EXPECT_TRUE(Requests("/invoicepur/inputInvoicePur").empty());
    EXPECT_EQ(view->m_bScanRunning, 0);
    EXPECT_EQ(view->m_nRunningJobs, 0);
    SetScannerKit(nullptr);
}

// The second press comes while the first page waits for its upload; the scanner then looks
// disconnected, so a listing at that press would end the session under the running scan.
TEST_F(PurchaseJobsTest, ASecondScanPressDuringAScanTouchesNeitherTheScannerNorItsSession)
{
    qvtest::UseSaneTestBackend(1);
    Open();
    Recorder().Clear();
    // The destructor restores the default models even when an assertion ends the test early, so
    // later tests see the usual list.
    struct RestoreModels {
        ~RestoreModels() { SetSupportedScannerModels(DefaultSupportedScannerModels()); }
    } restore;
    // The first callable presses while the upload route is held; the second runs while the first
    // page's upload is still held.
    qvtest::RunWhileHeld(
        Standin(), "/invoicepur/inputInvoicePur", [&] { view->OnBnClickedScannerInput(); },
        [&] {
            SetSupportedScannerModels({});
            view->OnBnClickedScannerInput();
            EXPECT_TRUE(boxes->Texts().isEmpty());
            EXPECT_EQ(view->m_bScannerSession, 1);
            EXPECT_EQ(view->m_bScanRunning, 1);
        });
    Settle();
    EXPECT_EQ(Requests("/invoicepur/inputInvoicePur").size(), 10u); // the whole feeder
    EXPECT_EQ(view->m_bScanRunning, 0);
    EXPECT_EQ(view->m_nRunningJobs, 0);
}

// The lookup waits for the library off the window's thread, the press's flag set meanwhile; with
// no scanner the session's flag clears and the message comes last.
TEST_F(PurchaseJobsTest, TheScannerLookupWaitsOffTheWindow)
{
    qvtest::UseSaneTestBackend(0);
    Open();
    // Set beforehand so the test can see the lookup clear it when no scanner is found.
    view->m_bScannerSession = 1;
    const size_t loads = Requests("/invoicepur/getPur").size();
    EXPECT_TRUE(qvtest::RunWhileScannerHeld([&] { view->OnBnClickedScannerInput(); },
                                            [&] {
                                                EXPECT_EQ(view->m_bScanRunning, 1);
                                                EXPECT_TRUE(boxes->Texts().isEmpty());
                                            }));
    EXPECT_EQ(boxes->Texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
    EXPECT_EQ(view->m_bScanRunning, 0);
    EXPECT_EQ(view->m_bScannerSession, 0);
    EXPECT_EQ(Requests("/invoicepur/getPur").size(), loads); // no reload for a missing scanner
}

TEST_F(PurchaseJobsTest, RefusedExcelRowsAreOfferedAsAWorkbookThatImportsAgain)
{
    Open();
    const QString folder = qvtest::MakeTempFolder("save");
    // The name is chosen as e.xls, yet the book is read from e.xlsx, so the saved workbook takes
    // the .xlsx extension beside the chosen name.
    ChooseFiles({folder + "/e.xls"});
    // Four rows, of which 10000099 is refused: 3 succeed and 1 fails, as the question shows.
    ImportRows({Row("10000001"), Row("10000002"), Row("10000003"), Row("10000099")});
    EXPECT_EQ(boxes->Last(), QStringLiteral("本次导入:成功3条,失败1条,失败数据是否导出Excel?"));
    const auto book = WorkbookReader::Open(folder + "/e.xlsx");
    ASSERT_TRUE(book);
    // The book holds the note row, the headings row and the single refused row.
    EXPECT_EQ(book->LastRow(), 3);
    EXPECT_EQ(
        book->Text(0, 0),
        QStringLiteral("说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。"
                       "\t\t\t\t\t\t\t  2.增值税普通发票必填项为发票代码、发票号码、开票日期、"
                       "校验码后六位。\t\t\t\t\t\t\t  3.此模板只适用于增值税专用发票与增值税普通发票。"));
    QStringList headings;
    for (int c = 0; c < 6; ++c)
        headings << book->Text(1, c);
    // Five import headings plus an error-reason column make the six read above.
    EXPECT_EQ(headings, ExcelImportHeadings() << QStringLiteral("错误原因"));
    EXPECT_EQ(book->Text(2, 1), "10000099");
    EXPECT_EQ(book->Text(2, 5), QStringLiteral("查验失败:发票信息不一致"));
    // After the report, the accumulated refused rows and the accepted count are both reset.
    EXPECT_TRUE(view->RejectedExcelRows().isEmpty());
    EXPECT_EQ(view->m_nAcceptedExcelRows, 0);

    QList<InvoiceElementInfo> again;
    ExcelRowList refused;
    // Reading the export back yields only the refused row with its amount, so the workbook is one
    // the import accepts.
    ASSERT_EQ(CDlgBillInput_ExcelInput::ReadExcelRows(folder + "/e.xlsx", again, refused), 0);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].invoiceNumber, "10000099");
    EXPECT_EQ(again[0].amount, "10.00");
}

TEST_F(PurchaseJobsTest, ConcurrentExcelJobsAskOnceAndAFailedSaveKeepsTheRows)
{
    Open();
    CaptureThreadContext first, second;
    first.m_nInputWay = second.m_nInputWay = 3;
    first.m_vecElements = {Row("10000001"), Row("10000199")};
    second.m_vecElements = {Row("10000299")};
    // Two Excel jobs are declared running, so the first to finish asks nothing and the last asks
    // once with the totals of both: 1 accepted, 2 refused.
    view->m_nRunningExcelJobs = 2;
    // A folder under /proc cannot be created, so saving the workbook fails and a second message
    // follows.
    ChooseFiles({QStringLiteral("/proc/no-such-folder/e.xls")});
    RunJob(first);
    EXPECT_TRUE(boxes->Texts().isEmpty());
    RunJob(second);
    ASSERT_EQ(boxes->Texts().size(), 2);
    EXPECT_EQ(boxes->Texts()[0], QStringLiteral("本次导入:成功1条,失败2条,失败数据是否导出Excel?"));
    EXPECT_FALSE(boxes->Texts()[1].isEmpty()); // the save failed
    EXPECT_EQ(view->RejectedExcelRows().size(), 2);

    boxes->QueueAnswer(QMessageBox::No); // the rows accumulate until a report empties them
    // The totals keep adding up across imports: 1 + 0 succeed and 2 + 1 fail. Answering No then
    // empties the refused rows.
    ImportRows({}, {Row("1")});
    EXPECT_EQ(boxes->Last(), QStringLiteral("本次导入:成功1条,失败3条,失败数据是否导出Excel?"));
    EXPECT_TRUE(view->RejectedExcelRows().isEmpty());
}

} // namespace

// The program closes while the first of three files is on the wire: its answer comes within the
// close's wait, and the job takes no next file.
TEST_F(PurchaseJobsTest, AnUploadJobTakesNoNextFileOnceTheProgramCloses)
{
    Open();
    const QString folder = qvtest::MakeTempFolder("pick");
    QStringList chosen;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QImage(30, 20, QImage::Format_RGB32).save(folder + '/' + name);
        chosen << folder + '/' + name;
    }
    ChooseFiles(chosen);
    const std::string upload = "/invoicepur/inputInvoicePur";
    // Held before the press so the first upload stops on the wire.
    Standin().Faults().Hold(upload);
    view->OnBnClickedImageInput();
    // Waits until the first request has actually reached the held route.
    ASSERT_TRUE(Standin().Faults().AwaitHeld(upload));
    ASSERT_TRUE(view->RefreshTimer1().isActive());
    // Started here so the test can see the close stop it as well.
    view->RefreshTimer2().start(60000);
    QTimer::singleShot(0, [this, upload] { Standin().Faults().Release(upload, 0); }); // once the close waits
    EXPECT_TRUE(ShutDownWorkers(view.get()));
    // Undoes the shutdown state for the tests that follow.
    offui::ResetShutdownForTest();
    EXPECT_EQ(Requests(upload).size(), 1u);
    EXPECT_EQ(FilesUnder(library).size(), 2);       // the two never sent
    EXPECT_FALSE(view->RefreshTimer1().isActive()); // they would reload the list during the close
    EXPECT_FALSE(view->RefreshTimer2().isActive());
}

// The close's wait for a job held on the wire sleeps: the window's thread spends a small part of
// the wait, where a spinning one spends about all of it. Once the job goes on, the wait serves the
// question it asks the window's thread, and ends.
TEST_F(PurchaseJobsTest, TheCloseWaitSleepsWhileAJobIsHeldAndServesItsCall)
{
    Open();
    const std::string verify = "/invoicepur/verInvoicePur";
    Standin().Faults().Hold(verify);
    // Answers the export question that the job asks once the verification is released.
    boxes->QueueAnswer(QMessageBox::No);
    // No checks in this runner; it just hands the view one accepted row and one refused row.
    CViewBillInputPurchase::SetDialogRunners(
        [](CDlgBillInput_ExcelInput& dialog) {
            dialog.m_vecAcceptedRows = {Row("10000001")};
            dialog.m_vecRejectedRows = {Row("1")};
            return int(QDialog::Accepted);
        },
        {}, {});
    view->OnBnClickedExcelInput();
    ASSERT_TRUE(Standin().Faults().AwaitHeld(verify));
    constexpr int kHeldMs = 500;
    const qint64 before = ThreadCpuMs();
    // Held, the wait must time out; the thread may use less than a fifth of it, 500 / 5 = 100 ms,
    // of CPU time.
    EXPECT_FALSE(SectionWorkers::WaitForAll(kHeldMs));
    EXPECT_LT(ThreadCpuMs() - before, kHeldMs / 5);
    Standin().Faults().Release(verify, 0);
    // After the release, the wait ends within 30 s, having shown the report: 1 accepted, 1
    // refused.
    EXPECT_TRUE(SectionWorkers::WaitForAll(30000));
    EXPECT_EQ(boxes->Last(), QStringLiteral("本次导入:成功1条,失败1条,失败数据是否导出Excel?"));
}
