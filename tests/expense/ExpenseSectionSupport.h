#pragma once

#include "cloud/StandinTest.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "support/UiThreadTransfers.h"

#include <QTreeWidgetItem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CViewExpenseTree;
class QSplitter;
class QTreeWidget;
class ReimbTreeView;

// Serves the UI thread until every started time-node load of either tree, and every other call
// started off the UI thread, has been delivered.
void WaitForTimeNodeLoads();

// Holds the answer on each path in turn while action runs: a timer on the UI thread lets each go
// once its request waits (and holds the next path), so the window ran through every wait and the
// requests came in this order. A path that repeats the one before is only counted. Serves the UI
// thread until all came and everything was delivered. meanwhile runs from that timer while a held
// request waits, just before it goes.
void ExpectEachHeldWhileUiRuns(StandinServer& standin, const std::vector<std::string>& paths,
                               const std::function<void()>& action,
                               const std::function<void(const std::string& held)>& meanwhile = {});

// Shows a section with its tree pane (the first of the outer splitter) dragged as narrow as the
// splitter lets it go, and expects the search row whole (the edit shows its whole cue beside
// "查询" and "退出", all inside the pane) and the whole name of every item shown below node.
void ExpectWholeAtNarrowestPane(QWidget* area, QSplitter* outer, const ReimbTreeView& view,
                                QTreeWidgetItem* node);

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
    // The form's item below an already loaded node.
    QTreeWidgetItem* FormItem(const QString& node, int bid);
    // Opens the node and selects the form with this bid.
    QTreeWidgetItem* SelectForm(const QString& node, int bid);
    static QList<int> ChildBids(const QTreeWidgetItem* node);

private:
    // From sign-in on, no transfer may start on the UI thread.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
    std::unique_ptr<CDlgExpenseWorkArea> m_area;
};
