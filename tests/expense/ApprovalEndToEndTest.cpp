/*
 * Drives form 418 through a full reject-and-resubmit cycle across two users. The claimant submits
 * it. The approver passes its first invoice, rejects the second with a reason and then rejects the
 * whole form. The claimant sees both reasons, withdraws the form and submits it again. The
 * approver, now on a second review, sees the old reasons and passes it. Each change of user sets
 * g_CurUser before any window is used, and each step that reloads data is followed by
 * WaitForTimeNodeLoads, so the checks read the service's answer rather than a pending state.
 */
#include "ApprovalSectionSupport.h"

#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "support/MessageBoxRecorder.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Adds the claimant's side to the approver fixture. The claimant gets a fresh CDlgExpenseWorkArea
// each time, while the approver reuses the fixture's one shared section.
class ApprovalEndToEndTest : public ApprovalSectionTest {
protected:
    // 李经理's section with form 418 selected; the caller acts on its tables view.
    std::unique_ptr<CDlgExpenseWorkArea> ClaimantShowing418()
    {
        // The sign-in runs through FromTestThread, and its user becomes current before the
        // claimant's work area is constructed.
        g_CurUser = FromTestThread([this] { return SignInAs(kManager); });
        auto area = std::make_unique<CDlgExpenseWorkArea>(nullptr);
        area->resize(1366, 641);
        // The first wait covers the area's opening load; selecting July starts a second load,
        // which the next wait covers.
        WaitForTimeNodeLoads();
        CViewExpenseTree& tree = *area->Panes().tree;
        QTreeWidgetItem* july = tree.FindTimeNode(QStringLiteral("2024-7"));
        tree.MainTree()->setCurrentItem(july);
        WaitForTimeNodeLoads();
        // July is fetched again after the load, as OpenNode does, instead of reusing the pointer
        // taken before it.
        july = tree.FindTimeNode(QStringLiteral("2024-7"));
        // If July is missing or has no child whose kBidRole is 418, nothing is selected and the
        // check below fails.
        for (int i = 0; july && i < july->childCount(); ++i)
            if (july->child(i)->data(0, CViewExpenseTree::kBidRole).toInt() == 418)
                tree.MainTree()->setCurrentItem(july->child(i));
        EXPECT_EQ(area->Panes().tables->Record().bid, 418);
        // Callers keep this in a block, so each claimant window is destroyed before the approver
        // acts.
        return area;
    }

    void ApproverShowing418()
    {
        // The approver's section is the fixture's shared Area, built on first use; the second call
        // reselects 2024-7 to reload it.
        g_CurUser = FromTestThread([this] { return SignInAs(kFinance); });
        SelectForm(QStringLiteral("2024-7"), 418);
    }
};

TEST_F(ApprovalEndToEndTest, ARejectedFormComesBackForASecondReviewAndPasses)
{
    qvtest::MessageBoxRecorder boxes;
    {
        auto claimant = ClaimantShowing418();
        // Submitting through the shortcut must leave the form waiting for approval once the reload
        // ends.
        claimant->Panes().tables->OnSubmitShortcut();
        WaitForTimeNodeLoads();
        ASSERT_EQ(claimant->Panes().tables->Record().reimbursementState, ReimbBillWaiting);
    }

    ApproverShowing418();
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    ASSERT_EQ(List().Bill().invoices.size(), 2);
    const int second = List().Bill().invoices[1].id;
    // Passing the first invoice moves the review on to the second, which the next check confirms
    // by id.
    review.OnBnClickedPass();
    ASSERT_EQ(review.Invoice().id, second);
    review.ReasonEdit()->setText(QStringLiteral("票据模糊"));
    // The invoice is rejected with its own reason, then the whole form with the form's reason;
    // exactly one doReject request must go out.
    review.OnBnClickedReject();
    Result().BillReason()->setText(QStringLiteral("请重新提交"));
    Result().OnBnClickedReject();
    WaitForTimeNodeLoads();
    ASSERT_EQ(Recorder().Count("/reimbillManage/doReject"), 1u) << boxes.Last().toStdString();

    {
        auto claimant = ClaimantShowing418();
        CViewExpenseShowTable& tables = *claimant->Panes().tables;
        EXPECT_EQ(tables.Record().reimbursementState, ReimbBillRejected);
        EXPECT_TRUE(tables.FeedbackText().contains(QStringLiteral("请重新提交")));
        const InvoiceRecord& rejected = tables.Record().invoices[1];
        EXPECT_EQ(rejected.reimbursementState, ReimbBillRejected);
        EXPECT_EQ(rejected.rejectInfo, QStringLiteral("票据模糊"));
        // The same button toggles: on a rejected form it withdraws to not-submitted, and on that
        // it submits again.
        tables.OnBnClickedSubmit(); // withdraw
        WaitForTimeNodeLoads();
        ASSERT_EQ(tables.Record().reimbursementState, ReimbBillNotSubmitted);
        tables.OnBnClickedSubmit(); // and submit again
        WaitForTimeNodeLoads();
        ASSERT_EQ(tables.Record().reimbursementState, ReimbBillWaiting) << boxes.Last().toStdString();
    }

    // Clearing the recorder makes the doPass count below cover only this second review.
    Recorder().Clear();
    ApproverShowing418();
    EXPECT_EQ(Area().Panes().title->ExamineCount(), 2);
    EXPECT_EQ(CViewExpenseManageTitle::CountText(2), QStringLiteral("（第2次审核）"));
    // The earlier form and invoice reasons now appear in the old-reason fields.
    EXPECT_EQ(Result().OldBillReason()->text(), QStringLiteral("请重新提交"));
    EXPECT_EQ(List().Bill().invoices[1].rejectInfoOld, QStringLiteral("票据模糊"));
    // Only the rejected invoice is left to pass; the form is then passed through the shortcut.
    List().Review()->OnBnClickedPass();
    Result().PassFromShortcut();
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Count("/reimbillManage/doPass"), 1u);
    EXPECT_EQ(Result().Bill().reimbursementState, ReimbBillApproved);
}

} // namespace
