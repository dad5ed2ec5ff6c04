#pragma once

#include "cloud/StandinTest.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"

#include <QTreeWidgetItem>

class CViewExpenseTree;

// Serves the UI thread until every started time-node load of either tree has been delivered.
void WaitForTimeNodeLoads();

// The employee's section against the in-process stand-in, signed in as 李经理 (uid 2), whose seed
// holds six May forms, a rejected June form and two July forms not yet submitted.
class ExpenseSectionTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the UI thread until every started time-node load has been delivered.
    static void WaitForLoads();
    // Makes the section (its tree selects and loads the current month).
    CDlgExpenseWorkArea& Area();
    CViewExpenseTree& Tree();
    // Selects a time node and waits for its forms.
    QTreeWidgetItem* OpenNode(const QString& text);
    // Opens the node and selects the form with this bid.
    QTreeWidgetItem* SelectForm(const QString& node, int bid);
    static QList<int> ChildBids(const QTreeWidgetItem* node);

private:
    std::unique_ptr<CDlgExpenseWorkArea> m_area;
};
