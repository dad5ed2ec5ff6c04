/*
 * Checks an employee's reimbursement form from the pre-submit checks through submission,
 * withdrawal and reload in the expense work area. SubmitRefusal and ReimbFeedbackText are called
 * directly on hand-built records and strings. The fixture tests pick a month node and a form bid
 * with SelectForm, press the table view's button or shortcut, and read back the requests the
 * recorder captured. Several tests hold named service paths while the click runs, so the view must
 * wait for those answers without stopping the window's thread. They then call WaitForLoads or
 * WaitForTimeNodeLoads before reading the reloaded record.
 */
#include "ExpenseSectionSupport.h"

#include "core/ScopeExit.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/mine/ReimbSubmission.h"
#include "expense/pages/CPageBillinputReimMain.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "shell/controls/CGdipButton.h"
#include "standin/StandinRequest.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace {

// Builds an invoice with only the examine state, the reimbursement state and an optional cost type
// set, so each case row reads as Invoice(examineState, state); every other field keeps its
// default.
InvoiceRecord Invoice(int examineState, int state, const QString& costType = QString())
{
    InvoiceRecord invoice;
    invoice.examineState = examineState;
    invoice.reimbursementState = state;
    invoice.costType = costType;
    return invoice;
}

TEST(SubmitRefusalTest, ChecksRunInOrderInvoiceByInvoice)
{
    const QString examine = QStringLiteral("存在“审核失败”、“审核中”状态的发票！");
    const QString rejected = QStringLiteral("存在“被驳回”状态的发票！");
    // Each row pairs an invoice list with the refusal expected, and an empty refusal means the
    // form may be submitted. Row two shows the checks run invoice by invoice: the examine-state-4
    // invoice is met before the state-3 one, so the examine refusal wins. Row three puts the
    // state-3 invoice first and gets the rejected refusal instead. Examine state 0 is refused like
    // 4, and examine state 2 with states 1 and 4 passes.
    const struct {
        QList<InvoiceRecord> invoices;
        QString refusal;
    } cases[] = {
        {{}, QStringLiteral("请选择报销单或为报销单添加发票！")},
        {{Invoice(2, 1), Invoice(4, 1), Invoice(2, 3)}, examine},
        {{Invoice(2, 3), Invoice(4, 1)}, rejected},
        {{Invoice(0, 1)}, examine},
        {{Invoice(2, 1), Invoice(2, 4)}, QString()},
    };
    for (const auto& c : cases) {
        ReimbBillRecord form;
        form.reimbursementType = ReimbExpenseForm;
        form.reimbursementState = ReimbBillNotSubmitted;
        form.invoices = c.invoices;
        // The second argument is 0 and the UserInfo is empty, so no account check applies; the
        // streamed text names the expected refusal when a row fails.
        EXPECT_EQ(SubmitRefusal(form, 0, UserInfo()), c.refusal) << c.refusal.toStdString();
    }
}

TEST(SubmitRefusalTest, TravelFormsTakeAtMost64TravelInvoicesAndBankDataFallsBackToTheUser)
{
    ReimbBillRecord travel;
    travel.reimbursementType = ReimbTravelForm;
    travel.reimbursementState = ReimbBillNotSubmitted;
    // Sixty-four invoices of this cost type are the most a travel form may hold, so this list must
    // still be accepted.
    for (int i = 0; i < 64; ++i)
        travel.invoices.append(Invoice(2, 1, QStringLiteral("异地交通费")));
    EXPECT_EQ(SubmitRefusal(travel, 0, UserInfo()), QString());
    // The 65th invoice crosses the limit, and the refusal quotes both the count, 65, and the
    // limit, 64.
    travel.invoices.append(Invoice(2, 1, QStringLiteral("异地交通费")));
    EXPECT_EQ(SubmitRefusal(travel, 0, UserInfo()),
              QStringLiteral("当前异地交通费用类型发票共65张，已超过最大64张限制。请控制到限制内！"));

    // An expense form with bank and payee filled in but no account number on the form or the user,
    // so the account check alone decides.
    ReimbBillRecord form;
    form.reimbursementType = ReimbExpenseForm;
    form.reimbursementState = ReimbBillNotSubmitted;
    form.invoices = {Invoice(2, 1)};
    form.openingBank = QStringLiteral("银行");
    form.payee = QStringLiteral("收款人");
    UserInfo user;
    const QString missing =
        QStringLiteral("您个人账户信息尚未完善，\r\n请到 \"个人信息\" 中心完善报销账户信息!");
    // Second argument 1 makes the account check apply, and with no account number anywhere the
    // missing-account refusal comes back.
    EXPECT_EQ(SubmitRefusal(form, 1, user), missing);
    EXPECT_EQ(SubmitRefusal(form, 0, user), QString()); // the organisation does not ask for them
    // An account number on the user alone is enough: the form's empty account is taken from the
    // user's data.
    user.accountNo = QStringLiteral("6222");
    EXPECT_EQ(SubmitRefusal(form, 1, user), QString());
    form.reimbursementState = ReimbBillRejected; // later states follow the form's own switch
    form.accountNo.clear();
    user.accountNo.clear();
    // With the form's payeeSwitch off, a rejected form passes even with argument 1 and no account
    // number anywhere.
    EXPECT_EQ(SubmitRefusal(form, 1, user), QString());
    // Turning payeeSwitch on makes the check apply although the second argument is now 0.
    form.payeeSwitch = true;
    EXPECT_EQ(SubmitRefusal(form, 0, user), missing);
}

// ReimbFeedbackText writes the form's reason, a blank line, a header, then one "name:reason" line
// per fee, all with CRLF breaks. The form reason passes through unchanged, '+' and '/' included.
TEST(ReimbFeedbackTextTest, FormReasonThenFeeReasonsInGbkOrder)
{
    EXPECT_EQ(ReimbFeedbackText(QStringLiteral(R"({"fee":{"餐饮费":"超额"},"bill":"请补充+说明/1"})")),
              QStringLiteral("报销单驳回原因:请补充+说明/1\r\n\r\n费用额度驳回原因:\r\n餐饮费:超额\r\n\r\n"));
    // 办 (B0EC) sorts before 餐 (B2CD) in GBK, though not in Unicode.
    EXPECT_EQ(ReimbFeedbackText(QStringLiteral(R"({"fee":{"餐饮费":"a","办公费":"b"},"bill":""})")),
              QStringLiteral("报销单驳回原因:\r\n\r\n费用额度驳回原因:\r\n办公费:b\r\n餐饮费:a\r\n\r\n"));
    // Text that is not JSON gives an empty string rather than a partial message.
    EXPECT_EQ(ReimbFeedbackText(QStringLiteral("不是JSON")), QString());
}

using SubmissionTest = ExpenseSectionTest;

TEST_F(SubmissionTest, AnExpenseFormSavesEachClaimThenSubmitsAndCanBeWithdrawn)
{
    SelectForm(QStringLiteral("2024-7"), 418);
    CViewExpenseShowTable& tables = *Area().Panes().tables;
    ASSERT_TRUE(tables.IsFormShown());
    EXPECT_EQ(tables.SubmitButton()->text(), QStringLiteral("提交"));
    // Clearing the recorder first means only the shortcut's requests are counted below.
    Recorder().Clear();
    tables.OnSubmitShortcut();
    WaitForLoads();

    // Only the save and submit paths are kept, in the order sent, so the check proves each claim
    // is saved before the single submit.
    std::vector<std::string> paths;
    for (const StandinRequest& request : Recorder().All())
        if (request.path == "/invoicereim/updateReimb" || request.path == "/invoicereim/submitBill")
            paths.push_back(request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/invoicereim/updateReimb", "/invoicereim/updateReimb",
                                               "/invoicereim/submitBill"}));
    const StandinRequest submit = *Recorder().Last("/invoicereim/submitBill");
    // The submit carries the total with two decimals and the same amount in capital numerals; an
    // expense form sends an empty subsidy and its invoice count.
    EXPECT_EQ(submit.Field("totalAcount"), "326.00");
    EXPECT_EQ(submit.Field("totalAcountCn"), "叁佰贰拾陆圆整");
    EXPECT_EQ(submit.Field("subsidy"), "");
    EXPECT_EQ(submit.Field("invSum"), "2");
    // billInfo is JSON text, and finding the quoted total key shows the summary row was included.
    EXPECT_NE(submit.Field("billInfo").find("\"合计\""), std::string::npos) << submit.Field("billInfo");

    // The reload shows the form waiting; the same button now withdraws it.
    EXPECT_EQ(tables.Record().bid, 418);
    EXPECT_EQ(tables.Record().reimbursementState, ReimbBillWaiting);
    // Once the form is waiting, the same button carries the edit label and, when pressed, sends
    // exactly one rollbackReimb.
    EXPECT_EQ(tables.SubmitButton()->text(), QStringLiteral("编辑"));
    tables.OnBnClickedSubmit();
    WaitForLoads();
    EXPECT_EQ(Recorder().Count("/invoicereim/rollbackReimb"), 1u);
    // After the withdraw reload the tree must still have form 418 current, so the reload reselects
    // the form rather than its month node.
    QTreeWidgetItem* current = Area().Panes().tree->MainTree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(0, CViewExpenseTree::kBidRole).toInt(), 418);
    EXPECT_EQ(tables.Record().reimbursementState, ReimbBillNotSubmitted);
}

TEST_F(SubmissionTest, ATravelFormSendsItsLegsEscaped)
{
    {
        // The lock is held only for this edit; the block ends before SelectForm, so the form's
        // load can read the store.
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        // Only rows of invoiceType 20 get a leg list, and its "from" holds an escaped quote inside
        // the JSON text.
        for (Json::Value& row : store.forms[419].invoices)
            if (row["invoiceType"]["value"].asInt() == 20)
                row["allopatry"] =
                    R"([{"invId":0,"leaveDate":"2024-07-02","from":"上\"海","arriveDate":"2024-07-02",)"
                    R"("to":"北京","vehicle":"火车","invCount":1,"amount":553}])";
    }
    SelectForm(QStringLiteral("2024-7"), 419);
    Area().Panes().tables->OnBnClickedSubmit();
    WaitForLoads();
    const StandinRequest submit = *Recorder().Last("/invoicereim/submitBill");
    // The leg must reach billInfo with its quote still escaped as \", so the submitted JSON keeps
    // the city intact.
    EXPECT_NE(submit.Field("billInfo").find(R"("from":"上\"海")"), std::string::npos)
        << submit.Field("billInfo");
    // A travel form sends its trip purpose as subsidy, here taken from the stored form.
    EXPECT_EQ(submit.Field("subsidy"), "参加上海会务");
}

TEST_F(SubmissionTest, SubmitAndWithdrawWaitOffTheUiThread)
{
    SelectForm(QStringLiteral("2024-7"), 418);
    WaitForLoads();
    CViewExpenseShowTable& tables = *Area().Panes().tables;
    // The listed paths are held while the click runs; the record is read only after the time-node
    // loads, so the reload has replaced it.
    qvtest::RunWhileEachHeld(
        Standin(), {"/invoicereim/updateReimb", "/invoicereim/submitBill", "/invoicereim/getTimeNode"},
        [&] { tables.OnBnClickedSubmit(); });
    WaitForTimeNodeLoads();
    EXPECT_EQ(tables.Record().bid, 418);
    EXPECT_EQ(tables.Record().reimbursementState, ReimbBillWaiting);
    // Pressing the same button on the waiting form withdraws it, again with its answers held.
    qvtest::RunWhileEachHeld(Standin(), {"/invoicereim/rollbackReimb", "/invoicereim/getTimeNode"},
                             [&] { tables.OnBnClickedSubmit(); });
    WaitForTimeNodeLoads();
    EXPECT_EQ(tables.Record().bid, 418);
    EXPECT_EQ(tables.Record().reimbursementState, ReimbBillNotSubmitted);
}

TEST_F(SubmissionTest, ATravelFormWaitsForItsClaimantsRateBeforeItIsSubmitted)
{
    {
        // The claimant's daily travel allowance is set to 100 in the organisation's quota settings
        // before the tree is opened.
        StandinOrgSettings& settings = OrgSettings(State(), g_CurUser.orgId);
        std::lock_guard lock(settings.mutex);
        settings.quotas[g_CurUser.uid] = R"({"差旅补贴/天":"100"})";
    }
    OpenNode(QStringLiteral("2024-7"));
    // Submitted while the rate is still on its way: the one-day trip is priced at 100, not 50.
    qvtest::RunWhileEachHeld(Standin(), {"/users/getUserInfo", "/invoicereim/submitBill"}, [&] {
        // The form is selected and submitted at once while getUserInfo is held, so the price must
        // wait for the rate.
        Tree().MainTree()->setCurrentItem(FormItem(QStringLiteral("2024-7"), 419));
        Area().Panes().tables->OnBnClickedSubmit();
    });
    WaitForTimeNodeLoads();
    const std::string billInfo = Recorder().Last("/invoicereim/submitBill")->Field("billInfo");
    // The subsidy is written with six decimals: one day at the rate of 100.
    EXPECT_NE(billInfo.find(R"("subsidy":{"days":1.000000,"amount":100.000000)"), std::string::npos)
        << billInfo;
}

TEST_F(SubmissionTest, ATripPurposeEditedOnTheFormIsSavedAndTheFormFetchedAgainWithoutFreezing)
{
    SelectForm(QStringLiteral("2024-7"), 419);
    WaitForLoads();
    CPageBillinputReimMain& page = *Area().Panes().tables->FormPage();
    Area().show();
    // EditableCells maps each editable cell's label to its rectangle, and the click at its centre
    // is what opens the cell editor.
    const auto cell = page.EditableCells().find(QStringLiteral("出差事由"));
    ASSERT_NE(cell, page.EditableCells().end());
    QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, cell->second.toQRect().center());
    ASSERT_EQ(page.CurrentCell(), QStringLiteral("出差事由"));
    page.CellEditor()->setText(QStringLiteral("参加北京会务"));
    // Leaving the editor saves with updateSubsidy and then fetches the form again with getMyBill;
    // both are held to show the focus loss does not block the window.
    qvtest::RunWhileEachHeld(Standin(), {"/invoicereim/updateSubsidy", "/invoicereim/getMyBill"},
                             [&] { page.OnEnKillfocusCellEdit(); });
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Last("/invoicereim/updateSubsidy")->Field("subsidy"), "参加北京会务");
    EXPECT_EQ(page.GetBillRecord().subsidy, QStringLiteral("参加北京会务"));
    // The form the month's list holds now went to the panes.
    EXPECT_EQ(Area().Panes().tables->Record().subsidy, QStringLiteral("参加北京会务"));
}

TEST_F(SubmissionTest, ShortcutsDoNothingWhileTheirButtonsAreDisabled)
{
    SelectForm(QStringLiteral("2024-5"), 414); // approved
    CViewExpenseShowTable& tables = *Area().Panes().tables;
    // An approved form disables its submit button.
    EXPECT_FALSE(tables.SubmitButton()->isEnabled());
    EXPECT_FALSE(tables.PrintButton()->isEnabled()); // no print action in this build
    // Clearing first makes the zero count cover only the two shortcuts, which check their buttons'
    // enabled state and send nothing.
    Recorder().Clear();
    tables.OnSubmitShortcut();
    tables.OnPrintShortcut();
    EXPECT_EQ(Recorder().Count("/invoicereim/rollbackReimb"), 0u);
}

// Ctrl+Enter and Ctrl+P given while the next form loads neither submit nor print the form being
// left or the one coming; once it shows, they act at once and ask nothing.
TEST_F(SubmissionTest, SubmitAndPrintKeysGivenWhileAFormLoadsAreDiscarded)
{
    // Records the bid of each form the print action is asked to print, in order.
    std::vector<int> printed;
    CViewExpenseShowTable::SetPrintAction(
        [&printed](CViewExpenseShowTable& view) { printed.push_back(view.Record().bid); });
    // Restores the default print action on any exit, including an ASSERT that returns early, so
    // later tests never see this lambda.
    const ScopeExit noPrintAction{[] { CViewExpenseShowTable::SetPrintAction({}); }};
    // Any message box raised is recorded rather than shown, and the final check wants none.
    qvtest::MessageBoxRecorder boxes;
    SelectForm(QStringLiteral("2024-7"), 419);
    WaitForLoads();
    CViewExpenseShowTable& tables = *Area().Panes().tables;
    ASSERT_EQ(tables.Record().bid, 419);
    // The area must be the active window for key clicks on its window handle to reach the
    // shortcuts, and the ASSERT stops the test if activation failed.
    Area().show();
    Area().activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &Area());
    Tree().MainTree()->setFocus();
    QWindow* window = Area().windowHandle();
    Recorder().Clear();
    // getReim is held while the tree moves to form 418; during the hold Ctrl+P, Ctrl+Return and
    // keypad Ctrl+Enter are pressed.
    qvtest::RunWhileHeld(
        Standin(), "/invoicereim/getReim",
        [&] { Tree().MainTree()->setCurrentItem(FormItem(QStringLiteral("2024-7"), 418)); },
        [window] {
            QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Enter, Qt::ControlModifier);
        });
    WaitForLoads();
    // None of the keys pressed during the load may have saved, submitted or printed either form.
    EXPECT_EQ(Recorder().Count("/invoicereim/updateReimb"), 0u);
    EXPECT_EQ(Recorder().Count("/invoicereim/submitBill"), 0u);
    EXPECT_EQ(printed, std::vector<int>{});
    ASSERT_EQ(tables.Record().bid, 418);

    // Once 418 shows, Ctrl+P prints it at once and keypad Ctrl+Enter submits it with no question
    // asked.
    QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, std::vector<int>{418});
    QTest::keyClick(window, Qt::Key_Enter, Qt::ControlModifier);
    WaitForLoads();
    ASSERT_EQ(Recorder().Count("/invoicereim/submitBill"), 1u);
    EXPECT_EQ(Recorder().Last("/invoicereim/submitBill")->Field("bid"), "418");
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(SubmissionTest, ARejectedFormShowsItsFeedbackAndAnEmptySelectionHidesTheView)
{
    SelectForm(QStringLiteral("2024-6"), 417);
    CViewExpenseShowTable& tables = *Area().Panes().tables;
    // The view shows the feedback with bare \n breaks where ReimbFeedbackText returns \r\n.
    EXPECT_EQ(tables.FeedbackText(),
              QStringLiteral("报销单驳回原因:请补充接待说明\n\n费用额度驳回原因:\n餐饮费:超出额度\n\n"));
    EXPECT_EQ(tables.ReviewerText(), QStringLiteral("赵会计"));
    // A rejected form keeps its button enabled, with the edit label.
    EXPECT_EQ(tables.SubmitButton()->text(), QStringLiteral("编辑"));
    EXPECT_TRUE(tables.SubmitButton()->isEnabled());

    // Selecting the top-level node leaves no form chosen, so the form and its submit button are
    // hidden.
    Area().Panes().tree->MainTree()->setCurrentItem(Area().Panes().tree->MainTree()->topLevelItem(0));
    EXPECT_FALSE(tables.IsFormShown());
    EXPECT_TRUE(tables.SubmitButton()->isHidden());
}

} // namespace
