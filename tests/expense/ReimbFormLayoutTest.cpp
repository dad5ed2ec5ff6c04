/*
 * Tests the layout of the expense and travel reimbursement forms and the parts they share. Each
 * test builds a ReimbFormInput on a 700 × 900 client area and lays it out with FakeMetrics into a
 * ReimbDrawList of text ops and named editable cells. It then finds ops by their text and compares
 * their boxes with a ReimbFrame built from the margin and row factor the test passes. Digits picks
 * out the single characters of the amount that follow the unit labels.
 */
#include "FakeMetrics.h"

#include "core/AmountText.h"
#include "expense/forms/ExpenseFormLayout.h"
#include "expense/forms/ReimbFormParts.h"
#include "expense/forms/TravelFormLayout.h"
#include "render/kit/FormGeometry.h"

#include <gtest/gtest.h>

namespace {

const GdiRect kClient{0, 0, 700, 900};

ReimbFormInput ExpenseInput(const QList<double>& amounts, int state = ReimbBillWaiting)
{
    ReimbFormInput input;
    input.form.reimbursementType = ReimbExpenseForm;
    input.form.reimbursementState = state;
    for (qsizetype i = 0; i < amounts.size(); ++i)
        input.feeLines.append({QStringLiteral("费用%1").arg(i), amounts[i], 1});
    input.client = kClient;
    return input;
}

// The frame of the forms on kClient without scrolling.
ReimbFrame Frame(double vertical, double rowFactor)
{
    return MakeReimbFrame(kClient, 0, vertical, rowFactor);
}

// The texts drawn after the last unit label "分": the digits of the first amount row.
QList<const ReimbDrawOp*> Digits(const ReimbDrawList& list)
{
    // Only the last 分 counts, so any earlier one is skipped, and collection stops at the first
    // text longer than one character; with no 分 at all, last stays -1 and collection starts at op
    // 0.
    qsizetype last = -1;
    for (qsizetype i = 0; i < list.ops.size(); ++i)
        if (list.ops[i].text == QStringLiteral("分"))
            last = i;
    QList<const ReimbDrawOp*> digits;
    for (qsizetype i = last + 1; i < list.ops.size() && list.ops[i].text.size() == 1; ++i)
        digits.append(&list.ops[i]);
    return digits;
}

TEST(ExpenseFormLayoutTest, AmountInDigitBoxesOrGrouped)
{
    const FakeMetrics metrics;
    const ReimbFrame f = Frame(0.1, 1.1);
    // Box j starts at 0.73 + 0.03 × j of the frame width from the page's left edge, truncated to
    // whole pixels.
    const auto boxLeft = [&](int j) { return Trunc(f.page.left + (0.73 + 0.03 * j) * f.W); };

    // 1000 + 234.5 = 1234.50, which fills boxes 2 to 8 with ¥, 1, 2, 3, 4, 5, 0, so the last digit
    // sits in box 8.
    const ReimbDrawList boxed = LayoutExpenseForm(ExpenseInput({1000, 234.5}), metrics);
    QList<const ReimbDrawOp*> digits = Digits(boxed);
    ASSERT_EQ(digits.size(), 7);
    const QString expected = QStringLiteral("¥123450");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(digits[i]->text, expected.at(i));
        EXPECT_EQ(digits[i]->box.left, boxLeft(2 + i));
    }

    const ReimbDrawList zero = LayoutExpenseForm(ExpenseInput({}), metrics);
    digits = Digits(zero);
    ASSERT_EQ(digits.size(), 2);
    EXPECT_EQ(digits[0]->text, QStringLiteral("¥"));
    EXPECT_EQ(digits[0]->box.left, boxLeft(7)); // under 角
    EXPECT_EQ(digits[1]->text, QStringLiteral("0"));

    // 1234567.8 is written as one grouped string instead of boxes, so the 佰 label is absent, and
    // the capital line comes from AmountToChineseCapital.
    const ReimbDrawList large = LayoutExpenseForm(ExpenseInput({1234567.8}), metrics);
    EXPECT_NE(large.FindText(QStringLiteral("¥1,234,567.80")), nullptr);
    EXPECT_EQ(large.FindText(QStringLiteral("佰")), nullptr);
    EXPECT_NE(large.FindText(QStringLiteral("申请金额（大写）:") + AmountToChineseCapital(1234567.8)),
              nullptr);
}

TEST(ExpenseFormLayoutTest, EightFeeLinesMoveEverythingBelowDownByTwoRows)
{
    const FakeMetrics metrics;
    const ReimbFrame f = Frame(0.1, 1.1);
    const auto approvalTop = [&](const QList<double>& amounts) {
        return LayoutExpenseForm(ExpenseInput(amounts), metrics).FindText(QStringLiteral("审核:"))->box.top;
    };
    EXPECT_EQ(approvalTop({1, 2, 3, 4, 5, 6, 7, 8}) - approvalTop({1}), 2 * f.H);
    EXPECT_EQ(approvalTop({1, 2, 3, 4, 5, 6}), approvalTop({}));
}

TEST(ExpenseFormLayoutTest, DepartmentRunsDownTheFirstColumn)
{
    ReimbFormInput input = ExpenseInput({});
    input.form.department = QStringLiteral("财务部");
    const ReimbDrawList list = LayoutExpenseForm(input, FakeMetrics());
    const ReimbDrawOp* cai = list.FindText(QStringLiteral("财"));
    const ReimbDrawOp* bu = list.FindText(QStringLiteral("部"));
    ASSERT_TRUE(cai && bu);
    // The department's characters run down one column, one per row, so 财 and 部 are two rows apart
    // with 务 between them.
    EXPECT_EQ(bu->box.top - cai->box.top, 2 * cai->box.height());
    EXPECT_EQ(cai->box.left, bu->box.left);
}

ReimbFormInput TravelInput(int legs, int feeLines, int state)
{
    ReimbFormInput input;
    input.form.reimbursementType = ReimbTravelForm;
    input.form.reimbursementState = state;
    for (int i = 0; i < legs; ++i) {
        AllopatryLeg leg;
        // Leg i leaves on 2024-05-0(i+1), so leg 8 gives 2024-05-09; leg i also starts at 起i.
        leg.leaveDate = QStringLiteral("2024-05-0%1").arg(i + 1);
        leg.from = QStringLiteral("起%1").arg(i);
        leg.amount = QStringLiteral("10");
        input.form.billInfo.allopatry.append(leg);
    }
    for (int i = 0; i < feeLines; ++i)
        input.form.billInfo.fee.append({QString::number(i), QStringLiteral("费%1").arg(i), 1, "0", {}});
    input.client = kClient;
    return input;
}

TEST(TravelFormLayoutTest, RowsFollowTheLongerListAndEmptyCellsStayEmpty)
{
    const FakeMetrics metrics;
    const ReimbFrame f = Frame(0.05, 1.3);
    // Rows start two rows below the header: leg 8 is at 10 × H and fee 2 at 4 × H. The subtotal
    // sits one row after the last leg, at 11 × H, because nine legs outnumber three fees.
    const ReimbDrawList list = LayoutTravelForm(TravelInput(9, 3, ReimbBillWaiting), metrics);
    const int header = list.FindText(QStringLiteral("出\t发"))->box.top;
    EXPECT_EQ(list.FindText(QStringLiteral("起8"))->box.top, header + 10 * f.H);
    EXPECT_EQ(list.FindText(QStringLiteral("小        计"))->box.top, header + 11 * f.H);
    EXPECT_EQ(list.FindText(QStringLiteral("费2"))->box.top, header + 4 * f.H);
    EXPECT_NE(list.FindText(QStringLiteral("05-09")), nullptr); // dates show month and day
    EXPECT_NE(list.FindText(QStringLiteral("0.00")), nullptr);  // a fee amount of 0 shows 0.00

    // With no legs and no fees the subtotal still sits 8 × H below the header, which leaves six
    // empty rows.
    const ReimbDrawList six = LayoutTravelForm(TravelInput(0, 0, ReimbBillWaiting), metrics);
    EXPECT_EQ(six.FindText(QStringLiteral("小        计"))->box.top -
                  six.FindText(QStringLiteral("出\t发"))->box.top,
              8 * f.H);
}

TEST(TravelFormLayoutTest, TotalIsGroupedAndStoredWithoutPainting)
{
    ReimbFormInput input = TravelInput(0, 0, ReimbBillWaiting);
    input.form.billInfo.allopatryAmount = QStringLiteral("1234000.00");
    input.form.billInfo.subsidyAmount = QStringLiteral("500.00");
    input.form.billInfo.feeAmount = QStringLiteral("67.50");
    // 1234000.00 + 500.00 + 67.50 = 1234567.50, which is stored together with its capital-form
    // text before any layout runs.
    ApplyTravelTotals(input.form);
    EXPECT_EQ(input.form.totalAcount, QStringLiteral("1234567.50"));
    EXPECT_EQ(input.form.totalAcountCn, AmountToChineseCapital(1234567.5));
    const ReimbDrawList list = LayoutTravelForm(input, FakeMetrics());
    EXPECT_NE(list.FindText(QStringLiteral("¥1,234,567.50")), nullptr);
    EXPECT_NE(list.FindText(input.form.totalAcountCn), nullptr);
}

TEST(ReimbFormPartsTest, EditableCellsOnlyOnAFormNotSubmitted)
{
    const FakeMetrics metrics;
    ReimbFormInput input = TravelInput(1, 1, ReimbBillNotSubmitted);
    input.orgPayeeSwitch = 1;
    std::vector<QString> names;
    // Only the not-submitted travel form has named cells; the waiting and approved forms have
    // none.
    for (const auto& [name, box] : LayoutTravelForm(input, metrics).cells)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    std::vector<QString> expected = {
        "出差事由", "days", "subsidyAmount", "开户银行及账号", "收款人姓名/账号名称", "其他信息"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    input.form.reimbursementState = ReimbBillWaiting;
    EXPECT_TRUE(LayoutTravelForm(input, metrics).cells.empty());
    EXPECT_TRUE(LayoutExpenseForm(ExpenseInput({}, ReimbBillApproved), metrics).cells.empty());
}

TEST(ReimbFormPartsTest, RemarksBlockAndTheSignedInUsersBankData)
{
    const FakeMetrics metrics;
    UserInfo user;
    user.openingBank = QStringLiteral("中国 银行");
    user.accountNo = QStringLiteral("6216");
    user.payee = QStringLiteral("赵会计");

    // Waiting: the form's own switch decides, and the organisation's does not.
    ReimbFormInput input = ExpenseInput({}, ReimbBillWaiting);
    input.orgPayeeSwitch = 1;
    // In the waiting state the fallback leaves the record's bank field empty, so no bank line is
    // drawn.
    ApplyPayeeFallback(input.form, user, input.orgPayeeSwitch, PayeeTest::WithoutBlanks);
    ReimbDrawList list = LayoutExpenseForm(input, metrics);
    EXPECT_NE(list.FindText(QStringLiteral("其他信息:")), nullptr);
    EXPECT_EQ(list.FindText(QStringLiteral("1、开户银行及账号:")), nullptr);
    EXPECT_TRUE(input.form.openingBank.isEmpty());

    // Not submitted with empty bank data: the signed-in user's, kept in the record.
    input.form.reimbursementState = ReimbBillNotSubmitted;
    ApplyPayeeFallback(input.form, user, input.orgPayeeSwitch, PayeeTest::WithoutBlanks);
    EXPECT_EQ(input.form.openingBank, user.openingBank);
    EXPECT_EQ(input.form.payee, user.payee);
    list = LayoutExpenseForm(input, metrics);
    // The space in the bank name is dropped when it is shown with the account number, though the
    // record keeps it.
    EXPECT_NE(list.FindText(QStringLiteral("中国银行,6216")), nullptr);
    EXPECT_NE(list.FindText(QStringLiteral("1、开户银行及账号:")), nullptr);
    // A not-submitted expense form with bank data has three editable cells.
    EXPECT_EQ(list.cells.size(), 3u);
}

TEST(ReimbFormPartsTest, ScrollingShiftsTheFormUp)
{
    ReimbFormInput input = ExpenseInput({});
    const int top = LayoutExpenseForm(input, FakeMetrics()).FindText(QStringLiteral("审核:"))->box.top;
    input.scroll = 40;
    // A scroll of 40 moves each op up by 40 pixels.
    EXPECT_EQ(LayoutExpenseForm(input, FakeMetrics()).FindText(QStringLiteral("审核:"))->box.top, top - 40);
    input.companies = {CompanyInfo()};
    input.companies[0].orgId = 7;
    input.companies[0].orgName = QStringLiteral("甲公司");
    // While no company matches the form's orgId, the title has an empty name in front; setting
    // orgId 7 puts 甲公司 there.
    EXPECT_NE(LayoutExpenseForm(input, FakeMetrics()).FindText(QStringLiteral(" 费用报销单")), nullptr);
    input.form.orgId = 7;
    EXPECT_NE(LayoutExpenseForm(input, FakeMetrics()).FindText(QStringLiteral("甲公司 费用报销单")), nullptr);
}

} // namespace
