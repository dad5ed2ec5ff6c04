/*
 * Implements the approver fixture. SetUp signs in as the finance user, registers the approval
 * panes, counts badge refreshes through a hook and makes UI-thread transfers fail. Area builds one
 * work area per test on first use, and Tree, List and Result all reach their panes through it.
 * OpenNode, FormNode and SelectForm select a time node, wait for its load, then find a form two
 * levels down. TearDown undoes SetUp: it destroys the area, drains pending work, then clears the
 * pane factory, the hooks, the user and the published settings.
 */
#include "ApprovalSectionSupport.h"

#include "ExpenseSectionSupport.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CViewExpenseManageTree.h"
#include "expense/tree/ReimbTreeItems.h"
#include "shell/controls/OffUiCall.h"
#include "standin/paths/StandinReimbStore.h"

#include <QTreeWidget>

void ApprovalSectionTest::SetUp()
{
    StandinTest::SetUp();
    g_CurUser = SignInAs(kFinance);
    RegisterApprovalPanes();
    ApprovalHooks hooks;
    // Each badge refresh only bumps m_badgeRefreshes, so tests can count refreshes without a real
    // badge.
    hooks.refreshBadge = [this](CDlgExpenseMgrWorkArea&) { ++m_badgeRefreshes; };
    SetApprovalHooks(hooks);
    WatchUiThreadTransfers();
}

void ApprovalSectionTest::TearDown()
{
    // The area is destroyed first; the waits then drain loads and off-UI calls it may have left
    // running.
    m_area.reset();
    WaitForTimeNodeLoads();
    WaitForOffUiCalls(); // work still running must not outlive this test's stand-in
    CDlgExpenseMgrWorkArea::SetPaneFactory({});
    SetApprovalHooks({});
    g_CurUser = UserInfo();
    // Defaults are published again so the next test does not see this test's columns or flags.
    g_SystemSetting = SystemSettingInfo();
    PublishSystemSetting();
    StandinTest::TearDown();
}

CDlgExpenseMgrWorkArea& ApprovalSectionTest::Area()
{
    // Built once per test, at the fixed 1366×641 size, and only returned after its first time-node
    // load ends.
    if (!m_area) {
        m_area = std::make_unique<CDlgExpenseMgrWorkArea>(nullptr);
        m_area->resize(1366, 641);
        WaitForTimeNodeLoads();
    }
    return *m_area;
}

CViewExpenseManageTree& ApprovalSectionTest::Tree()
{
    return *ApprovalTree(&Area());
}

CViewExpenseManageList& ApprovalSectionTest::List()
{
    return *ApprovalList(&Area());
}

CViewExpenseManageCheckResult& ApprovalSectionTest::Result()
{
    return *ApprovalResult(&Area());
}

QTreeWidgetItem* ApprovalSectionTest::OpenNode(const QString& text)
{
    QTreeWidgetItem* node = Tree().FindTimeNode(text);
    // A missing node is reported but not fatal; the caller gets null.
    EXPECT_NE(node, nullptr) << text.toStdString();
    if (!node)
        return nullptr;
    Tree().MainTree()->setCurrentItem(node);
    WaitForTimeNodeLoads();
    // The node is looked up again after the load instead of returning the pointer found before it.
    return Tree().FindTimeNode(text);
}

QTreeWidgetItem* ApprovalSectionTest::FormNode(const QString& node, int bid)
{
    QTreeWidgetItem* month = Tree().FindTimeNode(node);
    // Forms sit two levels under a time node, under a kind node. The first child whose
    // kReimbBidRole equals bid is returned, and an unknown node gives null.
    for (int k = 0; month && k < month->childCount(); ++k)
        for (int i = 0; i < month->child(k)->childCount(); ++i)
            if (month->child(k)->child(i)->data(0, kReimbBidRole).toInt() == bid)
                return month->child(k)->child(i);
    return nullptr;
}

QTreeWidgetItem* ApprovalSectionTest::SelectForm(const QString& node, int bid)
{
    OpenNode(node);
    QTreeWidgetItem* item = FormNode(node, bid);
    if (!item) {
        ADD_FAILURE() << "no form " << bid;
        return nullptr;
    }
    Tree().MainTree()->setCurrentItem(item);
    return item;
}

void ApprovalSectionTest::EditForm(int bid, const std::function<void(StandinForm& form)>& edit)
{
    StandinReimbStore& store = ReimbStore(State());
    // The edit runs under the store's mutex; at throws std::out_of_range for a bid that was never
    // seeded.
    std::lock_guard lock(store.mutex);
    edit(store.forms.at(bid));
}

void ApprovalSectionTest::SetRowState(Json::Value& row, int state)
{
    row["reimbursementState"]["val"] = state;
    // State 1 is labelled 未提交; any other value is labelled 待审批.
    row["reimbursementState"]["description"] = state == 1 ? "未提交" : "待审批";
}

QList<int> ApprovalSectionTest::ChildBids(const QTreeWidgetItem* node)
{
    QList<int> bids;
    for (int i = 0; node && i < node->childCount(); ++i)
        bids.append(node->child(i)->data(0, kReimbBidRole).toInt());
    return bids;
}
