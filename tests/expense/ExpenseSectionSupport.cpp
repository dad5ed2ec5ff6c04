#include "ExpenseSectionSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/tree/ReimbTreeView.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTreeWidget>

void ExpenseSectionTest::SetUp()
{
    StandinTest::SetUp();
    g_CurUser = SignInAs(kManager);
    // Started after sign-in and kept until TearDown, so every transfer in between is checked.
    m_uiThreadCheck.emplace();
}

void ExpenseSectionTest::TearDown()
{
    // The area goes before the waits, and the check is released only after them, so late
    // deliveries still run under it.
    m_area.reset();
    WaitForLoads();
    WaitForOffUiCalls(); // work still running must not outlive this test's stand-in
    m_uiThreadCheck.reset();
    // The runner is static; left set, it would run in the next test.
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
    // Anything still pending after the bound fails the test here.
    ASSERT_EQ(TimeNodeLoader::Pending(), 0);
    ASSERT_EQ(OffUiPending(), 0);
}

void ExpectEachHeldWhileUiRuns(StandinServer& standin, const std::vector<std::string>& paths,
                               const std::function<void()>& action,
                               const std::function<void(const std::string& held)>& meanwhile)
{
    StandinFaults& faults = standin.Faults();
    // A request to the path just let go is only counted: a hold set again at once would keep the
    // request that was let go. The path after it is held together with it.
    const auto held = [&paths](size_t i) { return i == 0 || paths[i] != paths[i - 1]; };
    // asked holds the recorded count for each path at the moment it was prepared, so a larger
    // count means its request has arrived.
    std::vector<size_t> asked(paths.size());
    std::vector<bool> ready(paths.size());
    // Prepares index i once: it records the baseline and holds the path. For a repeat it records
    // only, and goes on to prepare the next distinct path, so that one is already held.
    std::function<void(size_t)> prepare = [&](size_t i) {
        if (i >= paths.size() || ready[i])
            return;
        ready[i] = true;
        asked[i] = standin.Recorder().Count(paths[i]);
        if (!held(i))
            return prepare(i + 1);
        faults.Hold(paths[i]);
    };
    size_t next = 0;
    prepare(0);
    // Guards the timer against running again while meanwhile processes events.
    bool inside = false; // meanwhile may wait itself, and this timer runs on in that wait
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Returns while the next expected path has not yet got a new request.
        if (inside || next == paths.size() || standin.Recorder().Count(paths[next]) == asked[next])
            return;
        const size_t current = next++;
        if (held(current) && meanwhile) {
            inside = true;
            meanwhile(paths[current]);
            inside = false;
        }
        // The next hold is set before this one is released, so a request sent because of this
        // answer is already caught.
        prepare(next);
        if (held(current)) {
            EXPECT_TRUE(faults.Release(paths[current])) << paths[current];
        }
    });
    poll.start();
    action();
    QDeadlineTimer bound(20000);
    // Bounded at 20 s so a request that never comes fails the check below instead of hanging.
    while (next < paths.size() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    poll.stop();
    // Every hold is let go so that nothing stays held into the final wait.
    for (const std::string& path : paths)
        faults.Release(path, 0);
    // Names the first path whose request never came.
    EXPECT_EQ(next, paths.size()) << "no request to " << (next < paths.size() ? paths[next] : std::string());
    WaitForTimeNodeLoads();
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
    // Only direct children are searched. A missing caption fails the test and yields an empty
    // rectangle.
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
    // The elided text equals the cue only when the whole cue fits the edit's text room.
    EXPECT_EQ(edit->fontMetrics().elidedText(cue, Qt::ElideRight, EditTextRoom(edit)), cue)
        << "pane " << view.width() << ", edit " << edit->width();
    const QRect search = ButtonWithCaption(view, QStringLiteral("查询"));
    const QRect exit = ButtonWithCaption(view, QStringLiteral("退出"));
    // The edit, 查询 and 退出 must follow each other without overlap and end inside the pane.
    EXPECT_LT(edit->geometry().right(), search.left());
    EXPECT_LT(search.right(), exit.left());
    EXPECT_LT(exit.right(), view.width());
}

void ExpectNamesWhole(const QTreeWidget* tree, const QTreeWidgetItem* node)
{
    // Only expanded nodes are descended into, since collapsed children have no visible rectangle.
    for (int i = 0; node->isExpanded() && i < node->childCount(); ++i) {
        const QTreeWidgetItem* item = node->child(i);
        // An item needs room for its text and its icon.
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
    // Asking for zero width lets the splitter clamp the tree pane to its minimum.
    outer->setSizes({0, outer->width()});
    QCoreApplication::processEvents();
    ExpectSearchRowWhole(view);
    ExpectNamesWhole(view.MainTree(), node);
}

CDlgExpenseWorkArea& ExpenseSectionTest::Area()
{
    // Made once per test at 1366 × 641. Its first loads are waited for so every test starts with
    // the current month loaded.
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
    // Selecting the node starts its load.
    Tree().MainTree()->setCurrentItem(node);
    WaitForLoads();
    // The node is looked up again after the wait instead of returning the earlier pointer.
    return Tree().FindTimeNode(text);
}

QTreeWidgetItem* ExpenseSectionTest::FormItem(const QString& node, int bid)
{
    const QTreeWidgetItem* parent = Tree().FindTimeNode(node);
    // A missing parent also ends in the failure below.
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
    // A null node gives an empty list.
    for (int i = 0; node && i < node->childCount(); ++i)
        bids.append(node->child(i)->data(0, CViewExpenseTree::kBidRole).toInt());
    return bids;
}
