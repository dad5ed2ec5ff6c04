#include "ExpenseSectionSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/tree/ReimbTreeView.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>

void ExpenseSectionTest::SetUp()
{
    StandinTest::SetUp();
    g_CurUser = SignInAs(kManager);
    WatchUiThreadTransfers();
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
    // The time nodes a tree asked for start the loads: both are waited for.
    while ((TimeNodeLoader::Pending() > 0 || OffUiPending() > 0) && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(TimeNodeLoader::Pending(), 0);
    ASSERT_EQ(OffUiPending(), 0);
}

namespace {

// The width QLineEdit draws its text in: the style's contents rectangle less the text margins and
// the edit's own 2 pixels on either side.
int EditTextRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 4;
}

QRect ButtonWithCaption(const ReimbTreeView& view, const QString& caption)
{
    for (const QPushButton* button : view.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (button->text() == caption)
            return button->geometry();
    ADD_FAILURE() << "no button " << caption.toStdString();
    return {};
}

void ExpectSearchRowWhole(const ReimbTreeView& view)
{
    const QLineEdit* edit = view.SearchEdit();
    const QString cue = edit->placeholderText();
    EXPECT_EQ(edit->fontMetrics().elidedText(cue, Qt::ElideRight, EditTextRoom(edit)), cue)
        << "pane " << view.width() << ", edit " << edit->width();
    const QRect search = ButtonWithCaption(view, QStringLiteral("查询"));
    const QRect exit = ButtonWithCaption(view, QStringLiteral("退出"));
    EXPECT_LT(edit->geometry().right(), search.left());
    EXPECT_LT(search.right(), exit.left());
    EXPECT_LT(exit.right(), view.width());
}

void ExpectNamesWhole(const QTreeWidget* tree, const QTreeWidgetItem* node)
{
    for (int i = 0; node->isExpanded() && i < node->childCount(); ++i) {
        const QTreeWidgetItem* item = node->child(i);
        const int needed = tree->fontMetrics().horizontalAdvance(item->text(0)) + tree->iconSize().width();
        EXPECT_GE(tree->visualItemRect(item).width(), needed) << item->text(0).toStdString();
        ExpectNamesWhole(tree, item);
    }
}

} // namespace

void ExpectWholeAtNarrowestPane(QWidget* area, QSplitter* outer, const ReimbTreeView& view,
                                QTreeWidgetItem* node)
{
    node->setExpanded(true);
    area->show();
    outer->setSizes({0, outer->width()});
    QCoreApplication::processEvents();
    ExpectSearchRowWhole(view);
    ExpectNamesWhole(view.MainTree(), node);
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

QTreeWidgetItem* ExpenseSectionTest::FormItem(const QString& node, int bid)
{
    const QTreeWidgetItem* parent = Tree().FindTimeNode(node);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, CViewExpenseTree::kBidRole).toInt() == bid)
            return parent->child(i);
    ADD_FAILURE() << "no form " << bid;
    return nullptr;
}

QTreeWidgetItem* ExpenseSectionTest::SelectForm(const QString& node, int bid)
{
    OpenNode(node);
    QTreeWidgetItem* form = FormItem(node, bid);
    if (form)
        Tree().MainTree()->setCurrentItem(form);
    return form;
}

QList<int> ExpenseSectionTest::ChildBids(const QTreeWidgetItem* node)
{
    QList<int> bids;
    for (int i = 0; node && i < node->childCount(); ++i)
        bids.append(node->child(i)->data(0, CViewExpenseTree::kBidRole).toInt());
    return bids;
}
