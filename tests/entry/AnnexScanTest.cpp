/*
 * Covers scanning from the attachment editor: each sheet from a fake feeder is saved as a page,
 * the pages are joined into one PDF in today's library folder, and that PDF becomes a single
 * attachment row. The fixture installs FakeFeeder as the scanner kit and a CaptureStub as the
 * document's capture view, which owns the scanner session after a scan. PageCount and Rendered
 * read the resulting PDF back through PdfEngine. The tests also cover a missing page, a busy
 * capture view, an unsupported scanner and a forced logout.
 */
#include "AnnexEditorFixture.h"

#include "cloud/ForcedLogout.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/scanner/IScannerKit.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "shell/ICaptureSection.h"
#include "support/SaneTestConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

// A feeder of pictures: each call writes the next one (TIFF through our own writer), or reports
// that no sheet is left.
class FakeFeeder : public IScannerKit {
public:
    // Each scan takes the front sheet. The feed ends when the list is empty.
    QList<QImage> sheets;
    int missingAt = -1;        // this page is reported as scanned but never written
    bool reportsPaper = false; // the paper test answers yes even when the feeder is empty
    int starts = 0, ends = 0, scanned = 0;

    // Counts each session start and always succeeds.
    bool Start() override { return ++starts > 0; }
    bool SelectSource(const QString&) override { return true; }
    void SetParameters(const ScanParameters&) override {}
    int ScanImage(const QString& path) override
    {
        if (sheets.isEmpty())
            return kScanNoPage;
        const QImage sheet = sheets.takeFirst();
        // scanned is compared before it is increased, so missingAt = 1 hits the second sheet. That
        // file is deleted, yet success is reported.
        if (scanned++ == missingAt) {
            QFile::remove(path);
            return kScanDone;
        }
        if (path.endsWith(".tif")) {
            CRawImage dib;
            // TIFF paths go through the app's own DIB writer, whose Save returns 1 on success.
            return DibFromQImage(sheet, dib) && dib.Save(path, 0) == 1 ? kScanDone : kScanFailed;
        }
        return sheet.save(path) ? kScanDone : kScanFailed;
    }
    bool IsHavePaper() override { return reportsPaper || !sheets.isEmpty(); }
    void End() override { ++ends; }
    QString SerialNumber() override { return {}; }
};

QImage Sheet(int width, int height, int xDpi, int yDpi)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The dark gray fill (70) is what the TIFF test checks after rendering.
    image.fill(QColor(70, 70, 70));
    image.setDotsPerMeterX(DotsPerMeterFromDpi(xDpi));
    image.setDotsPerMeterY(DotsPerMeterFromDpi(yDpi));
    return image;
}

// Only the scanning flag and the session flag matter. All other capture-view calls do nothing.
class CaptureStub : public QWidget, public ICaptureSection {
public:
    bool scanning = false;
    bool session = false;
    void SetInputMode(int) override {}
    bool IsScanning() const override { return scanning; }
    bool IsScannerSessionOpen() const override { return session; }
    void SetScannerSessionOpen(bool open) override { session = open; }
    void SelectMonthTreeTop() override {}
    void SetUploadStateFilter(const QString&) override {}
    void AddInvoiceInfo() override {}
    void BuildListColumns() override {}
    void UpdatePageLabel() override {}
    void ShowUploadControls(int) override {}
    void OnBnClickedQuery() override {}
    void ExportSelected() override {}
};

class AnnexScanTest : public AnnexEditorTest {
protected:
    void SetUp() override
    {
        // The scanner backend is chosen before the base SetUp runs.
        qvtest::UseSaneTestBackend(1);
        AnnexEditorTest::SetUp();
        SetScannerKit(&feeder);
        doc->m_pCaptureView = &capture;
    }
    void TearDown() override
    {
        // The global scanner kit and model list are reset so later tests start clean.
        SetScannerKit(nullptr);
        SetSupportedScannerModels(DefaultSupportedScannerModels());
        AnnexEditorTest::TearDown();
    }
    void UseFormat(int imageFormat)
    {
        g_SystemSetting.scanSetting.ImageFormat = imageFormat;
        PublishSystemSetting();
    }
    QStringList DayFiles() const
    {
        return QDir(library + u'/' + FormatServerTime(5)).entryList(QDir::Files, QDir::Name);
    }
    static int PageCount(const QString& pdf)
    {
        PdfEngine engine;
        int pages = 0;
        const QString unused = qvtest::MakeTempFolder("count") + "/none.jpg";
        // Page 0 is rendered only to read the page count. The result is -1 if rendering fails.
        return engine.RenderPdfPageToJpeg(pdf, unused, 0, &pages) == 1 ? pages : -1;
    }
    // Page index of the PDF rendered at 300 dpi.
    static QImage Rendered(const QString& pdf, int index)
    {
        PdfEngine engine;
        const QString jpg = qvtest::MakeTempFolder("render") + "/page.jpg";
        engine.SavePdfPageAsJpeg(pdf, jpg, index);
        return QImage(jpg);
    }

    FakeFeeder feeder;
    CaptureStub capture;
};

} // namespace

TEST_F(AnnexScanTest, TheFeedBecomesOnePdfAttachment)
{
    UseFormat(0);
    // Format 0 saves pages as JPEG; the failure test finds a .jpg left behind.
    feeder.sheets = {Sheet(1700, 1100, 200, 100), Sheet(50, 60, 100, 100), Sheet(50, 60, 100, 100)};
    Open("");
    dialog->OnBnClickedScan();

    EXPECT_TRUE(boxes->Texts().isEmpty());
    ASSERT_EQ(dialog->ScanPages().size(), 3);
    for (const QString& page : dialog->ScanPages())
        EXPECT_FALSE(QFileInfo::exists(page)) << page.toStdString();
    const QStringList files = DayFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(".pdf"));
    ASSERT_EQ(dialog->Rows().size(), 1);
    const InvoiceRecord& row = dialog->Rows()[0];
    EXPECT_EQ(QFileInfo(row.imgPath).fileName(), files[0]);
    EXPECT_EQ(PageCount(row.imgPath), 3);
    EXPECT_EQ(row.inputType, 1); // the store keeps the capture way there for attachment rows
    EXPECT_EQ(row.invoiceType, 101);
    EXPECT_EQ(row.examineState, 3);
    EXPECT_TRUE(row.origFileName.isEmpty());
    // The capture context records scanning as the input way.
    EXPECT_EQ(doc->m_ctxCapture.m_nInputWay, 1);
    // 1700 x 1100 px at 200 x 100 dpi is a 612 x 792 pt page: 2550 x 3300 px at 300 dpi.
    EXPECT_EQ(Rendered(row.imgPath, 0).size(), QSize(2550, 3300));
    // The session was opened once and is now the capture view's to share.
    EXPECT_EQ(feeder.starts, 1);
    EXPECT_TRUE(capture.session);
    dialog->OnBnClickedScan();
    // A second scan reuses the open session, so Start is not called again.
    EXPECT_EQ(feeder.starts, 1);
}

TEST_F(AnnexScanTest, TiffPagesAreReencodedAndAFeederRunningDryEndsTheFeed)
{
    // Format 1 asks for .tif pages, so FakeFeeder writes them with CRawImage.
    UseFormat(1);
    // The paper check keeps saying yes, so the feed ends only on kScanNoPage.
    feeder.reportsPaper = true;
    feeder.sheets = {Sheet(80, 100, 100, 100), Sheet(80, 100, 100, 100)};
    Open("");
    dialog->OnBnClickedScan();
    EXPECT_TRUE(boxes->Texts().isEmpty());
    ASSERT_EQ(dialog->Rows().size(), 1);
    const QString pdf = dialog->Rows()[0].imgPath;
    EXPECT_EQ(PageCount(pdf), 2);
    const QImage page = Rendered(pdf, 1);
    ASSERT_FALSE(page.isNull());
    // A centre gray below 128 shows the re-encoded page kept the dark fill.
    EXPECT_LT(qGray(page.pixel(page.width() / 2, page.height() / 2)), 128);
}

TEST_F(AnnexScanTest, FailuresEndTheScanWithoutARow)
{
    UseFormat(0);
    // A page the driver never wrote: earlier pages stay, no PDF, no row, the session ends.
    feeder.sheets = {Sheet(40, 40, 100, 100), Sheet(40, 40, 100, 100), Sheet(40, 40, 100, 100)};
    feeder.missingAt = 1;
    Open("");
    dialog->OnBnClickedScan();
    EXPECT_EQ(boxes->Texts(), QStringList{"扫描驱动未在指定位置生成图片！"});
    // The first page stays on disk as a JPEG, but no PDF is made.
    EXPECT_EQ(DayFiles().size(), 1);
    EXPECT_TRUE(DayFiles()[0].endsWith(".jpg"));
    EXPECT_TRUE(dialog->Rows().isEmpty());
    EXPECT_FALSE(capture.session);
    // End is called once as the session closes.
    EXPECT_EQ(feeder.ends, 1);

    // While the capture view scans, nothing happens.
    capture.scanning = true;
    feeder.sheets = {Sheet(40, 40, 100, 100)};
    dialog->OnBnClickedScan();
    // Sheets 0 and 1 were taken, and a busy capture view stops any further scan.
    EXPECT_EQ(feeder.scanned, 2);
    EXPECT_EQ(boxes->Texts().size(), 1);
    capture.scanning = false;

    // No supported scanner connected.
    SetSupportedScannerModels({"no such model"});
    dialog->OnBnClickedScan();
    // With no supported model connected, the offline message is added and nothing is scanned.
    EXPECT_EQ(boxes->Texts().size(), 2);
    EXPECT_EQ(boxes->Last(), "扫描仪不在线，请正确连接扫描仪！");
    EXPECT_EQ(feeder.scanned, 2);

    // Connected again: the button works.
    SetSupportedScannerModels(DefaultSupportedScannerModels());
    dialog->OnBnClickedScan();
    EXPECT_EQ(dialog->Rows().size(), 1);
}

TEST_F(AnnexScanTest, AForcedLogoutOnTheProbeRestartsInsteadOfScanning)
{
    Standin().Script().Add("/major/checkLogin", {-90016, "", Json::Value(), 1});
    feeder.sheets = {Sheet(40, 40, 100, 100)};
    Open("");
    dialog->OnBnClickedScan();
    ASSERT_EQ(boxes->Texts().size(), 1);
    EXPECT_EQ(boxes->Texts()[0], g_strForcedLogoutMsg);
    // The restart request reaches the main window once, and no page is scanned.
    EXPECT_EQ(mainWindow.restarts, 1);
    EXPECT_EQ(feeder.scanned, 0);
    EXPECT_TRUE(dialog->Rows().isEmpty());
}
