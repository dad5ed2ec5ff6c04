#include "ApprovalSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "shell/controls/CListCtrlCl.h"
#include <QLineEdit>

#include "core/config/SystemSettingInfo.h"
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/ReviewInfoText.h"
#include "manage/ViewerTestSupport.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"
#include "standin/StandinServer.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/MessageBoxRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

InvoiceFieldItem Field(const QString& value, const QString& label, const QString& key)
{
    InvoiceFieldItem item;
    item.value = value;
    item.FieldName = label;
    item.CloudName = key;
    return item;
}

InvoiceRecord Record(int id, const QString& annexid = QString())
{
    InvoiceRecord record;
    record.id = id;
    record.annexid = annexid;
    return record;
}

TEST(ReviewPagesTest, AnInvoiceIsFollowedByTheAttachmentsItNamesThatExist)
{
    // Attachments follow the annexid order 12 then 13, not the order of the list, and id 99, which
    // has no record, is skipped.
    const QList<InvoiceRecord> records = {Record(11, QStringLiteral("12,99,13")), Record(13), Record(12)};
    QList<int> ids;
    for (const InvoiceRecord& page : CDlgExpenseManageInvoiceReject::ReviewPages(records[0], records))
        ids << page.id;
    EXPECT_EQ(ids, (QList<int>{11, 12, 13}));
    // An invoice without annexid is its single page.
    EXPECT_EQ(CDlgExpenseManageInvoiceReject::ReviewPages(Record(5), records).size(), 1);
}

TEST(ReviewInfoTextTest, CollapsedAndExpandedSummaries)
{
    InvoiceRecord invoice;
    invoice.billingDate = QStringLiteral("2024-05-15");
    invoice.trueAmount = QStringLiteral("58.50");
    invoice.amountTax = QStringLiteral("60.00");
    invoice.cause = QStringLiteral("午餐");
    invoice.invoiceTypeDesc = QStringLiteral("增值税普通发票");
    // The cause field is not repeated in the expanded text; 1 for the seal shows as 是, state 1 as
    // 疑票, and type 4 takes its name from vecInvoiceType.
    invoice.fields = {Field(QStringLiteral("1"), QStringLiteral("是否盖章"), QStringLiteral("companySeal")),
                      Field(QStringLiteral("1"), QStringLiteral("状态"), QStringLiteral("state")),
                      Field(QStringLiteral("x"), QStringLiteral("事由"), QStringLiteral("cause")),
                      Field(QStringLiteral("4"), QStringLiteral("类型"), QStringLiteral("invoiceType"))};
    SystemSettingInfo settings;
    settings.vecInvoiceType = {{QStringLiteral("增值税普通发票"), 4, {}}};
    EXPECT_EQ(ReviewInfoText(invoice, false, settings),
              QStringLiteral(
                  "开票日期: 2024-05-15\r\n\r\n实报金额: 58.50\r\n\r\n票面金额: 60.00\r\n\r\n事由: 午餐"));
    // Expanded adds the type name first and the field lines after; every line then ends with a
    // blank separator, including the last.
    EXPECT_EQ(
        ReviewInfoText(invoice, true, settings),
        QStringLiteral("发票类型: 增值税普通发票\r\n\r\n开票日期: 2024-05-15\r\n\r\n实报金额: 58.50\r\n\r\n"
                       "票面金额: 60.00\r\n\r\n事由: 午餐\r\n\r\n是否盖章: 是\r\n\r\n状态: 疑票\r\n\r\n"
                       "类型: 增值税普通发票\r\n\r\n"));
}

using ReviewDialogTest = ApprovalSectionTest;

TEST_F(ReviewDialogTest, PagesStepThroughTheAttachmentsWithTheArrowsDisabledAtTheEnds)
{
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    const QList<InvoiceRecord> records = {Record(11, QStringLiteral("12,99,13")), Record(12), Record(13)};
    // The first invoice plus its two attachments makes three pages.
    review.SetInvoice(1, 1, records[0], records);
    EXPECT_EQ(review.PageCount(), 3);
    EXPECT_FALSE(review.PrevButton()->isEnabled());
    EXPECT_TRUE(review.NextButton()->isEnabled());
    review.OnBnClickedNextPage();
    review.OnBnClickedNextPage();
    EXPECT_EQ(review.PageIndex(), 2);
    EXPECT_FALSE(review.NextButton()->isEnabled());
    WaitForOffUiCalls();
    EXPECT_TRUE(review.ImagePage()->IsImageLoaded()); // the placeholder of a page without a picture
    review.OnBnClickedNextPage();
    // Next at the last page stays on page 2.
    EXPECT_EQ(review.PageIndex(), 2);
    // Left and Right page while the reason box lacks the focus.
    QTest::keyClick(review.PassButton(), Qt::Key_Left);
    // Left from the Pass button pages back, while the same key in the reason box is left to the
    // text.
    EXPECT_EQ(review.PageIndex(), 1);
    QTest::keyClick(review.ReasonEdit(), Qt::Key_Left);
    EXPECT_EQ(review.PageIndex(), 1);
}

TEST_F(ReviewDialogTest, ThePictureComesWhileTheWindowRunsAndOnlyTheLatestShows)
{
    qvtest::PutCloudFile(State(), QStringLiteral("wide.jpg"), qvtest::PictureBytes({600, 300}, 96));
    qvtest::PutCloudFile(State(), QStringLiteral("tall.jpg"), qvtest::PictureBytes({300, 600}, 96));
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    InvoiceRecord wide = Record(21), tall = Record(22);
    wide.imgPath = QStringLiteral("wide.jpg");
    tall.imgPath = QStringLiteral("tall.jpg");
    bool later = false;
    ReleasedWhileWaiting(
        "/download/downloadImg",
        [&] {
            // SetInvoice returns while the picture download is still held.
            EXPECT_TRUE(review.SetInvoice(1, 2, wide, {wide, tall}));
        },
        [&] {
            EXPECT_FALSE(review.IsPictureShown());
            // Pass is refused while no picture is shown, so the invoice does not reach state 4.
            review.OnBnClickedPass(); // not before the approver saw it
            EXPECT_NE(review.Invoice().reimbursementState, 4);
            // The next invoice is chosen before the first picture arrived.
            QTimer::singleShot(0, &review, [&] { later = review.SetInvoice(2, 2, tall, {wide, tall}); });
        });
    while (!later)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The loop above ran until the timer made the second SetInvoice; that invoice, 22, is the one
    // shown.
    EXPECT_EQ(review.Invoice().id, 22);
    EXPECT_TRUE(review.IsPictureShown());
    WaitForOffUiCalls(); // the picture decodes off the UI thread too
    ASSERT_TRUE(review.ImagePage()->IsImageLoaded());
    const CRawImage& shown = review.ImagePage()->View().Image();
    // The tall picture is 300 by 600, so greater height than width shows that the earlier wide
    // download was dropped.
    EXPECT_GT(shown.GetHeight(), shown.GetWidth()) << "the later invoice's picture is shown";
}

TEST_F(ReviewDialogTest, TurnsAreStoredLeftPlusNinetyAndARefusedTurnChangesNothing)
{
    SelectForm(QStringLiteral("2024-5"), 401);
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    List().SelectRow(0);
    ASSERT_EQ(review.Invoice().id, 9001);
    review.OnBnClickedRotateLeft();
    auto request = Recorder().Last("/common/changeAngle");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->Field("invId"), "9001");
    // A left turn stores 90; two right turns then step 90 to 0 to 270, each subtracting 90 modulo
    // 360.
    EXPECT_EQ(request->Field("angle"), "90");
    EXPECT_EQ(request->Field("inputType"), "2");
    EXPECT_EQ(review.Invoice().angle, 90);
    review.OnBnClickedRotateRight();
    review.OnBnClickedRotateRight();
    EXPECT_EQ(Recorder().Last("/common/changeAngle")->Field("angle"), "270");
    EXPECT_EQ(List().Bill().invoices[0].angle, 270);
    EditForm(401, [](StandinForm& form) { EXPECT_EQ(form.invoices[0]["angle"].asInt(), 270); });

    InvoiceRecord unknown = Record(777777);
    review.SetInvoice(1, 1, unknown, {});
    review.OnBnClickedRotateLeft();
    // The service refuses id 777777, so the dialog keeps angle 0.
    EXPECT_EQ(review.Invoice().angle, 0);
}

TEST_F(ReviewDialogTest, OnlyTheFormsOwnerOrAnApproverMayTurnItsRows)
{
    // 孙员工 owns 401 but not 李经理's 413.
    FromTestThread([this] {
        g_CurUser = SignInAs(kEmployee);
        EXPECT_EQ(
            CHttpsCommon::ChangeAngle(QStringLiteral("9001"), QStringLiteral("90"), QStringLiteral("2")), 0);
        EXPECT_NE(
            CHttpsCommon::ChangeAngle(QStringLiteral("9103"), QStringLiteral("90"), QStringLiteral("2")), 0);
    });
    // The refused turn left form 413's row at angle 0.
    EditForm(413, [](StandinForm& form) { EXPECT_EQ(form.invoices[0]["angle"].asInt(), 0); });
}

TEST_F(ReviewDialogTest, ZoomStopsAfterTwentyStepsInAndSixOut)
{
    const QString path = QDir::temp().filePath(QStringLiteral("page.png"));
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(path));
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    review.ImagePage()->LoadImage(path);
    WaitForOffUiCalls();
    // Presses a zoom button 30 times and counts the presses that changed m_dZoom, which reveals
    // where zooming stops.
    const auto steps = [&review](void (CDlgExpenseManageInvoiceReject::*zoom)()) {
        int count = 0;
        for (int i = 0; i < 30; ++i) {
            const double before = review.ImagePage()->View().m_dZoom;
            (review.*zoom)();
            count += review.ImagePage()->View().m_dZoom != before;
        }
        return count;
    };
    EXPECT_EQ(steps(&CDlgExpenseManageInvoiceReject::OnBnClickedZoomIn), 20);
    review.OnBnClickedZoomReset();
    // From the reset zoom, zooming out stops after six steps.
    EXPECT_EQ(steps(&CDlgExpenseManageInvoiceReject::OnBnClickedZoomOut), 6);
}

TEST_F(ReviewDialogTest, ReasonsLoseTheirBlanksAndEnterRejectsOnlyFromAFilledReasonBox)
{
    SelectForm(QStringLiteral("2024-5"), 401);
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    qvtest::MessageBoxRecorder boxes;
    review.ReasonEdit()->setText(QStringLiteral("   "));
    // The button stays enabled for a reason of blanks alone; the refusal comes as a message when
    // it is pressed.
    EXPECT_TRUE(review.RejectButton()->isEnabled());
    review.OnBnClickedReject();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请输入驳回原因"));
    EXPECT_EQ(List().Bill().invoices[0].reimbursementState, 2);

    review.ReasonEdit()->setText(QStringLiteral(" a b "));
    QTest::keyClick(review.ReasonEdit(), Qt::Key_Return);
    // Enter in a filled reason box rejects; " a b " is stored as "ab" and the state goes from 2 to
    // 3.
    EXPECT_EQ(List().Bill().invoices[0].reimbursementState, 3);
    EXPECT_EQ(List().Bill().invoices[0].rejectInfo, QStringLiteral("ab"));
    EXPECT_EQ(List().Bill().invoices[0].reimbursementStateDesc, QStringLiteral("被驳回"));

    // The review moved on to 9003; Enter outside the reason box passes it.
    ASSERT_EQ(review.Invoice().id, 9003);
    // After the reject the review moved to 9003, and Enter on the Pass button passes it (state 4).
    QTest::keyClick(review.PassButton(), Qt::Key_Return);
    EXPECT_EQ(List().Bill().invoices[1].reimbursementState, 4);
}

} // namespace
