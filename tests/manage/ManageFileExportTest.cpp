#include "ManageTestSupport.h"
#include "ViewerTestSupport.h"

#include "cloud/StandinTest.h"
#include "core/Folders.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/files/ManageFileExports.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgCopyFile.h"
#include "shell/controls/CDlgProgress.h"
#include "standin/StandinState.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

class ManageFileExportTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kFinance);
        SetFileOpenerHook([this](const QString& path) { opened.append(path); });
        // Returns Ok without showing anything. Clearing the progress dialog's running flag while
        // the box is up is how a test plays a user who cancels.
        SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            messages.append(text);
            if (stopOnMessage)
                progress.m_bRunning = false;
            return int(QMessageBox::Ok);
        });
        job.progress = &progress;
        // Every clash is answered with keep-both, so an existing file is never overwritten. This
        // is where the "(副)" names in the image test come from.
        job.askConflict = [](const QString&, const QString&, bool&) { return int(CDlgCopyFile::kKeepBoth); };
        // The first page in the PDF test works out from this picture's pixels and resolution: 2480
        // / 300 × 72 = 595.2 by 1748 / 300 × 72 = 419.52 points.
        PutCloudFile(State(), "scan300.jpg", PictureBytes({2480, 1748}, 300));
        PutCloudFile(State(), "portrait96.jpg", PictureBytes({700, 1000}, 96));
        PutCloudFile(State(), "inv.PDF", PdfBytes());
        // At 300 dpi this 600 × 300 picture comes to 144 × 72 points, the last page size expected
        // in the PDF test.
        PutCloudFile(State(), "png300.jpg", PictureBytes({600, 300}, 300, "PNG"));
        PutCloudFile(State(), "v.pdf", PdfBytes());
        PutCloudFile(State(), "s.jpg", PictureBytes({300, 300}, 300));
        PutCloudFile(State(), "t.png", PictureBytes({50, 50}, 300, "PNG"));
        AddArchiveRow(State(), 601, "s.jpg");
        AddArchiveRow(State(), 602, "t.png");
    }
    void TearDown() override
    {
        SetFileOpenerHook({});
        SetMessageBoxHook({});
        StandinTest::TearDown();
    }

    QString Out(const QString& name) const { return out + u'/' + name; }

    QString out = MakeTempFolder(QStringLiteral("out"));
    CDlgProgress progress;
    FileExportJob job;
    QStringList opened;
    QStringList messages;
    bool stopOnMessage = false;
};

TEST_F(ManageFileExportTest, PdfPagesTakeTheirSizeFromResolutionTypeOrVoucherPaper)
{
    InvoiceRecord withAnnex = CloudRecord(3, 1, 1, "scan300.jpg");
    withAnnex.annexid = "602";
    withAnnex.voucherPath = "v.pdf";
    job.records = {withAnnex, CloudRecord(4, 1, 1, "portrait96.jpg"), CloudRecord(5, 1, 1, "inv.PDF"),
                   CloudRecord(6, 101, 1, "png300.jpg")};
    job.chosenPath = Out("all.pdf");
    job.withVouchers = job.withAttachments = true;
    // The scratch folder is listed before the export, so the test can check the export leaves no
    // work files behind.
    const QStringList scratchBefore = FilesIn(GetTempWorkDir());
    ASSERT_EQ(ManageFileExports::ExportPdf(job), FileExportOutcome::Finished);

    const QList<QSizeF> sizes = PdfPageSizes(Out("all.pdf"));
    const QList<QSizeF> expected{{595.2, 419.52},  {594.3, 840.51}, {594.3, 840.51},
                                 {680.31, 396.85}, {595.2, 841.92}, {144, 72}};
    ASSERT_EQ(sizes.size(), expected.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i].width(), expected[i].width(), 0.5) << i;
        EXPECT_NEAR(sizes[i].height(), expected[i].height(), 0.5) << i;
    }
    // The PNG attachment gets "png不能转换为PDF" centred on the page; at 128 points the line is
    // wider than the page, so only its middle shows.
    EXPECT_TRUE(PdfPageText(Out("all.pdf"), 2).contains(QStringLiteral("不能转换为")));
    // value(2) gives an empty image when the PDF has fewer than three pages. The ink's centre must
    // lie within a twentieth of the page width of the middle.
    const QImage page = RenderPdf(Out("all.pdf"), 36).value(2);
    const QRect ink = InkBox(page);
    EXPECT_NEAR(ink.center().x(), page.width() / 2, page.width() / 20);
    EXPECT_EQ(FilesIn(GetTempWorkDir()), scratchBefore);
    // Events are run first so that an open request handled through the event loop would show up.
    // With openAfterExport unset, none may appear.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ManageFileExportTest, PdfStoppedAtTheThirdRecordKeepsThreeAndReportsARefusedList)
{
    for (int i = 1; i <= 5; ++i)
        job.records.append(CloudRecord(i, 101, 1, "s.jpg"));
    // Only the third record names attachments, so the failing attachment list is hit only while
    // that record is written.
    job.records[2].annexid = "601,602";
    // The attachment list fails with partial data while the third record is written; the user
    // cancels meanwhile.
    State().SetAnnexListFailing(true);
    stopOnMessage = true;
    job.withAttachments = true;
    job.openAfterExport = true;
    job.chosenPath = Out("part.pdf");
    EXPECT_EQ(ManageFileExports::ExportPdf(job), FileExportOutcome::Stopped);
    EXPECT_EQ(messages, QStringList{"附件查询未完成"});
    // The pages written before the stop stay in the file, and the file is still opened because
    // openAfterExport is set.
    EXPECT_EQ(PdfPageSizes(Out("part.pdf")).size(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{Out("part.pdf")});
}

// A PDF that finds no room on the disk keeps the file it would have replaced and is counted and
// named as such, for the end box and the result line.
TEST_F(ManageFileExportTest, APdfThatFindsNoRoomKeepsTheOldFileAndIsNamed)
{
    job.records = {CloudRecord(1, 101, 1, "s.jpg")};
    job.chosenPath = Out("all.pdf");
    ASSERT_TRUE(WriteFile(job.chosenPath, "old"));
    // While disk lives, syncing the written file fails with ENOSPC, as it would on a full disk.
    const DiskSyncFault disk(DiskSyncFault::Failing::WrittenFile, ENOSPC);
    // The whole result is compared at once: the outcome, the path left unwritten and the noRoom
    // flag.
    FileExportResult noRoom(FileExportOutcome::Failed, 1);
    noRoom.unwrittenFiles = {job.chosenPath};
    noRoom.noRoom = true;
    EXPECT_EQ(ManageFileExports::ExportPdf(job), noRoom);
    EXPECT_EQ(ReadFile(job.chosenPath), "old");
}

TEST_F(ManageFileExportTest, ImagesWithVoucherAttachmentsAndAKeptExistingFile)
{
    InvoiceRecord first = CloudRecord(1, 1, 1, "scan300.jpg");
    first.voucherPath = "v.pdf";
    first.annexid = "601,602";
    job.records = {first, CloudRecord(2, 1, 3, "scan300.jpg")};
    job.chosenPath = Out("发票");
    job.extension = ".jpg";
    job.withVouchers = job.withAttachments = true;
    job.openAfterExport = true;
    // This file makes the first invoice's name clash. The keep-both answer gives it "(副)", and its
    // voucher and attachments follow that stem.
    ASSERT_TRUE(WriteFile(Out("发票0001.jpg"), "old"));
    ASSERT_EQ(ManageFileExports::ExportImages(job), FileExportOutcome::Finished);
    EXPECT_EQ(FilesIn(out),
              QStringList({"发票0001(副).jpg", "发票0001(副)_查验凭证.jpg", "发票0001(副)_附件1.jpg",
                           "发票0001(副)_附件2_png不能转JPG.jpg", "发票0001.jpg", "发票0002.jpg"}));
    EXPECT_EQ(ReadFile(Out("发票0001.jpg")), "old");
    // The PNG attachment cannot become a JPG, so its bytes are copied unchanged and only the name
    // marks it.
    EXPECT_EQ(ReadFile(Out("发票0001(副)_附件2_png不能转JPG.jpg")), PictureBytes({50, 50}, 300, "PNG"));
    // Collection type 3 has no picture of its own: the virtual invoice stands in.
    const QImage drawn(Out("发票0002.jpg"));
    EXPECT_GT(drawn.width(), drawn.height());
    EXPECT_NE(drawn.size(), QSize(2480, 1748));
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{Out("发票0001(副)_查验凭证.jpg")});
}

TEST_F(ManageFileExportTest, PdfFilesConvertEachPictureAndMarkOtherAttachments)
{
    const QByteArray voucher = PdfBytes(); // made once: the bytes carry the time they were made
    PutCloudFile(State(), "v.pdf", voucher);
    // nowhere.jpg was never put in the cloud, so the invoice page is drawn instead of read.
    InvoiceRecord missing = CloudRecord(1, 1, 1, "nowhere.jpg");
    missing.voucherPath = "v.pdf";
    missing.annexid = "601,602";
    job.records = {missing};
    job.chosenPath = Out("发票");
    job.extension = ".pdf";
    job.withVouchers = job.withAttachments = true;
    ASSERT_EQ(ManageFileExports::ExportPdfFiles(job), FileExportOutcome::Finished);
    EXPECT_EQ(FilesIn(out), QStringList({"发票0001.pdf", "发票0001_查验凭证.pdf", "发票0001_附件1.pdf",
                                         "发票0001_附件2_png不能转PDF文件.pdf"}));
    EXPECT_EQ(PdfPageSizes(Out("发票0001.pdf")).size(), 1); // the virtual invoice
    EXPECT_EQ(ReadFile(Out("发票0001_查验凭证.pdf")), voucher);
    // The PNG attachment that cannot become a PDF gets an empty file whose name says so.
    EXPECT_EQ(QFileInfo(Out("发票0001_附件2_png不能转PDF文件.pdf")).size(), 0);
}

} // namespace
