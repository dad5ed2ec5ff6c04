#include "ExpenseSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "expense/mine/CDlgReimburseBaseInfo.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/mine/ReimbLabel.h"
#include "expense/titles/CViewExpenseTitle.h"
#include "standin/StandinRequest.h"
#include "support/MessageBoxRecorder.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Only billName is set, because the label cases below differ in nothing else.
ReimbBillRecord Labelled(const QString& label)
{
    ReimbBillRecord form;
    form.billName = label;
    return form;
}

// The cases trace the numbering. No match gives the bare stem. The stem alone gives (1), and the
// stem with (1) gives (2). A lone (5) gives (6), so the highest suffix counts, not the number of
// matches. A 9月 label is a different stem, so the 8月 label stays bare.
TEST(ReimbLabelTest, NumbersOneAboveTheHighestOfTheStem)
{
    const QString abc = QStringLiteral("ABC");
    const QString month = QStringLiteral("8月");
    const QString kind = QStringLiteral("费用报销单");
    // Each case pairs the labels already present with the label expected for an ABC, 8月, 费用报销单
    // form.
    const struct {
        QStringList existing;
        const char* label;
    } cases[] = {
        {{}, "ABC8月费用报销单"},
        {{QStringLiteral("ABC8月费用报销单")}, "ABC8月费用报销单(1)"},
        {{QStringLiteral("ABC8月费用报销单"), QStringLiteral("ABC8月费用报销单(1)")}, "ABC8月费用报销单(2)"},
        {{QStringLiteral("ABC8月费用报销单(5)")}, "ABC8月费用报销单(6)"},
        {{QStringLiteral("ABC9月费用报销单(5)")}, "ABC8月费用报销单"},
    };
    for (const auto& c : cases) {
        QList<ReimbBillRecord> existing;
        for (const QString& label : c.existing)
            existing.append(Labelled(label));
        // The expected label is streamed into the failure message so a failing case names itself.
        EXPECT_EQ(MakeReimbLabel(abc, month, kind, existing), QString::fromUtf8(c.label)) << c.label;
    }
}

class BaseInfoDialogTest : public ExpenseSectionTest {
protected:
    // The dialog in create mode for the signed-in user.
    void InitCreate(CDlgReimburseBaseInfo& dialog)
    {
        // These are set before OnInitDialog, the call that fills the lists, so the signed-in 李经理
        // comes up as the claimant.
        dialog.m_company.orgName = g_CurUser.orgName;
        dialog.m_department.department = g_CurUser.department;
        dialog.m_claimant.name = g_CurUser.name;
        dialog.m_strKind = QStringLiteral("费用报销单");
        dialog.OnInitDialog();
    }
    // The dialog modifying seeded form 411 (李经理, 2024-5, not submitted).
    void InitModify(CDlgReimburseBaseInfo& dialog, const QString& billTime)
    {
        // Mode 1 gives the 修改报销单 title, while the runner in the tree tests treats mode 0 as a new
        // form. The invoice ids are what jumpBill carries once the person or kind changes. An
        // empty billTime leaves the month list with no selection.
        dialog.m_nMode = 1;
        dialog.m_nBid = 411;
        dialog.m_company.orgName = QStringLiteral("演示科技有限公司");
        dialog.m_department.department = QStringLiteral("总经办");
        dialog.m_claimant.name = QStringLiteral("李经理");
        dialog.m_strKind = QStringLiteral("费用报销单");
        dialog.m_strLabel = QStringLiteral("李经理5月费用报销单");
        dialog.m_strBillTime = billTime;
        dialog.m_strCreateTime = QStringLiteral("2024-05-10 10:00:00");
        dialog.m_strInvIds = QStringLiteral("11,12,13");
        dialog.OnInitDialog();
    }
    std::string Sent(const char* path, const char* key) { return Recorder().Last(path)->Field(key); }
};

TEST_F(BaseInfoDialogTest, CreateSendsTheLabelWithoutBlanksAndTheKindAsNumber)
{
    CDlgReimburseBaseInfo dialog;
    InitCreate(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("创建报销单"));
    EXPECT_EQ(dialog.ClaimantList()->currentText(), QStringLiteral("李经理"));
    // Month entries start at January, so index = month − 1; in March the index is 2.
    EXPECT_EQ(dialog.MonthList()->currentIndex(), QDate::currentDate().month() - 1);
    dialog.KindList()->setCurrentIndex(0);
    // The handler is called directly so the label is rebuilt for the kind just chosen.
    dialog.OnCbnSelchangeClaimantOrType();
    EXPECT_TRUE(dialog.LabelEdit()->text().endsWith(QStringLiteral("差旅费报销单")));
    dialog.LabelEdit()->setText(QStringLiteral("A B"));
    // Blanks are stripped from the label before sending, so "A B" goes out as "AB". Kind index 0,
    // 差旅费报销单, goes out as type 1.
    dialog.OnBnClickedOk();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Sent("/invoicereim/createdBill", "billName"), "AB");
    EXPECT_EQ(Sent("/invoicereim/createdBill", "reimbursementType"), "1");
    EXPECT_EQ(Sent("/invoicereim/createdBill", "year"), std::to_string(QDate::currentDate().year()));
    EXPECT_GT(dialog.m_nBid, 0);
    // The time node is year-month with no zero padding, e.g. 2024-3.
    EXPECT_EQ(dialog.m_strTimeNode,
              QStringLiteral("%1-%2").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()));
}

// The three refusals each stop before any request. A label of only spaces counts as empty. An
// unchanged label in modify mode shows the exists notice. A form with no month asks for one.
TEST_F(BaseInfoDialogTest, RefusalsLeaveTheDialogOpenAndSendNothing)
{
    qvtest::MessageBoxRecorder boxes;
    CDlgReimburseBaseInfo create;
    InitCreate(create);
    create.LabelEdit()->setText(QStringLiteral("   "));
    create.OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("报销单名称不能为空！"));

    CDlgReimburseBaseInfo modify;
    InitModify(modify, QStringLiteral("2024-5"));
    EXPECT_EQ(modify.windowTitle(), QStringLiteral("修改报销单"));
    // The notice is not shown by initialisation alone, only by OK with the label already taken.
    EXPECT_FALSE(modify.ExistsShown());
    modify.OnBnClickedOk(); // label unchanged
    EXPECT_TRUE(modify.ExistsShown());

    CDlgReimburseBaseInfo found; // a form from search results has no month
    InitModify(found, QString());
    EXPECT_EQ(found.MonthList()->currentIndex(), -1);
    found.LabelEdit()->setText(QStringLiteral("新名称"));
    found.OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请选择报销单月份！"));
    // Neither the create path nor the modify path saw a request across all three refusals.
    EXPECT_EQ(Recorder().Count("/invoicereim/createdBill") + Recorder().Count("/invoicereim/jumpBill"), 0u);
}

// Renaming alone sends no invoices and delflag 0. The year and month come from billTime, 2024-12,
// not from today's date.
TEST_F(BaseInfoDialogTest, ModifySendsTheInvoicesOnlyWhenThePersonOrKindChangesAndKeepsTheYear)
{
    CDlgReimburseBaseInfo label;
    InitModify(label, QStringLiteral("2024-12"));
    EXPECT_EQ(label.MonthList()->currentText(), QStringLiteral("12月"));
    label.LabelEdit()->setText(QStringLiteral("年底报销"));
    label.OnBnClickedOk();
    ASSERT_EQ(label.result(), QDialog::Accepted);
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "invIds"), "");
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "delflag"), "0");
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "year"), "2024");
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "month"), "12");
    EXPECT_EQ(label.m_strTimeNode, QStringLiteral("2024-12"));

    CDlgReimburseBaseInfo kind;
    InitModify(kind, QStringLiteral("2024-12"));
    // Changing the kind sends the held invoice ids with delflag 1, and the new kind as type 1.
    kind.KindList()->setCurrentIndex(0);
    kind.LabelEdit()->setText(QStringLiteral("年底差旅"));
    kind.OnBnClickedOk();
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "invIds"), "11,12,13");
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "delflag"), "1");
    EXPECT_EQ(Sent("/invoicereim/jumpBill", "reimbursementType"), "1");
}

// A company change reloads departments and then users, each held while the UI keeps running. The
// first department and its first claimant are selected. A department change reloads only users,
// and the label restarts from the new claimant's name.
TEST_F(BaseInfoDialogTest, AnotherCompanyOrDepartmentBringsItsPeopleWithoutFreezing)
{
    CDlgReimburseBaseInfo dialog;
    InitCreate(dialog);
    // Cleared first so that the count of 2 can only come from the reload.
    dialog.ClaimantList()->clear();
    ExpectEachHeldWhileUiRuns(Standin(), {"/users/getDepartments", "/invoicereim/getUsers"},
                              [&] { dialog.OnCbnSelchangeCompany(); });
    EXPECT_EQ(dialog.DepartmentList()->currentText(), QStringLiteral("总经办"));
    EXPECT_EQ(dialog.ClaimantList()->count(), 2);
    EXPECT_EQ(dialog.ClaimantList()->currentText(), QStringLiteral("王总"));

    dialog.DepartmentList()->setCurrentText(QStringLiteral("财务部"));
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/getUsers"},
                              [&] { dialog.OnCbnSelchangeDepartment(); });
    EXPECT_EQ(dialog.ClaimantList()->currentText(), QStringLiteral("赵会计"));
    EXPECT_TRUE(dialog.LabelEdit()->text().startsWith(QStringLiteral("赵会计")))
        << dialog.LabelEdit()->text().toStdString();
}

// The runner replaces the modal run of the dialog. Mode 0 picks March and keeps the generated
// label, and mode 1 renames. Each held list traces one round trip: the dialog's lookups, the
// write, the time nodes, the month's forms and the new form's records.
TEST_F(BaseInfoDialogTest, NewAndModifyWaitOffTheUiThreadAndShowTheForm)
{
    CViewExpenseTree& tree = Tree();
    CViewExpenseTree::SetDialogRunner([](CDlgReimburseBaseInfo& dialog) {
        // A failed initialisation returns Rejected, and the tree then adds nothing.
        if (!dialog.OnInitDialog())
            return int(QDialog::Rejected);
        if (dialog.m_nMode == 0) {
            dialog.MonthList()->setCurrentIndex(2); // 3月
            dialog.OnCbnSelchangeMonth();
        } else {
            dialog.LabelEdit()->setText(QStringLiteral("三月会务"));
        }
        dialog.OnBnClickedOk();
        return dialog.result();
    });
    ExpectEachHeldWhileUiRuns(Standin(),
                              {"/invoicereim/getMyBill", "/users/getOrganizations", "/users/getDepartments",
                               "/invoicereim/getUsers", "/invoicereim/getMyBill", "/invoicereim/createdBill",
                               "/invoicereim/getTimeNode", "/invoicereim/getMyBill", "/invoicereim/getReim"},
                              [&] { tree.OnBnClickedNew(); });
    const QString march = QStringLiteral("%1-3").arg(QDate::currentDate().year());
    QTreeWidgetItem* form = tree.MainTree()->currentItem();
    ASSERT_NE(form, nullptr);
    // The new form sits under the March node of the current year.
    EXPECT_EQ(form->parent(), tree.FindTimeNode(march));
    EXPECT_EQ(form->text(0), QStringLiteral("李经理3月费用报销单"));
    // The title pane shows the selected form's name.
    EXPECT_EQ(Area().Panes().title->Title(), form->text(0));

    ExpectEachHeldWhileUiRuns(Standin(),
                              {"/invoicereim/getReim", "/users/getOrganizations", "/users/getOrganizations",
                               "/users/getDepartments", "/invoicereim/getUsers", "/invoicereim/jumpBill",
                               "/invoicereim/getTimeNode", "/invoicereim/getMyBill", "/invoicereim/getReim"},
                              [&] { tree.OnBnClickedModify(); });
    // The item is read again after the reload rather than reusing the earlier pointer.
    form = tree.MainTree()->currentItem();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->text(0), QStringLiteral("三月会务"));
    EXPECT_EQ(Area().Panes().title->Title(), QStringLiteral("三月会务"));
}

} // namespace
