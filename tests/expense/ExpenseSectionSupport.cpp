#include "ExpenseSectionSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

void ExpenseSectionTest::SetUp()
{
    StandinTest::SetUp();
    g_CurUser = SignInAs(kManager);
}

void ExpenseSectionTest::TearDown()
{
    m_area.reset();
    WaitForLoads();
    WaitForOffUiCalls(); // work still running must not outlive this test's stand-in
    CViewExpenseTree::SetDialogRunner({});
    g_CurUser = UserInfo();
    g_SystemSetting = SystemSettingInfo();
    PublishSystemSetting();
    StandinTest::TearDown();
}

void ExpenseSectionTest::WaitForLoads()
{
    WaitForTimeNodeLoads();
}

void WaitForTimeNodeLoads()
{
    QElapsedTimer clock;
    clock.start();
    while (TimeNodeLoader::Pending() > 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(TimeNodeLoader::Pending(), 0);
}

CDlgExpenseWorkArea& ExpenseSectionTest::Area()
{
    if (!m_area) {
        m_area = std::make_unique<CDlgExpenseWorkArea>(nullptr);
        m_area->resize(1366, 641);
        WaitForLoads();
    }
    return *m_area;
}

CViewExpenseTree& ExpenseSectionTest::Tree()
{
    return *Area().Panes().tree;
}

QTreeWidgetItem* ExpenseSectionTest::OpenNode(const QString& text)
{
    QTreeWidgetItem* node = Tree().FindTimeNode(text);
    EXPECT_NE(node, nullptr) << text.toStdString();
    if (!node)
        return nullptr;
    Tree().MainTree()->setCurrentItem(node);
    WaitForLoads();
    return Tree().FindTimeNode(text);
}

QTreeWidgetItem* ExpenseSectionTest::SelectForm(const QString& node, int bid)
{
    QTreeWidgetItem* parent = OpenNode(node);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, CViewExpenseTree::kBidRole).toInt() == bid) {
            Tree().MainTree()->setCurrentItem(parent->child(i));
            return parent->child(i);
        }
    ADD_FAILURE() << "no form " << bid;
    return nullptr;
}

QList<int> ExpenseSectionTest::ChildBids(const QTreeWidgetItem* node)
{
    QList<int> bids;
    for (int i = 0; node && i < node->childCount(); ++i)
        bids.append(node->child(i)->data(0, CViewExpenseTree::kBidRole).toInt());
    return bids;
}
