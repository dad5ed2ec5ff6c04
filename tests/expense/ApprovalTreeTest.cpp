/*
 * Tests the approver's tree pane: its first load and how forms are ordered under their kind, that
 * repeated selections of a node send only one request, how selecting a form fills or empties the
 * other panes, the reversal menu of an approved form, search mode, and layout at the pane's
 * narrowest. Most tests first edit seeded forms through EditForm, then build the section through
 * Tree, OpenNode or SelectForm, so the edits are in place before the first load. Requests are
 * checked through the fixture's Recorder, which is cleared before an action whose requests are
 * counted.
 */
#include "ApprovalSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "shell/controls/CListCtrlCl.h"
#include <QLineEdit>

#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/CViewExpenseManageTree.h"
#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/MessageBoxRecorder.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

using ApprovalTreeTest = ApprovalSectionTest;

TEST_F(ApprovalTreeTest, StartLoadsTheFirstTimeNodeWithItsFormsUnderTheirKinds)
{
    // Before the section exists, 411 and 412 are set to state 2 and 413 to state 3, and 401 is
    // moved to April, so 2024-4 becomes the first time node.
    for (int bid : {411, 412})
        EditForm(bid, [](StandinForm& form) { form.SetState(2); });
    EditForm(413, [](StandinForm& form) { form.SetState(3); });
    EditForm(401, [](StandinForm& form) { form.month = "4"; });
    CViewExpenseManageTree& tree = Tree();
    QTreeWidgetItem* root = tree.MainTree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("员工报销单"));
    QTreeWidgetItem* first = root->child(0);
    EXPECT_EQ(first->text(0), QStringLiteral("2024-4"));
    EXPECT_EQ(tree.MainTree()->currentItem(), first);
    // Building the section loads only that first node, with exactly one request.
    EXPECT_EQ(Recorder().Count("/reimbillManage/getBillTimeNodeDetail"), 1u);

    // Arriving in states 2,2,3,4,4,4 (411..416), each run of one state shows reversed.
    QTreeWidgetItem* may = OpenNode(QStringLiteral("2024-5"));
    ASSERT_EQ(may->childCount(), 2);
    EXPECT_EQ(may->child(0)->text(0), CViewExpenseManageTree::kExpenseKind);
    EXPECT_EQ(may->child(1)->text(0), CViewExpenseManageTree::kTravelKind);
    // States 2,2,3,4,4,4 give 412,411 and then 416,415,414 under the expense kind, and 413 alone
    // under the travel kind.
    EXPECT_EQ(ChildBids(may->child(0)), (QList<int>{412, 411, 416, 415, 414}));
    EXPECT_EQ(ChildBids(may->child(1)), (QList<int>{413}));
    // The icon index here matches the state: 3 for 413 and 4 for 414.
    EXPECT_EQ(ReimbTreeIcons::Image(may->child(1)->child(0)), 3);
    EXPECT_EQ(ReimbTreeIcons::Image(may->child(0)->child(4)), 4);
}

TEST_F(ApprovalTreeTest, TwoQuickSelectionsOfANodeSendOneRequest)
{
    CViewExpenseManageTree& tree = Tree();
    Recorder().Clear();
    QTreeWidgetItem* june = tree.FindTimeNode(QStringLiteral("2024-6"));
    // June, the root and June again are selected without waiting; only one load request may go
    // out, and it still fills June with 417.
    tree.MainTree()->setCurrentItem(june);
    tree.MainTree()->setCurrentItem(tree.MainTree()->topLevelItem(0));
    tree.MainTree()->setCurrentItem(june);
    WaitForTimeNodeLoads();
    EXPECT_EQ(Recorder().Count("/reimbillManage/getBillTimeNodeDetail"), 1u);
    EXPECT_EQ(ChildBids(june->child(0)), (QList<int>{417}));
}

TEST_F(ApprovalTreeTest, SelectingAFormFillsThePanesAndOtherNodesEmptyThem)
{
    SelectForm(QStringLiteral("2024-6"), 417);
    CViewExpenseManageTitle& strip = *Area().Panes().title;
    // Selecting form 417 sets the title strip and gives the list and result panes the same bid;
    // the examine count starts at 1.
    EXPECT_EQ(strip.Title(), QStringLiteral("李经理6月费用报销单"));
    EXPECT_EQ(strip.ExamineCount(), 1);
    EXPECT_EQ(strip.Bill().bid, 417);
    EXPECT_EQ(List().Bill().bid, 417);
    EXPECT_EQ(Result().Bill().bid, 417);
    EXPECT_FALSE(Result().BillReason()->isEnabled()); // a rejected form is locked

    // Selecting the root empties the list and the title text.
    Tree().MainTree()->setCurrentItem(Tree().MainTree()->topLevelItem(0));
    EXPECT_TRUE(List().Bill().userName.isEmpty());
    EXPECT_TRUE(List().List()->isHidden());
    EXPECT_TRUE(strip.Title().isEmpty());
    EXPECT_EQ(strip.Bill().bid, 417); // the print data stays
}

TEST_F(ApprovalTreeTest, OnlyAnApprovedFormOffersReversalWhichReloadsItsNode)
{
    OpenNode(QStringLiteral("2024-5"));
    CViewExpenseManageTree& tree = Tree();
    // A form in state 3 and a time node get no menu; the approved 415 gets only 反审. The test owns
    // the menu and deletes it.
    EXPECT_EQ(tree.ContextMenuFor(FormNode(QStringLiteral("2024-5"), 413)), nullptr);
    EXPECT_EQ(tree.ContextMenuFor(tree.FindTimeNode(QStringLiteral("2024-5"))), nullptr);
    QTreeWidgetItem* approved = FormNode(QStringLiteral("2024-5"), 415);
    QMenu* menu = tree.ContextMenuFor(approved);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("反审"));

    tree.MainTree()->setCurrentItem(approved);
    Recorder().Clear();
    // Reversal sends deApprove with the form's bid and the signed-in uid. It then reloads the node
    // once, selects the time node, empties the list, and shows 415 with icon index 2.
    menu->actions().first()->trigger();
    WaitForTimeNodeLoads();
    const auto request = Recorder().Last("/reimbillManage/deApprove");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->Field("bid"), "415");
    EXPECT_EQ(request->Field("operatorId"), "3");
    EXPECT_EQ(Recorder().Count("/reimbillManage/getBillTimeNodeDetail"), 1u);
    EXPECT_EQ(tree.MainTree()->currentItem(), tree.FindTimeNode(QStringLiteral("2024-5")));
    EXPECT_TRUE(List().Bill().userName.isEmpty());
    EXPECT_EQ(ReimbTreeIcons::Image(FormNode(QStringLiteral("2024-5"), 415)), 2);
    delete menu;
}

TEST_F(ApprovalTreeTest, SearchShowsGroupsAndAnEmptySearchLeavesIt)
{
    CViewExpenseManageTree& tree = Tree();
    // Searching "6月" switches to the search tree, which groups matches by person. Selecting 李经理's
    // first form fills the list with 417.
    tree.SearchEdit()->setText(QStringLiteral("6月"));
    tree.OnBnClickedSearch();
    ASSERT_TRUE(tree.InSearchMode());
    QTreeWidgetItem* root = tree.SearchTree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("李经理"));
    tree.SearchTree()->setCurrentItem(root->child(0)->child(0));
    EXPECT_EQ(List().Bill().bid, 417);

    // An empty search leaves search mode, hides the search tree and reloads the main tree, hence
    // the wait.
    tree.SearchEdit()->clear();
    tree.OnBnClickedSearch();
    WaitForTimeNodeLoads();
    EXPECT_FALSE(tree.InSearchMode());
    EXPECT_TRUE(tree.SearchTree()->isHidden());
}

TEST_F(ApprovalTreeTest, AtItsNarrowestThePaneShowsTheWholeSearchCueAndWholeFormNames)
{
    QTreeWidgetItem* may = OpenNode(QStringLiteral("2024-5"));
    ASSERT_NE(may, nullptr);
    // The shared check uses the section's outer splitter and the opened May node to test the
    // narrowest width.
    ExpectWholeAtNarrowestPane(&Area(), Area().OuterSplitter(), Tree(), may);
}

} // namespace
