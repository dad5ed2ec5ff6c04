#include "ApprovalSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "shell/controls/CListCtrlCl.h"
#include <QLineEdit>

#include "core/JsonAccess.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageDetailTable.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/CViewExpenseManageMainTable.h"
#include "expense/approval/CViewExpenseManageTree.h"
#include "expense/approval/FeeCheckRows.h"
#include "expense/pages/CPageBillinputReimMain.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/MessageBoxRecorder.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Every invoice made here is in state 2, so none of them counts as decided yet.
InvoiceRecord Invoice(int id, const QString& costType, const QString& amount, int type = 4)
{
    InvoiceRecord invoice;
    invoice.id = id;
    invoice.costType = costType;
    invoice.trueAmount = amount;
    invoice.invoiceType = type;
    invoice.reimbursementState = 2;
    return invoice;
}

TEST(FeeCheckRowsTest, SumsPerFeeTypeAgainstQuotasToTheFen)
{
    ReimbBillRecord form;
    // Dining counts 500.50 only, because invoice 4 has type 101 and is left out of the sum; the
    // blank cost type becomes 其他费.
    form.invoices = {Invoice(1, QStringLiteral("餐饮费"), QStringLiteral("500.50")),
                     Invoice(2, QStringLiteral("办公费"), QStringLiteral("300.00")),
                     Invoice(3, QStringLiteral("办公费"), QStringLiteral("200.81")),
                     Invoice(4, QStringLiteral("餐饮费"), QStringLiteral("99.00"), 101),
                     Invoice(5, QString(), QStringLiteral("12.00")),
                     Invoice(6, QStringLiteral("会议费"), QStringLiteral("1.00"))};
    form.userfee = {{QStringLiteral("餐饮费"), QStringLiteral("500.8")},
                    {QStringLiteral("办公费"), QStringLiteral("500.8")},
                    {QStringLiteral("交通费"), QStringLiteral("0")}};
    // Reasons from an earlier reject are read from JSON with per-fee reasons under "fee" and the
    // form reason under "bill".
    PreviousRejectReasons previous =
        ReadRejectReasons(QStringLiteral(R"({"fee":{"办公费":"超额"},"bill":"补充"})"));
    EXPECT_EQ(previous.bill, QStringLiteral("补充"));
    const QList<FeeCheckRow> rows =
        ComputeFeeCheckRows({QStringLiteral("餐饮费"), QStringLiteral("办公费"), QStringLiteral("交通费")},
                            form, previous, SystemSettingInfo());
    struct Expected {
        const char* feeType;
        const char* sum;
        const char* quota;
        bool red;
        const char* previous;
    };
    // 300.00 + 200.81 = 500.81 exceeds 500.8 and is marked red; a quota of "0" shows as 无上限;
    // listed types come first, then 其他费, then the unlisted 会议费.
    const Expected expected[] = {{"餐饮费", "500.50", "500.8", false, ""},
                                 {"办公费", "500.81", "500.8", true, "超额"},
                                 {"交通费", "0.00", "无上限", false, ""},
                                 {"其他费", "12.00", "无上限", false, ""},
                                 {"会议费", "1.00", "无上限", false, ""}};
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].feeType);
        EXPECT_EQ(rows[i].feeType, QString::fromUtf8(expected[i].feeType));
        EXPECT_EQ(rows[i].sumText, QString::fromUtf8(expected[i].sum));
        EXPECT_EQ(rows[i].quotaText, QString::fromUtf8(expected[i].quota));
        EXPECT_EQ(rows[i].overQuota, expected[i].red);
        EXPECT_EQ(rows[i].previousReason, QString::fromUtf8(expected[i].previous));
    }
    // Text that is not JSON yields no fee reasons rather than an error.
    EXPECT_TRUE(ReadRejectReasons(QStringLiteral("不是JSON")).fee.isEmpty());
}

class ResultPaneTest : public ApprovalSectionTest {
protected:
    void SetUp() override
    {
        ApprovalSectionTest::SetUp();
        // Two fee types in the settings give the fee grid its two rows.
        g_SystemSetting.invoiceSetups.feeTypelist = {{QStringLiteral("餐饮费"), {}},
                                                     {QStringLiteral("办公费"), {}}};
        PublishSystemSetting();
    }

    Json::Value LastErrorInfo()
    {
        Json::Value info;
        // Returns an empty value when no reject was recorded, after flagging that as a failure.
        const auto request = Recorder().Last("/reimbillManage/doReject");
        EXPECT_TRUE(request.has_value());
        if (request) {
            EXPECT_TRUE(JsonParseString(request->Field("errorInfo"), info));
        }
        return info;
    }
};

TEST_F(ResultPaneTest, ARejectWithoutDecisionsSendsTheFormReasonAlone)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageCheckResult& result = Result();
    ASSERT_EQ(result.FeeGrid()->GetItemCount(), 2);
    // With no reason typed only Pass is possible; typing a form reason flips both buttons.
    EXPECT_TRUE(result.PassButton()->isEnabled());
    EXPECT_FALSE(result.RejectButton()->isEnabled());
    result.BillReason()->setText(QStringLiteral("说\"明 理由"));
    EXPECT_FALSE(result.PassButton()->isEnabled());
    result.OnBnClickedReject();
    const auto request = Recorder().Last("/reimbillManage/doReject");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->Field("invoInfo"), "");
    // The blank in the form reason is dropped and the quote is JSON-escaped; no invoice or fee
    // decisions leave both maps empty.
    EXPECT_EQ(request->Field("errorInfo"), R"({"fee":{},"bill":"说\"明理由"})");
    EXPECT_EQ(m_badgeRefreshes, 1);
    // A reject does not select the form again.
    WaitForTimeNodeLoads();
    // The tree stays on the month node rather than returning to the form.
    EXPECT_EQ(Tree().MainTree()->currentItem(), Tree().FindTimeNode(QStringLiteral("2024-5")));
}

TEST_F(ResultPaneTest, InvoiceDecisionsAndFeeReasonsGoWithTheReject)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageCheckResult& result = Result();
    ReimbBillRecord form = result.Bill();
    InvoiceRecord passed = Invoice(12, QStringLiteral("餐饮费"), QStringLiteral("1.00"));
    passed.reimbursementState = 4;
    InvoiceRecord rejected = Invoice(13, QStringLiteral("餐饮费"), QStringLiteral("1.00"));
    rejected.reimbursementState = 3;
    rejected.rejectInfo = QStringLiteral("原因");
    form.invoices = {passed, rejected};
    result.SetBill(form);
    // A decided invoice on the form disables Pass.
    EXPECT_FALSE(result.PassButton()->isEnabled());
    // Row 1 of the grid is 办公费, following the order of feeTypelist.
    result.OnNMClickFeeGrid(1, CViewExpenseManageCheckResult::ColReason);
    result.CellEditor()->setText(QStringLiteral("超 额"));
    result.OnEnKillfocusCellEdit();
    result.BillReason()->setText(QStringLiteral("退回"));
    result.OnBnClickedReject();
    const auto request = Recorder().Last("/reimbillManage/doReject");
    ASSERT_TRUE(request.has_value());
    // Each invoice id maps to its reject reason, with an empty string for the passed one.
    EXPECT_EQ(request->Field("invoInfo"), R"({"12":"","13":"原因"})");
    // Unlike the form reason, a fee reason keeps its inner blank.
    EXPECT_EQ(request->Field("errorInfo"), R"({"fee":{"办公费":"超 额"},"bill":"退回"})");
}

TEST_F(ResultPaneTest, RefusalsSendNothing)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageCheckResult& result = Result();
    qvtest::MessageBoxRecorder boxes;
    Recorder().Clear();
    // A reason of blanks alone counts as none, so the reject is refused with a message.
    result.BillReason()->setText(QStringLiteral("   "));
    result.OnBnClickedReject();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请输入报销单驳回原因"));
    result.BillReason()->clear();
    // Cancel on the pending-invoice warning abandons the pass.
    boxes.QueueAnswer(QMessageBox::Cancel);
    result.OnBnClickedPass(); // 9103 still waits for review
    EXPECT_EQ(boxes.Last(), QStringLiteral("存在待审核发票！"));
    EXPECT_EQ(Recorder().Count("/reimbillManage/doReject"), 0u);
    EXPECT_EQ(Recorder().Count("/reimbillManage/doPass"), 0u);
}

TEST_F(ResultPaneTest, APassReselectsTheApprovedFormAndUndoReturnsItToWaiting)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageCheckResult& result = Result();
    qvtest::MessageBoxRecorder boxes;
    // The recorder answers OK, so the pass goes ahead despite the pending invoice 9103.
    result.PassFromShortcut(); // OK on "存在待审核发票！"
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Count("/reimbillManage/doPass"), 1u);
    EXPECT_EQ(m_badgeRefreshes, 1);
    QTreeWidgetItem* current = Tree().MainTree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(0, Qt::UserRole).toInt(), 413);
    EXPECT_EQ(result.Bill().reimbursementState, ReimbBillApproved);
    EXPECT_FALSE(result.RejectButton()->isEnabled());
    EXPECT_TRUE(result.PassButton()->isEnabled());
    // An approved form offers only 反审, and its fee grid is emptied.
    EXPECT_EQ(result.PassButton()->text(), QStringLiteral("反审"));
    EXPECT_EQ(result.FeeGrid()->GetItemCount(), 0);

    // Pressing it again un-approves the form, which comes back as the same form in the waiting
    // state.
    result.OnBnClickedPass();
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Count("/reimbillManage/deApprove"), 1u);
    EXPECT_EQ(result.Bill().bid, 413);
    EXPECT_EQ(result.Bill().reimbursementState, ReimbBillWaiting);
}

TEST_F(ResultPaneTest, APassWaitsForTheServiceOnceAndTheFormComesBackPassed)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageCheckResult& result = Result();
    qvtest::MessageBoxRecorder boxes;
    // doPass is held while the UI runs, and the second block runs during that hold.
    ReleasedWhileWaiting(
        "/reimbillManage/doPass", [&] { result.PassFromShortcut(); },
        [&] {
            result.OnBnClickedPass(); // a second press while the first waits sends nothing
            result.OnBnClickedReject();
            // Until the service answers, the form still shows as waiting.
            EXPECT_EQ(result.Bill().reimbursementState, ReimbBillWaiting);
        });
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Count("/reimbillManage/doPass"), 1u);
    EXPECT_EQ(Recorder().Count("/reimbillManage/doReject"), 0u);
    EXPECT_EQ(Tree().MainTree()->currentItem()->data(0, Qt::UserRole).toInt(), 413);
    EXPECT_EQ(result.Bill().reimbursementState, ReimbBillApproved);

    // Opening the passed form again waits for it the same way.
    Tree().MainTree()->setCurrentItem(Tree().MainTree()->topLevelItem(0));
    // After moving to the month node, reopening the form holds getReimByBid; until it is released
    // the list shows no form data.
    ReleasedWhileWaiting(
        "/reimbillManage/getReimByBid", [&] { SelectForm(QStringLiteral("2024-5"), 413); },
        [&] { EXPECT_TRUE(List().Bill().userName.isEmpty()); });
    EXPECT_EQ(List().Bill().bid, 413);
    EXPECT_EQ(result.Bill().reimbursementState, ReimbBillApproved);
}

TEST_F(ResultPaneTest, AReviewDecisionKeepsTheReasonsTypedSoFar)
{
    SelectForm(QStringLiteral("2024-5"), 401);
    CViewExpenseManageCheckResult& result = Result();
    result.OnNMClickFeeGrid(0, CViewExpenseManageCheckResult::ColReason);
    result.CellEditor()->setText(QStringLiteral("超额"));
    result.OnEnKillfocusCellEdit();
    result.BillReason()->setText(QStringLiteral("补充"));
    List().Review()->OnBnClickedPass();
    // A decision made in the invoice review dialog leaves the typed fee and form reasons in place,
    // and with them Pass stays disabled.
    EXPECT_EQ(result.FeeGrid()->GetItemText(0, CViewExpenseManageCheckResult::ColReason),
              QStringLiteral("超额"));
    EXPECT_EQ(result.BillReason()->text(), QStringLiteral("补充"));
    EXPECT_FALSE(result.PassButton()->isEnabled());
}

TEST_F(ResultPaneTest, TablePanesHideWithoutAFormAndNeverOfferCells)
{
    SelectForm(QStringLiteral("2024-5"), 413);
    CViewExpenseManageMainTable& main = *ApprovalMainTable(&Area());
    EXPECT_FALSE(main.Page()->isHidden());
    ReimbBillRecord unsubmitted = main.Bill();
    unsubmitted.reimbursementState = ReimbBillNotSubmitted;
    // Even a form marked not-submitted gets no editable cells in the approval table.
    main.SetBill(unsubmitted);
    EXPECT_TRUE(main.FormPage()->EditableCells().empty());
    Tree().MainTree()->setCurrentItem(Tree().MainTree()->topLevelItem(0));
    // Selecting the month node leaves no form, so both table panes hide.
    EXPECT_TRUE(main.Page()->isHidden());
    EXPECT_TRUE(ApprovalDetailTable(&Area())->Page()->isHidden());
}

} // namespace
