#include "ExpenseSectionSupport.h"

#include "expense/mine/CDlgReimburseBaseInfo.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/pages/CPageBillinputReimMain.h"
#include "expense/titles/CViewExpenseTitle.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "shell/controls/CGdipButton.h"
#include "standin/StandinServer.h"

#include "support/MessageBoxRecorder.h"
#include <QDate>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

using ExpenseTreeTest = ExpenseSectionTest;

// The current month's node comes first even without forms, and it is selected and loaded at start
// with a single getMyBill. A month holding a rejected form shows the marked folder.
TEST_F(ExpenseTreeTest, StartSelectsAndLoadsTheCurrentMonthAddedFirst)
{
    CViewExpenseTree& tree = Tree();
    QTreeWidgetItem* root = tree.MainTree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_GE(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), CViewExpenseTree::CurrentMonthNode()); // no form there yet
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("2024-5"));
    EXPECT_EQ(tree.MainTree()->currentItem(), root->child(0));
    EXPECT_EQ(root->child(0)->childCount(), 0); // loaded: no forms, no placeholder
    EXPECT_EQ(Recorder().Count("/invoicereim/getMyBill"), 1u);
    // The rejected June form marks its month.
    QTreeWidgetItem* june = tree.FindTimeNode(QStringLiteral("2024-6"));
    ASSERT_NE(june, nullptr);
    EXPECT_EQ(ReimbTreeIcons::Image(june), ReimbTreeIcons::MarkedClosed);
    EXPECT_EQ(ReimbTreeIcons::Image(tree.FindTimeNode(QStringLiteral("2024-7"))),
              ReimbTreeIcons::ClosedFolder);
}

// Within each state the seeded order is reversed: 411, 412 in state 1 become 412, 411, and 414 to
// 416 in state 4 become 416, 415, 414. Each icon index equals the form's state.
TEST_F(ExpenseTreeTest, FormsOfAMonthShowEachStateRunReversedWithTheirStateIcons)
{
    QTreeWidgetItem* may = OpenNode(QStringLiteral("2024-5"));
    // Seeded 411..416 arrive in states 1,1,2,4,4,4.
    EXPECT_EQ(ChildBids(may), (QList<int>{412, 411, 413, 416, 415, 414}));
    QList<int> icons;
    for (int i = 0; i < may->childCount(); ++i)
        icons.append(ReimbTreeIcons::Image(may->child(i)));
    EXPECT_EQ(icons, (QList<int>{1, 1, 2, 4, 4, 4}));
}

// At 90 pixels wide the items keep their full width, and the tree scrolls sideways instead.
TEST_F(ExpenseTreeTest, FormNamesShowWholeAndANarrowTreeScrollsSideways)
{
    QTreeWidgetItem* may = OpenNode(QStringLiteral("2024-5"));
    ASSERT_GT(may->childCount(), 0);
    QTreeWidget* tree = Tree().MainTree();
    may->setExpanded(true);
    Area().show();
    tree->resize(90, 300);
    QCoreApplication::processEvents();
    for (int i = 0; i < may->childCount(); ++i) {
        const QRect text = tree->visualItemRect(may->child(i));
        const int needed = tree->fontMetrics().horizontalAdvance(may->child(i)->text(0));
        EXPECT_GE(text.width(), needed + tree->iconSize().width()) << may->child(i)->text(0).toStdString();
    }
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// The reload after the state change for 419 is held 1500 ms. Meanwhile May is selected and its
// load ends first. The late reload must still reselect 419 under July, so May's load must not
// clear the pending reselection.
TEST_F(ExpenseTreeTest, OnlyTheReloadThatSetTheReselectionClearsIt)
{
    CViewExpenseTree& tree = Tree();
    SelectForm(QStringLiteral("2024-7"), 419);
    // The reload after the submission answers late; another month is clicked meanwhile and its
    // load ends first.
    StandinFault slow;
    slow.delayMs = 1500;
    Standin().Faults().Set("/invoicereim/getMyBill", slow);
    const size_t before = Recorder().Count("/invoicereim/getMyBill");
    ASSERT_TRUE(tree.ReloadAfterStateChange(419));
    QDeadlineTimer arrived(20000);
    while (Recorder().Count("/invoicereim/getMyBill") == before && !arrived.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Standin().Faults().Clear();
    tree.MainTree()->setCurrentItem(tree.FindTimeNode(QStringLiteral("2024-5")));
    QDeadlineTimer otherMonth(20000);
    // Waits until only the slow reload is pending, meaning May's load has finished.
    while (TimeNodeLoader::Pending() > 1 && !otherMonth.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    WaitForLoads();
    QTreeWidgetItem* current = tree.MainTree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(0, CViewExpenseTree::kBidRole).toInt(), 419);
    EXPECT_EQ(current->parent(), tree.FindTimeNode(QStringLiteral("2024-7")));
}

// May, then the root, then May again while the first load is pending, gives one getMyBill. The
// count starts at zero because the recorder is cleared first.
TEST_F(ExpenseTreeTest, SelectingANodeAgainWhileItLoadsStartsNoSecondLoad)
{
    CViewExpenseTree& tree = Tree();
    Recorder().Clear();
    QTreeWidgetItem* may = tree.FindTimeNode(QStringLiteral("2024-5"));
    tree.MainTree()->setCurrentItem(may);
    tree.MainTree()->setCurrentItem(tree.MainTree()->topLevelItem(0));
    tree.MainTree()->setCurrentItem(may);
    WaitForLoads();
    EXPECT_EQ(Recorder().Count("/invoicereim/getMyBill"), 1u);
    // The six seeded May forms, with no placeholder left.
    EXPECT_EQ(may->childCount(), 6);
    // Once loaded, selecting it again loads it again.
    tree.MainTree()->setCurrentItem(tree.MainTree()->topLevelItem(0));
    tree.MainTree()->setCurrentItem(may);
    WaitForLoads();
    EXPECT_EQ(Recorder().Count("/invoicereim/getMyBill"), 2u);
}

// Expanding selects the node, and the selection starts the load.
TEST_F(ExpenseTreeTest, ExpandingANodeSelectsAndLoadsIt)
{
    CViewExpenseTree& tree = Tree();
    QTreeWidgetItem* july = tree.FindTimeNode(QStringLiteral("2024-7"));
    july->setExpanded(true); // as the keyboard or the expand button does
    EXPECT_EQ(tree.MainTree()->currentItem(), july);
    WaitForLoads();
    EXPECT_EQ(ChildBids(july), (QList<int>{419, 418}));
}

// Neither a month node nor the root counts as a form, so both buttons ask and no delete is sent.
TEST_F(ExpenseTreeTest, ModifyOrDeleteWithoutAFormAsksForOne)
{
    CViewExpenseTree& tree = Tree();
    qvtest::MessageBoxRecorder boxes;
    tree.OnBnClickedModify(); // the current month is selected
    tree.MainTree()->setCurrentItem(tree.MainTree()->topLevelItem(0));
    tree.OnBnClickedDelete();
    EXPECT_EQ(boxes.Texts(),
              (QStringList{QStringLiteral("请选择报销单！"), QStringLiteral("请选择报销单！")}));
    EXPECT_EQ(Recorder().Count("/invoicereim/deleteBill"), 0u);
}

// The runner picks March in the current year, which has no node yet. The tree adds the node and
// selects the new form. Deleting that month's only form removes the node and disables Modify.
TEST_F(ExpenseTreeTest, ANewFormInAnotherMonthGetsItsNodeAndIsSelected)
{
    CViewExpenseTree& tree = Tree();
    CViewExpenseTree::SetDialogRunner([](CDlgReimburseBaseInfo& dialog) {
        dialog.OnInitDialog();
        dialog.MonthList()->setCurrentIndex(2); // 3月
        dialog.OnCbnSelchangeMonth();
        dialog.OnBnClickedOk();
        return dialog.result();
    });
    tree.OnBnClickedNew();
    WaitForLoads();
    const QString node = QStringLiteral("%1-3").arg(QDate::currentDate().year());
    QTreeWidgetItem* march = tree.FindTimeNode(node);
    ASSERT_NE(march, nullptr);
    ASSERT_EQ(march->childCount(), 1);
    EXPECT_EQ(tree.MainTree()->currentItem(), march->child(0));
    EXPECT_EQ(march->child(0)->text(0), QStringLiteral("李经理3月费用报销单"));
    EXPECT_TRUE(tree.ModifyButton()->isEnabled());

    // Deleting the month's only form removes the month.
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    tree.OnBnClickedDelete();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("确定删除所选报销单?")});
    EXPECT_EQ(tree.FindTimeNode(node), nullptr);
    EXPECT_FALSE(tree.ModifyButton()->isEnabled());
    // The month before it opens and loads as every other.
    QTreeWidgetItem* july = tree.FindTimeNode(QStringLiteral("2024-7"));
    july->setExpanded(true);
    WaitForLoads();
    EXPECT_EQ(ChildBids(july), (QList<int>{419, 418}));
}

// Deleting 411 reloads May, which keeps the remaining order.
TEST_F(ExpenseTreeTest, DeletingOneOfSeveralFormsReloadsItsMonth)
{
    CViewExpenseTree& tree = Tree();
    SelectForm(QStringLiteral("2024-5"), 411);
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    tree.OnBnClickedDelete();
    WaitForLoads();
    EXPECT_EQ(ChildBids(tree.FindTimeNode(QStringLiteral("2024-5"))), (QList<int>{412, 413, 416, 415, 414}));
}

// A hit shows the search root with two groups. A miss leaves only the root, selected. An empty
// search returns to the normal tree.
TEST_F(ExpenseTreeTest, SearchShowsGroupsAndAMissShowsOnlyTheRoot)
{
    CViewExpenseTree& tree = Tree();
    tree.SearchEdit()->setText(QStringLiteral("上海会务"));
    tree.OnBnClickedSearch();
    ASSERT_TRUE(tree.InSearchMode());
    EXPECT_FALSE(tree.SearchTree()->isHidden());
    QTreeWidgetItem* root = tree.SearchTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("我的报销单(查询)"));
    EXPECT_EQ(root->childCount(), 2);

    tree.SearchEdit()->setText(QStringLiteral("没有这张单"));
    tree.OnBnClickedSearch();
    root = tree.SearchTree()->topLevelItem(0);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(tree.SearchTree()->currentItem(), root);

    tree.SearchEdit()->clear();
    tree.OnBnClickedSearch(); // an empty search leaves the search
    WaitForLoads();
    EXPECT_FALSE(tree.InSearchMode());
    EXPECT_TRUE(tree.SearchTree()->isHidden());
}

TEST_F(ExpenseTreeTest, StartOpeningAFormSearchAndDeleteWaitOffTheUiThread)
{
    // Building the area fetches the time nodes and then the current month's forms, each held while
    // the UI runs.
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/getTimeNode", "/invoicereim/getMyBill"},
                              [&] { Area(); });
    CViewExpenseTree& tree = Tree();
    ASSERT_NE(tree.FindTimeNode(QStringLiteral("2024-5")), nullptr);
    EXPECT_EQ(tree.MainTree()->currentItem(), tree.FindTimeNode(CViewExpenseTree::CurrentMonthNode()));

    // A form's records, then the companies its drawing names.
    OpenNode(QStringLiteral("2024-5"));
    // Opening a form loads its records and then the companies its drawing names.
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/getReim", "/users/getOrganizations"}, [&] {
        tree.MainTree()->setCurrentItem(FormItem(QStringLiteral("2024-5"), 412));
    });
    const ExpenseSectionPanes& panes = Area().Panes();
    EXPECT_EQ(panes.title->Title(), QStringLiteral("李经理5月费用报销单(1)"));
    EXPECT_EQ(panes.tables->Record().bid, 412);
    // Form 412 has three detail rows in the seed.
    EXPECT_EQ(panes.tables->Rows().size(), 3);
    EXPECT_TRUE(
        panes.tables->FormPage()->Drawing().Texts().contains(QStringLiteral("演示科技有限公司 费用报销单")));
    EXPECT_TRUE(tree.ModifyButton()->isEnabled());

    tree.SearchEdit()->setText(QStringLiteral("上海会务"));
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/getMyBillByBillName"},
                              [&] { tree.OnBnClickedSearch(); });
    EXPECT_TRUE(tree.InSearchMode());
    EXPECT_EQ(tree.SearchTree()->topLevelItem(0)->childCount(), 2);
    // Leaving search rebuilds the time nodes and reloads the selected month.
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/getTimeNode", "/invoicereim/getMyBill"},
                              [&] { tree.OnBnClickedExitSearch(); });
    EXPECT_FALSE(tree.InSearchMode());

    SelectForm(QStringLiteral("2024-5"), 411);
    WaitForLoads();
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    // Deleting waits for the delete and then for the month's reload.
    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/deleteBill", "/invoicereim/getMyBill"},
                              [&] { tree.OnBnClickedDelete(); });
    EXPECT_EQ(ChildBids(tree.FindTimeNode(QStringLiteral("2024-5"))), (QList<int>{412, 413, 416, 415, 414}));
}

// The last selection wins: 413 is selected while the records for 412 are held, and 413's records
// and title end up shown.
TEST_F(ExpenseTreeTest, ASelectionThatCameDuringAFormsWaitIsTheOneShown)
{
    OpenNode(QStringLiteral("2024-5"));
    CViewExpenseTree& tree = Tree();
    // The first form's records are held; meanwhile the month's load selects another form.
    ExpectEachHeldWhileUiRuns(
        Standin(), {"/invoicereim/getReim"},
        [&] { tree.MainTree()->setCurrentItem(FormItem(QStringLiteral("2024-5"), 412)); },
        [&](const std::string&) {
            tree.MainTree()->setCurrentItem(FormItem(QStringLiteral("2024-5"), 413));
        });
    EXPECT_EQ(Area().Panes().tables->Record().bid, 413);
    EXPECT_EQ(Area().Panes().title->Title(), QStringLiteral("李经理5月差旅费报销单"));
    EXPECT_FALSE(tree.ModifyButton()->isEnabled()); // 413 waits for approval
}

TEST_F(ExpenseTreeTest, AtItsNarrowestThePaneShowsItsButtonsTheWholeSearchCueAndWholeFormNames)
{
    QTreeWidgetItem* may = OpenNode(QStringLiteral("2024-5"));
    ASSERT_NE(may, nullptr);
    // A tall pane makes the picture buttons wide, which is the hard case for fitting them in the
    // narrow pane.
    Area().resize(1600, 1000); // a tall pane makes the picture buttons wide
    ExpectWholeAtNarrowestPane(&Area(), Area().OuterSplitter(), Tree(), may);
    const QRect new_ = Tree().NewButton()->geometry();
    const QRect modify = Tree().ModifyButton()->geometry();
    const QRect remove = Tree().DeleteButton()->geometry();
    EXPECT_LT(new_.right(), modify.left());
    EXPECT_LT(modify.right(), remove.left());
    EXPECT_LT(remove.right(), Tree().width());
    // The buttons keep 80 : 35, e.g. 80 wide gives 35 high.
    EXPECT_EQ(remove.width() * 35 / 80, remove.height()); // still the pictures' proportion
}

} // namespace
