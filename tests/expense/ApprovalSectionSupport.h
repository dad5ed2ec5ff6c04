#pragma once

#include "ExpenseSectionSupport.h"
#include "cloud/StandinTest.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"

#include <QTreeWidgetItem>
#include <json/json.h>

struct StandinForm;

class CViewExpenseManageCheckResult;
class CViewExpenseManageList;
class CViewExpenseManageTree;

// The approver's section against the in-process stand-in, signed in as 赵会计 (uid 3, 财务权限),
// who reviews the seeded May forms (孙员工's 401 and 李经理's 413 to 416) and the June form 417.
// Any transfer a pane starts on the UI thread fails the test.
class ApprovalSectionTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the section (its tree selects and loads the first time node).
    CDlgExpenseMgrWorkArea& Area();
    CViewExpenseManageTree& Tree();
    CViewExpenseManageList& List();
    CViewExpenseManageCheckResult& Result();
    // Selects a time node and waits for its forms; then the form of a bid.
    QTreeWidgetItem* OpenNode(const QString& text);
    QTreeWidgetItem* SelectForm(const QString& node, int bid);
    QTreeWidgetItem* FormNode(const QString& node, int bid);
    // Changes a seeded form on the stand-in.
    void EditForm(int bid, const std::function<void(StandinForm& form)>& edit);
    static void SetRowState(Json::Value& row, int state);
    static QList<int> ChildBids(const QTreeWidgetItem* node);

    int m_badgeRefreshes = 0;

private:
    std::unique_ptr<CDlgExpenseMgrWorkArea> m_area;
};
