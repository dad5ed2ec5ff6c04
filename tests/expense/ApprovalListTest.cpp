/*
 * Tests the approver's invoice list: its floating review popup, how rows are built from invoices
 * and attachments, the column header menu, and how a dragged column order is saved. SetUp replaces
 * the column settings with five columns built by Column and publishes them, so every list in these
 * tests starts from that layout. MakeStates122 edits form 401 on the service before the section is
 * opened, giving it one unsubmitted invoice and two waiting ones. Each test then reaches the panes
 * through the fixture's List and Result, which build the section on first use.
 */
#include "ApprovalSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "shell/controls/CListCtrlCl.h"
#include <QLineEdit>

#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/paths/StandinReimbStore.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

// Builds one column setting. Shown columns get 8 in bShow and hidden ones 0; every column gets
// bVisible 8 and strVisible "0001". OrderIndex is nine zeros followed by the order padded to three
// digits, so order 4 gives "000000000004" and order 999 gives "000000000999".
TitleFieldInfo Column(const QString& key, const QString& title, int order, bool shown, int category = 0,
                      const QString& categoryName = QString())
{
    TitleFieldInfo column;
    column.FieldNameEN = key;
    column.FieldNameCN = title;
    column.CategoryID = category;
    column.CategoryCN = categoryName;
    column.bShow = shown ? 8 : 0;
    column.bVisible = 8;
    column.strVisible = QStringLiteral("0001");
    column.OrderIndex = QStringLiteral("000000000%1").arg(order, 3, 10, QLatin1Char('0'));
    return column;
}

class ApprovalListTest : public ApprovalSectionTest {
protected:
    void SetUp() override
    {
        ApprovalSectionTest::SetUp();
        // Four shown columns in orders 1 to 4, plus a hidden 发票代码 column in category 2, 发票信息, with
        // order 999 so it sorts last. Publishing afterwards makes the views read this list.
        g_SystemSetting.vecTitleField = {
            Column(QStringLiteral("index"), QStringLiteral("序号"), 1, true),
            Column(QStringLiteral("examineState"), QStringLiteral("审核状态"), 2, true),
            Column(QStringLiteral("costType"), QStringLiteral("费用类型"), 3, true),
            Column(QStringLiteral("rejectInfo"), QStringLiteral("本次驳回原因"), 4, true),
            Column(QStringLiteral("invoiceCode"), QStringLiteral("发票代码"), 999, false, 2,
                   QStringLiteral("发票信息")),
        };
        PublishSystemSetting();
    }

    // 孙员工's form 401 with its invoices in states 1, 2 and 2 (9001, 9003 and a copy 9004).
    void MakeStates122()
    {
        // Row 0 becomes state 1, 未提交. Row 2 (9003) is copied under reimbId 9004 and appended,
        // giving a second waiting invoice.
        EditForm(401, [](StandinForm& form) {
            SetRowState(form.invoices[0], 1);
            Json::Value copy = form.invoices[2];
            copy["reimbId"] = 9004;
            form.invoices.push_back(copy);
        });
    }
};

// 9002 is bound to 9001 and is not a row, so the list shows 9001, 9003 and 9004. Selection and
// review start on row 1, the first waiting invoice, counted as the second of three.
TEST_F(ApprovalListTest, ReviewFollowsTheWaitingInvoicesAndHidesAfterTheLast)
{
    MakeStates122();
    SelectForm(QStringLiteral("2024-5"), 401);
    CViewExpenseManageList& list = List();
    CDlgExpenseManageInvoiceReject& review = *list.Review();
    ASSERT_EQ(list.List()->GetItemCount(), 3);
    EXPECT_EQ(list.List()->GetSelectedItem(), 1);
    EXPECT_TRUE(review.isVisible());
    EXPECT_EQ(review.Counter()->text(), QStringLiteral("第2张,共3张"));
    EXPECT_EQ(review.Invoice().id, 9003);

    // A pass marks the invoice state 4, 审核通过, and moves both the selection and the review to the
    // next row. A pass on the last row hides the popup.
    review.OnBnClickedPass();
    EXPECT_EQ(list.List()->GetSelectedItem(), 2);
    EXPECT_EQ(review.Counter()->text(), QStringLiteral("第3张,共3张"));
    EXPECT_EQ(list.Bill().invoices[1].reimbursementState, 4);
    EXPECT_EQ(Result().Bill().invoices[1].reimbursementStateDesc, QStringLiteral("审核通过"));

    review.OnBnClickedPass();
    EXPECT_FALSE(review.isVisible());
}

TEST_F(ApprovalListTest, APassWaitsForTheNextPictureAndASecondPassMeanwhileDecidesNothing)
{
    MakeStates122();
    SelectForm(QStringLiteral("2024-5"), 401);
    CViewExpenseManageList& list = List();
    CDlgExpenseManageInvoiceReject& review = *list.Review();
    ASSERT_EQ(review.Invoice().id, 9003);
    // The first pass switches the review to 9004 before its picture arrives. A pass pressed in
    // that gap must leave 9004 waiting.
    ReleasedWhileWaiting(
        "/download/downloadImg", [&] { review.OnBnClickedPass(); },
        [&] {
            EXPECT_EQ(review.Invoice().id, 9004);
            EXPECT_FALSE(review.IsPictureShown());
            review.OnBnClickedPass(); // the second press, before the next picture came
            EXPECT_EQ(list.Bill().invoices[2].reimbursementState, ReimbBillWaiting);
        });
    // Once the download is released the picture shows, but its decoding still has to finish off
    // the UI thread.
    EXPECT_TRUE(review.IsPictureShown());
    WaitForOffUiCalls(); // the picture decodes off the UI thread
    EXPECT_TRUE(review.ImagePage()->IsImageLoaded());
    EXPECT_TRUE(review.isVisible());
    EXPECT_EQ(review.Counter()->text(), QStringLiteral("第3张,共3张"));
    EXPECT_EQ(list.Bill().invoices[1].reimbursementState, 4);
    EXPECT_EQ(list.Bill().invoices[2].reimbursementState, ReimbBillWaiting);
}

TEST_F(ApprovalListTest, TheReviewFloatsOnTopOnlyWhileTheProgramIsActive)
{
    MakeStates122();
    SelectForm(QStringLiteral("2024-5"), 401);
    CDlgExpenseManageInvoiceReject& review = *List().Review();
    ASSERT_TRUE(review.isVisible());
    const QPoint at = review.pos();
    const auto onTop = [&review] { return review.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    // The signal is emitted directly. Going inactive must only drop the stay-on-top flag, while
    // visibility, position and the invoice under review all stay as they were.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(review.isVisible());
    EXPECT_EQ(review.pos(), at);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(review.isVisible());
    EXPECT_EQ(review.pos(), at);
    EXPECT_EQ(review.Invoice().id, 9003); // still the same invoice under review

    // Once the list has hidden the popup, becoming active again must not bring it back.
    List().HideReview();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(review.isVisible()); // a hidden popup stays hidden
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(review.isVisible());
}

TEST_F(ApprovalListTest, AnApprovedFormNeverShowsTheReview)
{
    // Form 414 is approved, so even an explicit row selection leaves the review hidden.
    SelectForm(QStringLiteral("2024-5"), 414);
    CViewExpenseManageList& list = List();
    ASSERT_GT(list.List()->GetItemCount(), 0);
    list.SelectRow(0);
    EXPECT_FALSE(list.Review()->isVisible());
}

TEST_F(ApprovalListTest, OnlyStandaloneAttachmentsAreRowsWithTheirCellsLeftEmpty)
{
    // Column 0 holds the marker and column 1 the 序号. The red ☄ on row 0 is recorded in the list's
    // text-colour entries for that cell.
    SelectForm(QStringLiteral("2024-5"), 401);
    CListCtrlCl& rows = *List().List();
    ASSERT_EQ(rows.GetItemCount(), 2); // 9001 with its bound attachment 9002, and 9003
    EXPECT_EQ(rows.GetItemText(0, 0), QStringLiteral("☄"));
    EXPECT_TRUE(
        std::any_of(rows.m_lstItemTextColor.begin(), rows.m_lstItemTextColor.end(), [](const auto& c) {
            return c.nRow == 0 && c.nColumn == 0 && c.color == QColor(255, 0, 0);
        }));
    EXPECT_EQ(rows.GetItemText(1, 1), QStringLiteral("2"));

    // Clearing 9002's annexid makes it a standalone attachment with its own row: it keeps its 序号,
    // but its state and fee cells stay empty.
    EditForm(401, [](StandinForm& form) { form.invoices[1]["annexid"] = ""; });
    SelectForm(QStringLiteral("2024-5"), 401);
    ASSERT_EQ(rows.GetItemCount(), 3);
    EXPECT_EQ(rows.GetItemText(1, 1), QStringLiteral("2"));
    EXPECT_TRUE(rows.GetItemText(1, 2).isEmpty()); // examine state
    EXPECT_TRUE(rows.GetItemText(1, 3).isEmpty()); // fee type
    EXPECT_EQ(rows.GetItemText(2, 3), QStringLiteral("餐饮费"));
}

TEST_F(ApprovalListTest, TheHeaderMenuLocksTheExamineStateAndGroupsCategories)
{
    CViewExpenseManageList& list = List();
    // The test owns the menu and deletes it. Submenus are taken as the category; of the other
    // actions only enabled ones are collected, so 审核状态 must be missing from the list.
    QMenu* menu = list.BuildColumnMenu();
    QStringList enabled;
    QMenu* category = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            category = action->menu();
        else if (action->isEnabled())
            enabled << action->text();
    }
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("序号"), QStringLiteral("费用类型"),
                                    QStringLiteral("本次驳回原因")}));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->title(), QStringLiteral("发票信息"));
    // Showing the hidden column puts it last.
    category->actions().first()->trigger();
    EXPECT_EQ(list.List()->GetColumnCount(), 6);
    EXPECT_EQ(list.List()->horizontalHeaderItem(5)->text().trimmed(), QStringLiteral("发票代码"));
    EXPECT_EQ(ColumnPosition(g_SystemSetting.vecTitleField[4], 4), 5);
    delete menu;
}

TEST_F(ApprovalListTest, AHeaderDragStoresTheOrderAfterTheMarkerColumn)
{
    CViewExpenseManageList& list = List();
    // Visual section 3, 费用类型, moves to index 1, just after the marker at 0. The saved positions
    // then follow the visual order: 2 for 费用类型, 3 for 序号 and 4 for 审核状态.
    list.List()->horizontalHeader()->moveSection(3, 1); // 费用类型 right after the marker
    list.OnSaveColumnOrder();
    EXPECT_EQ(ColumnPosition(g_SystemSetting.vecTitleField[2], 4), 2);
    EXPECT_EQ(ColumnPosition(g_SystemSetting.vecTitleField[0], 4), 3);
    EXPECT_EQ(ColumnPosition(g_SystemSetting.vecTitleField[1], 4), 4);
}

} // namespace
