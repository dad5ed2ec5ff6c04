#include "cloud/StandinTest.h"

#include "manage/HeldAnswer.h"
#include "render/HeldPictureDecodes.h"

#include "core/config/SystemSettingInfo.h"
#include "manage/ManageTestSupport.h"
#include "manage/ViewerTestSupport.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "manage/viewer/DetailsPanelText.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/image/CPageBillManageShowImage.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "shell/controls/CImageButton.h"
#include "shell/controls/OffUiCall.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

namespace {

using Dlg = CCDlgBillManageModify;

class DetailsViewerTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kFinance);
        g_SystemSetting.invoiceSetups.returnVoucher = 1;
        // pic.jpg is 600 × 350, wider than tall, while the PDFs' first pages are expected taller
        // than wide; several tests use this to tell which picture is shown.
        qvtest::PutCloudFile(State(), "pic.jpg", qvtest::PictureBytes({600, 350}, 300));
        qvtest::PutCloudFile(State(), "pic.PDF", qvtest::PdfBytes());
        qvtest::PutCloudFile(State(), "v1.pdf", qvtest::PdfBytes());
        m_uiThreadCheck.emplace();
    }
    void TearDown() override
    {
        // SetUp changed a global setting, so it is reset to defaults here and later tests do not
        // inherit returnVoucher.
        g_SystemSetting = SystemSettingInfo();
        StandinTest::TearDown();
    }

    static QStringList TabTexts(const Dlg& dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.Tabs()->count(); ++i)
            texts << dialog.Tabs()->tabText(i);
        return texts;
    }
    // Controls are found by an object name equal to their numeric id, so an id with no such child
    // gives null.
    static QAbstractButton* Button(Dlg& dialog, int id)
    {
        return dialog.findChild<QAbstractButton*>(QString::number(id));
    }
    // Shows the dialog and lets its pictures decode.
    static void Open(Dlg& dialog)
    {
        dialog.show();
        // processEvents runs the work posted when the dialog shows, then WaitForOffUiCalls lets
        // the background loads finish before the test inspects the pages.
        QCoreApplication::processEvents();
        WaitForOffUiCalls();
    }
    // Set up last: a transfer the screen starts on the UI thread fails the test.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

TEST_F(DetailsViewerTest, BuildsTheVoucherAndAttachmentTabs)
{
    qvtest::AddArchiveRow(State(), 12, "pic.jpg");
    qvtest::AddArchiveRow(State(), 13, "pic.PDF");
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(5, 1, 1, "pic.jpg");
    dialog.m_record.voucherPath = "v1.pdf";
    dialog.m_record.annexid = "12,,13";
    dialog.m_vecRecords = {dialog.m_record};
    Open(dialog);
    // annexid "12,,13" yields three attachment tabs after the original, virtual and voucher tabs,
    // one tab per comma-separated entry, including the empty middle one.
    EXPECT_EQ(TabTexts(dialog), (QStringList{"原始图片", "虚拟图片", "查验凭证", "附件1", "附件2", "附件3"}));
    // The tabs show from the start, below the pages.
    EXPECT_GE(dialog.Tabs()->height(), dialog.Tabs()->sizeHint().height());
    EXPECT_LE(dialog.findChild<QWidget*>("pageArea")->geometry().bottom(), dialog.Tabs()->y());
    EXPECT_EQ(Recorder().Count("/invoicepur/selAnnex"), 3u);
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog.ImagePage()->View().HasImage());
    EXPECT_TRUE(dialog.MappedPage("查验凭证")->IsImageLoaded());
    EXPECT_TRUE(dialog.MappedPage("附件1")->IsImageLoaded());
    EXPECT_FALSE(dialog.MappedPage("附件2")->IsImageLoaded()); // the empty id fetches nothing
    EXPECT_TRUE(dialog.MappedPage("附件3")->IsImageLoaded());  // a PDF shows its first page

    // Zoom in is off on the virtual page but on for an attachment tab, even one whose attachment
    // has no picture.
    dialog.Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(Button(dialog, Dlg::kIdZoomIn)->isEnabled());
    dialog.Tabs()->setCurrentIndex(4);
    EXPECT_TRUE(dialog.MappedPage("附件2")->isVisible());
    EXPECT_TRUE(Button(dialog, Dlg::kIdZoomIn)->isEnabled());
}

TEST_F(DetailsViewerTest, WithoutVoucherOrPictureTheVirtualTabComesFirst)
{
    qvtest::AddArchiveRow(State(), 12, "pic.jpg");
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(5, 1, 1, {});
    // The trailing comma in "12," adds no tab, unlike the empty middle entry above. With no
    // picture path the virtual tab is selected, and the attachment is the only download.
    dialog.m_record.annexid = "12,";
    Open(dialog);
    EXPECT_EQ(TabTexts(dialog), (QStringList{"原始图片", "虚拟图片", "附件1"}));
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);
    EXPECT_TRUE(dialog.VirtualPage()->isVisible());
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), 1u);
}

TEST_F(DetailsViewerTest, APdfPictureShowsItsFirstPage)
{
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(5, 1, 1, "pic.PDF");
    Open(dialog);
    ASSERT_TRUE(dialog.ImagePage()->View().HasImage());
    // Taller than wide identifies the PDF's upright first page rather than the landscape JPEG.
    EXPECT_GT(dialog.ImagePage()->View().Image().GetHeight(), dialog.ImagePage()->View().Image().GetWidth());
}

TEST_F(DetailsViewerTest, RotationStoresTheAngleOnTheCloud)
{
    qvtest::AddArchiveRow(State(), 5, "pic.jpg");
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(5, 1, 1, "pic.jpg");
    Open(dialog);
    // Joins the last changeAngle request's invId, angle and inputType with commas, or gives an
    // empty string when none was sent.
    const auto sent = [this] {
        const auto request = Recorder().Last("/common/changeAngle");
        return request ? QString::fromStdString(request->Field("invId") + "," + request->Field("angle") +
                                                "," + request->Field("inputType"))
                       : QString();
    };
    // Turning right from 0 stores and sends 270, and turning left from 270 brings it back to 0.
    dialog.OnBnClickedRotateRight();
    EXPECT_EQ(sent(), "5,270,0");
    EXPECT_EQ(dialog.m_record.angle, 270);
    dialog.OnBnClickedRotateLeft();
    EXPECT_EQ(sent(), "5,0,0");
    dialog.m_record.angle = -90;
    dialog.OnBnClickedRotateLeft();
    EXPECT_EQ(sent(), "5,90,0");

    Recorder().Clear();
    dialog.Tabs()->setCurrentIndex(1);
    dialog.OnBnClickedRotateRight(); // the virtual page does not turn and sends nothing
    EXPECT_EQ(Recorder().Count("/common/changeAngle"), 0u);
}

TEST_F(DetailsViewerTest, PagesThroughTheListWithinItsEnds)
{
    Dlg dialog;
    dialog.m_vecRecords = {qvtest::CloudRecord(1, 1, 1, "pic.jpg"),
                           qvtest::CloudRecord(2, 1, 1, "missing.jpg"),
                           qvtest::CloudRecord(3, 1, 1, "pic.jpg")};
    dialog.m_record = dialog.m_vecRecords[0];
    Open(dialog);
    // On the first record Previous is disabled, and PageUp in the details text does not move.
    EXPECT_FALSE(Button(dialog, Dlg::kIdPrevious)->isEnabled());
    QTest::keyClick(dialog.findChild<QPlainTextEdit*>(QString::number(Dlg::kIdDetails)), Qt::Key_PageUp);
    EXPECT_EQ(dialog.m_record.id, 1);

    // PageDown in the details text moves to record 2, whose file is not on the cloud.
    QTest::keyClick(dialog.findChild<QPlainTextEdit*>(QString::number(Dlg::kIdDetails)), Qt::Key_PageDown);
    EXPECT_EQ(dialog.m_record.id, 2);
    // The failed fetch shows the failed-download picture, never the previous invoice.
    EXPECT_TRUE(dialog.ImagePage()->ImagePath().endsWith("/DownLoadFailed.jpg"));

    // Ctrl+PageDown is not treated as paging, so record 2 stays.
    QTest::keyClick(&dialog, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog.m_record.id, 2);
    dialog.OnBnClickedNext();
    EXPECT_EQ(dialog.m_record.id, 3);
    // At the last record Next is disabled, and PageDown stays put.
    EXPECT_FALSE(Button(dialog, Dlg::kIdNext)->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    EXPECT_EQ(dialog.m_record.id, 3);
}

TEST_F(DetailsViewerTest, LoadsTurnsAndMovesWaitOffTheUiThread)
{
    Dlg dialog;
    dialog.m_vecRecords = {qvtest::CloudRecord(1, 1, 1, "pic.jpg"), qvtest::CloudRecord(2, 1, 1, "pic.PDF")};
    dialog.m_record = dialog.m_vecRecords[0];
    // The download request is held while the dialog opens; during the hold the window must already
    // be shown without a picture.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/download/downloadImg", [&] { Open(dialog); },
        [&] {
            EXPECT_TRUE(dialog.isVisible()); // the window is up while its picture comes
            EXPECT_FALSE(dialog.ImagePage()->View().HasImage());
        }));
    WaitForOffUiCalls();
    EXPECT_TRUE(dialog.ImagePage()->View().HasImage());

    // The stored angle stays 0 until the cloud answers changeAngle, and only then becomes 270.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/common/changeAngle", [&] { dialog.OnBnClickedRotateRight(); },
        [&] { EXPECT_EQ(dialog.m_record.angle, 0); }));
    EXPECT_EQ(dialog.m_record.angle, 270);

    // The next invoice replaces the one shown once its picture and form came.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getInvToReimbill", [&] { dialog.OnBnClickedNext(); },
        [&] { EXPECT_EQ(dialog.m_record.id, 1); }));
    EXPECT_EQ(dialog.m_record.id, 2);
    WaitForOffUiCalls();
    EXPECT_GT(dialog.ImagePage()->View().Image().GetHeight(), dialog.ImagePage()->View().Image().GetWidth());

    // 关闭 pressed while the previous invoice comes abandons the move and closes the viewer after it.
    qvtest::RunWhileHeld(
        Standin(), "/download/downloadImg", [&] { dialog.OnBnClickedPrevious(); },
        [&] { QTest::mouseClick(Button(dialog, Dlg::kIdClose), Qt::LeftButton); });
    EXPECT_EQ(dialog.m_record.id, 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Paging on while the invoice's scan decodes shows the next invoice's own picture.
TEST_F(DetailsViewerTest, PagingWhileAPictureDecodesShowsTheNewInvoicesPicture)
{
    Dlg dialog;
    dialog.m_vecRecords = {qvtest::CloudRecord(1, 1, 1, "pic.jpg"), qvtest::CloudRecord(2, 1, 1, "pic.PDF")};
    dialog.m_record = dialog.m_vecRecords[0];
    // Picture decodes stay pending while this object holds them, so the first invoice's decode is
    // still outstanding when the dialog pages on.
    qvtest::HeldPictureDecodes held;
    dialog.show();
    held.Settle();
    EXPECT_TRUE(qvtest::PostedEventRuns());
    EXPECT_FALSE(dialog.ImagePage()->View().HasImage());
    dialog.OnBnClickedNext();
    held.Settle();
    ASSERT_EQ(dialog.m_record.id, 2);
    const ImageViewCore& view = dialog.ImagePage()->View();
    EXPECT_GT(view.Image().GetHeight(), view.Image().GetWidth()) << "the PDF's upright page";
    // Releasing the stale 600 × 350 JPEG decode must not overwrite the portrait PDF page, which is
    // what height > width checks again.
    held.Release();
    EXPECT_GT(view.Image().GetHeight(), view.Image().GetWidth());
}

TEST_F(DetailsViewerTest, AnEmptyListDisablesPaging)
{
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(1, 1, 1, "pic.jpg");
    Open(dialog);
    // With m_vecRecords empty both paging buttons are off, and the paging keys leave record 1 in
    // place.
    EXPECT_FALSE(Button(dialog, Dlg::kIdPrevious)->isEnabled());
    EXPECT_FALSE(Button(dialog, Dlg::kIdNext)->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    EXPECT_EQ(dialog.m_record.id, 1);
}

TEST_F(DetailsViewerTest, CheckTagsKeepTheirPositionIds)
{
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(1, 1, 1, {});
    // The positions 0 and 4 produce no tag, while positions 1 and 2 give the two tags. The second
    // tag carries image 1 and its third field as tooltip.
    dialog.m_record.linkInfo = {
        {0, "识别", ""}, {4, "忽略", ""}, {1, "查验通过", "ok"}, {2, "重复报销", "dup"}};
    Open(dialog);
    QStringList ids;
    for (const CImageButton* tag : dialog.CheckButtons())
        ids << tag->property("controlId").toString();
    EXPECT_EQ(ids, (QStringList{"53202", "53203"}));
    EXPECT_EQ(dialog.CheckButtons()[1]->GetImage(), 1);
    EXPECT_EQ(dialog.CheckButtons()[1]->toolTip(), "dup");
}

TEST_F(DetailsViewerTest, ThePanelShowsTheReimbursementForm)
{
    Dlg dialog;
    dialog.m_record = qvtest::CloudRecord(1, 20, 1, {});
    // vid 19001 is expected to resolve to the form shown as 五月差旅 in control 1506; the
    // verification-state description appears in control 1349.
    dialog.m_record.vid = 19001;
    dialog.m_record.inputType = 2;
    dialog.m_record.trueAmount = "553.00";
    dialog.m_record.costType = "异地交通费";
    dialog.m_record.cause = "拜访客户";
    dialog.m_record.veragainState = 2;
    dialog.m_record.veragainStateDesc = "疑票";
    Open(dialog);
    EXPECT_EQ(dialog.findChild<QLabel*>("1506")->text(), "五月差旅");
    EXPECT_EQ(dialog.findChild<QLabel*>("1349")->text(), "重审结果:疑票");
    const QStringList lines = dialog.findChild<QPlainTextEdit*>("1606")->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The three lines just before the final one are the amount, cost type and cause. Every line
    // above them must have its label part, before the first colon, in sorted order.
    EXPECT_EQ(lines.mid(lines.size() - 4, 3),
              (QStringList{"实报金额:553.00", "费用类型:异地交通费", "事由:拜访客户"}));
    QStringList labels;
    for (const QString& line : lines.mid(0, lines.size() - 4))
        labels << line.section(':', 0, 0);
    QStringList sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(labels, sorted);
    EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("1606")->isVisible());

    dialog.m_record.vid = 1; // on no form
    // Built on another thread because the fixture's check fails any transfer started on the UI
    // thread. vid 1 names no form, so the form name and info come back empty.
    const ReimbursementPanel none = std::async(std::launch::async, [record = dialog.m_record] {
                                        return ReimbursementPanelOf(record);
                                    }).get();
    EXPECT_EQ(none.billName, QString());
    EXPECT_EQ(none.info, QString());
}

// One goods-table column: the cloud key maps to the label shown for it.
InvoiceFieldDetail Detail(const QString& label, const QString& key)
{
    InvoiceFieldDetail detail;
    detail.FieldName = label;
    detail.CloudName = key;
    return detail;
}

TEST(DetailsPanelTextTest, ListsTheFieldsWithSeparatorsAndTheGoodsTable)
{
    InvoiceTypeFields type;
    type.InvoiceTypeIndex = 1;
    InvoiceFieldItem goods = qvtest::Field("invoiceLists", "明细");
    goods.details << Detail("名称", "name") << Detail("金额", "amount");
    type.vecFields << goods;
    InvoiceRecord record;
    record.invoiceType = 1;
    record.invoiceTypeDesc = "增值税专用发票";
    record.fields << qvtest::Field("invoiceCode", "发票代码", "3100")
                  << qvtest::Field("invoiceNumber", "发票号码", "0001")
                  << qvtest::Field("billingDate", "开票日期", "2024-01-01")
                  << qvtest::Field("invoiceType", "发票类型", "1")
                  << qvtest::Field("amountTax", "价税合计", "113") << qvtest::Field("totalTax", "税额", "13")
                  << qvtest::Field("invoiceLists", "明细", "name:纸&0_0&amount:100&0_0&bare&&name:笔");
    // 87 characters: 43 "- " pairs and a closing dash, placed between the plain fields and the
    // goods table.
    const QString dashes = QStringLiteral("- ").repeated(43) + "-";
    const QString rule(41, u'=');
    const QStringList expected{"发票代码:3100",
                               "发票号码:0001",
                               "开票日期:2024-01-01",
                               "发票类型:增值税专用发票",
                               "价税合计:113",
                               "税额:13",
                               dashes,
                               "=========== 明细列表 ============",
                               "名称:纸",
                               "金额:100",
                               "bare: ",
                               rule,
                               "名称:笔",
                               rule,
                               ""};
    // Lines are joined with \r\n and end with one, so the split ends in an empty string. The
    // invoiceType line shows invoiceTypeDesc instead of the code 1. The goods value splits into
    // items on "&&" and into fields on "&0_0&", and each key:value is shown under its detail
    // label. A field with no colon becomes "bare: ", and each item ends with a 41-character rule.
    EXPECT_EQ(BuildDetailText(record, {type}).split("\r\n"), expected);

    InvoiceRecord empty;
    empty.fields << qvtest::Field("items", "行程", QString());
    // A record whose only field is an empty item list, with no type setups, still yields the table
    // header and its line break.
    EXPECT_EQ(BuildDetailText(empty, {}), "=========== 明细列表 ============\r\n");
    EXPECT_EQ(CheckTagKind(5), 0);
    EXPECT_EQ(CheckTagKind(6), 3);
    EXPECT_EQ(CheckTagKind(4), -1);
}

} // namespace
