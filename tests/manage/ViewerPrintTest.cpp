/*
 * Tests printing and save-as in the invoice viewer CCDlgBillManageModify. ScriptedViewer answers
 * the item and folder choices so no chooser appears. SetUp signs in as kFinance and turns on
 * returnVoucher. It routes every printer the viewer asks for to a 600 dpi, full-page A4 PDF at
 * m_pdf. It then puts an invoice picture, a voucher PDF and two attachments on the server. Print
 * renders that PDF back at the same dpi, so each item's ink box can be compared with expected
 * pixel sizes.
 */
#include "cloud/StandinTest.h"

#include "manage/HeldAnswer.h"

#include "core/config/SystemSettingInfo.h"
#include "manage/ViewerTestSupport.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "shell/print/PrinterSeam.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// Printer and renderer share this dpi, so a printed pixel is a rendered pixel; a 1-inch item spans
// 600.
constexpr int kDpi = 600;

// The viewer with the item and folder choices answered.
class ScriptedViewer : public CCDlgBillManageModify {
public:
    ItemChoice choice;
    bool chooseItems = true;
    QString folder;

protected:
    bool ChooseItems(ItemChoice& chosen) override
    {
        // The chooser reply is whatever the test set in choice, and chooseItems is returned as the
        // chooser's result.
        chosen = choice;
        return chooseItems;
    }
    QString ChooseFolder() override { return folder; }
};

class ViewerPrintTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kFinance);
        g_SystemSetting.invoiceSetups.returnVoucher = 1;
        m_pdf = qvtest::MakeTempFolder() + "/out.pdf";
        // The factory captures this, so m_pdf and m_orientation are read when the viewer asks for
        // a printer, and a test may change them after SetUp.
        SetPrinterFactory([this](QWidget*) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setResolution(kDpi);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_pdf);
            printer->setFullPage(true);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(m_orientation);
            return printer;
        });
        // The invoice is 2834x1653 at 300 dpi; at 600 dpi it doubles to 5668x3306, matching the
        // checks below within their 4-pixel slack.
        qvtest::PutCloudFile(State(), "vat.jpg", qvtest::PictureBytes({2834, 1653}, 300));
        qvtest::PutCloudFile(State(), "v.pdf", qvtest::PdfBytes());
        // The 400x200 picture at 200 dpi is 2x1 inches, or 1200x600 at 600 dpi; the 300x150 one
        // states 96 dpi.
        qvtest::PutCloudFile(State(), "a200.jpg", qvtest::PictureBytes({400, 200}, 200));
        qvtest::PutCloudFile(State(), "a96.jpg", qvtest::PictureBytes({300, 150}, 96));
        // Rows 12 and 13 match the annexid "12,13" that FullRecord sets.
        qvtest::AddArchiveRow(State(), 12, "a200.jpg");
        qvtest::AddArchiveRow(State(), 13, "a96.jpg");
        m_uiThreadCheck.emplace();
    }
    void TearDown() override
    {
        SetPrinterFactory(nullptr);
        g_SystemSetting = SystemSettingInfo();
        StandinTest::TearDown();
    }

    static InvoiceRecord FullRecord()
    {
        InvoiceRecord record = qvtest::CloudRecord(5, 1, 1, "vat.jpg");
        record.voucherPath = "v.pdf";
        record.annexid = "12,13";
        return record;
    }
    QList<QImage> Print(const InvoiceRecord& record, const ItemChoice& choice = {})
    {
        ScriptedViewer viewer;
        viewer.m_record = record;
        viewer.choice = choice;
        viewer.OnBnClickedPrint();
        return qvtest::RenderPdf(m_pdf, kDpi);
    }
    static QSize PageSize(QPageLayout::Orientation orientation)
    {
        // A4 in pixels at kDpi; landscape swaps width and height.
        const QSize a4 = QPageSize(QPageSize::A4).sizePixels(kDpi);
        return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
    }
    // The ink box matches a centred rectangle of size to a few pixels.
    static void ExpectCentred(const QImage& page, const QSize& size)
    {
        // The item's dark pixels must be within 4 pixels of the expected size and of the page
        // centre.
        const QRect ink = qvtest::InkBox(page);
        EXPECT_NEAR(ink.width(), size.width(), 4);
        EXPECT_NEAR(ink.height(), size.height(), 4);
        EXPECT_NEAR(ink.center().x(), page.width() / 2, 4);
        EXPECT_NEAR(ink.center().y(), page.height() / 2, 4);
    }

    QString m_pdf;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    // Set up last: a transfer the screen starts on the UI thread fails the test.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

TEST_F(ViewerPrintTest, PrintsEachChosenItemOnItsOwnSheetAtItsSize)
{
    const QList<QImage> pages = Print(FullRecord());
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0].size(), PageSize(QPageLayout::Portrait));
    // The invoice is turned so its long side runs along the sheet: 1653 x 2 and 2834 x 2, about
    // 3307x5669.
    ExpectCentred(pages[0], {3307, 5669});                // the VAT form along the sheet
    EXPECT_EQ(qvtest::InkBox(pages[1]), pages[1].rect()); // voucher fills the sheet
    ExpectCentred(pages[2], {600, 1200});                 // 200 dpi: its own size, turned
    // A 96 dpi picture is placed as if it were 300 dpi: 300x150 is 1x0.5 inches, 600x300 at 600
    // dpi, and 300x600 once turned.
    ExpectCentred(pages[3], {300, 600});                  // 96 dpi: read as 300 dpi
}

TEST_F(ViewerPrintTest, LandscapePaperKeepsTheFormsShape)
{
    m_orientation = QPageLayout::Landscape;
    // Only the invoice is chosen; on landscape paper it stays 5669 wide and 3307 high.
    ItemChoice invoiceOnly{true, false, {false, false}};
    const QList<QImage> pages = Print(FullRecord(), invoiceOnly);
    ASSERT_EQ(pages.size(), 1);
    ExpectCentred(pages[0], {5669, 3307});
}

TEST_F(ViewerPrintTest, ABarcodeCapturePrintsItsVirtualInvoiceWithoutDownloading)
{
    // Collection type 2, which this test treats as a barcode capture, prints its one page without
    // any picture download.
    InvoiceRecord record = qvtest::CloudRecord(5, 1, 2, "vat.jpg");
    const QList<QImage> pages = Print(record);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), 0u);
    EXPECT_FALSE(qvtest::InkBox(pages[0]).isNull());
}

TEST_F(ViewerPrintTest, OffFlagsDropSheetsAndNoVoucherSwitchDropsTheVoucher)
{
    // With returnVoucher off the voucher is dropped even though the choice asks for it.
    g_SystemSetting.invoiceSetups.returnVoucher = 0;
    // The attachment flags cover only the first attachment, so the second is still printed.
    const QList<QImage> pages = Print(FullRecord(), ItemChoice{true, true, {false}});
    ASSERT_EQ(pages.size(), 2); // invoice, and the second attachment beyond the flags
    ExpectCentred(pages[1], {300, 600});
}

TEST_F(ViewerPrintTest, APrinterThatCannotStartIsReported)
{
    qvtest::MessageBoxRecorder boxes;
    // A folder that does not exist keeps the printer from starting; the viewer shows one message
    // and writes no file.
    m_pdf = qvtest::MakeTempFolder() + "/no-such-folder/out.pdf";
    ScriptedViewer viewer;
    viewer.m_record = FullRecord();
    viewer.OnBnClickedPrint();
    EXPECT_EQ(boxes.Texts(), QStringList{"请安装PDF相应软件驱动!"});
    EXPECT_FALSE(QFileInfo::exists(m_pdf));
}

TEST_F(ViewerPrintTest, SaveAsWritesBesideExistingFilesWithoutOverwriting)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + "/a.jpg", "old");
    qvtest::WriteFile(folder + "/a(副).jpg", "old");
    ScriptedViewer viewer;
    viewer.m_record = FullRecord();
    viewer.m_record.origFileName = "a.jpg";
    viewer.folder = folder;
    viewer.OnBnClickedSaveAs();
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // a.jpg and a(副).jpg are taken, so everything is saved under the next free name a(副2), with
    // voucher and numbered attachment suffixes.
    EXPECT_EQ(files, (QStringList{"a(副).jpg", "a(副2).jpg", "a(副2)_凭证.pdf", "a(副2)_附件_0001.jpg",
                                  "a(副2)_附件_0002.jpg", "a.jpg"}));
    EXPECT_EQ(qvtest::ReadFile(folder + "/a.jpg"), "old");
    // The existing file is untouched and the saved invoice keeps its source pixels.
    EXPECT_EQ(QImageReader(folder + "/a(副2).jpg").size(), QSize(2834, 1653));
    EXPECT_TRUE(qvtest::ReadFile(folder + "/a(副2)_凭证.pdf").startsWith("%PDF"));
}

TEST_F(ViewerPrintTest, PrintAndSaveAsFetchWhileTheWindowKeepsPainting)
{
    ScriptedViewer viewer;
    viewer.m_record = FullRecord();
    // An empty attachment list here prints both attachments, giving three pages.
    viewer.choice = ItemChoice{true, false, {}};
    EXPECT_TRUE(qvtest::RunWhileHeld(Standin(), "/invoicepur/selAnnex", [&] { viewer.OnBnClickedPrint(); }));
    EXPECT_EQ(qvtest::RenderPdf(m_pdf, kDpi).size(), 3); // the invoice and both attachments

    // The invoice is saved before the attachments are listed, and they after.
    viewer.folder = qvtest::MakeTempFolder();
    viewer.m_record.origFileName = "a.jpg";
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoicepur/selAnnex", [&] { viewer.OnBnClickedSaveAs(); },
        [&] { EXPECT_EQ(qvtest::FilesIn(viewer.folder), QStringList{"a.jpg"}); }));
    EXPECT_EQ(qvtest::FilesIn(viewer.folder), (QStringList{"a.jpg", "a_附件_0001.jpg", "a_附件_0002.jpg"}));
}

TEST_F(ViewerPrintTest, ServerNamesStayInsideTheChosenFolder)
{
    const QString parent = qvtest::MakeTempFolder();
    const QString folder = parent + "/in";
    QDir().mkpath(folder);
    ScriptedViewer viewer;
    viewer.m_record = qvtest::CloudRecord(5, 1, 1, "vat.jpg");
    // The path parts of the server's name are dropped: only evil.sh is written, inside the chosen
    // folder, and nothing lands in its parent.
    viewer.m_record.origFileName = "../../evil.sh";
    viewer.folder = folder;
    viewer.choice = ItemChoice{true, false, {}};
    viewer.OnBnClickedSaveAs();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"evil.sh"});
    EXPECT_EQ(QDir(parent).entryList(QDir::Files), QStringList{});
}

} // namespace
