/*
 * Tests the capture view's month tree, a root over year-month nodes over day nodes built from
 * stored capture times, newest first. It checks how choosing a node sets the view's year, month
 * and day filter and reloads the list. It also covers a rebuild around the server's today,
 * exporting a day node's records from the right-click menu, and a choice made while a worker's
 * reload is held.
 */
#include "CaptureViewFixture.h"
#include "HeldLoad.h"

#include "core/ServerClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Flattens the tree depth-first into item texts indented two spaces per level, so a whole tree
// compares as one list.
QStringList TreeTexts(QTreeWidget* tree)
{
    QStringList texts;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        texts << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return texts;
}

} // namespace

TEST_F(CaptureViewTest, TheMonthTreeListsCaptureDatesNewestFirst)
{
    // Three rows on two dates give two month nodes, and start-up selects the newest day, hence the
    // day filter "01".
    AddRows(1, "2025-04-01 09:00:00");
    AddRows(2, "2025-03-07 10:00:00");
    CViewGetImageScanPro& view = View();
    auto* tree = static_cast<QTreeWidget*>(view.Control(CaptureIds::Tree));
    EXPECT_EQ(TreeTexts(tree),
              QStringList({"全部数据", "  2025年04月", "    04.01", "  2025年03月", "    03.07"}));
    EXPECT_EQ(tree->currentItem()->text(0), "04.01");
    EXPECT_EQ(view.m_filter.day, "01");

    // Choosing a month node clears the day filter and lists both March rows; the root then clears
    // all three parts and lists all 3 rows.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1)); // 2025年03月
    EXPECT_EQ(view.m_filter.year, "2025");
    EXPECT_EQ(view.m_filter.month, "03");
    EXPECT_EQ(view.m_filter.day, "");
    EXPECT_EQ(view.m_nTotalRows, 2);
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(view.m_filter.year + view.m_filter.month + view.m_filter.day, "");
    EXPECT_EQ(view.m_nTotalRows, 3);

    // With queued work a choice snaps back.
    doc.m_queRecognition.AppendImage("/x.jpg", "x.jpg", 1);
    // With an image queued for recognition, the April choice is undone and the root stays current.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(CaptureViewTest, AnEmptyStoreShowsOnlyTheRoot)
{
    auto* tree = static_cast<QTreeWidget*>(View().Control(CaptureIds::Tree));
    EXPECT_EQ(TreeTexts(tree), QStringList({"全部数据"}));
    EXPECT_EQ(View().m_filter.year, "");
}

TEST_F(CaptureViewTest, BuildMonthTreeAddsAndSelectsToday)
{
    // The only row is dated a year before the server's current year, so the current month's node
    // can only come from BuildMonthTree adding today.
    const QString lastYear = QString::number(FormatServerTime(0).toInt() - 1);
    AddRows(1, lastYear + "-" + FormatServerTime(1) + "-" + FormatServerTime(2) + " 08:00:00");
    CViewGetImageScanPro& view = View();
    auto* tree = static_cast<QTreeWidget*>(view.Control(CaptureIds::Tree));
    view.BuildMonthTree();
    const QString month = FormatServerTime(0) + "年" + FormatServerTime(1) + "月";
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), month);
    EXPECT_EQ(tree->currentItem()->text(0), FormatServerTime(15));
    EXPECT_EQ(view.m_filter.year, FormatServerTime(0));
    // A second build must not add today's nodes again.
    const int nodes = TreeTexts(tree).size();
    view.BuildMonthTree();
    EXPECT_EQ(TreeTexts(tree).size(), nodes);
}

TEST_F(CaptureViewTest, ExportingADayNodeNumbersItsRecords)
{
    AddRows(3, "2025-03-07 10:00:00");
    QList<InvoiceRecord> exported;
    CViewGetImageScanPro::SetExportHooks(
        {}, [&](ICaptureExportHost&, QList<InvoiceRecord> records) { exported = records; });
    CViewGetImageScanPro& view = View();
    auto* tree = static_cast<QTreeWidget*>(view.Control(CaptureIds::Tree));
    QTreeWidgetItem* day = tree->topLevelItem(0)->child(0)->child(0);
    // A right-click on the root yields no menu; on the day node it yields one, which the test owns
    // and deletes.
    EXPECT_EQ(view.OnNMRClickMonthTree(tree->visualItemRect(tree->topLevelItem(0)).center()), nullptr);
    std::unique_ptr<QMenu> menu(view.OnNMRClickMonthTree(tree->visualItemRect(day).center()));
    ASSERT_NE(menu, nullptr);
    view.OnMenuExportNode();
    ASSERT_EQ(exported.size(), 3);
    // rowIndex numbers the exported records from 1 in their order.
    EXPECT_EQ(exported[0].rowIndex, 1);
    EXPECT_EQ(exported[2].rowIndex, 3);
    // Clears the hooks so the lambda, which refers to this test's local list, is not called after
    // the test ends.
    CViewGetImageScanPro::SetExportHooks({}, {});
}

TEST_F(CaptureViewTest, AChoiceMadeWhileAReloadRunsIsTheOneTheListShows)
{
    AddRows(1, "2025-04-01 09:00:00");
    AddRows(2, "2025-03-07 10:00:00");
    CViewGetImageScanPro& view = View();
    auto* tree = static_cast<QTreeWidget*>(view.Control(CaptureIds::Tree));
    ASSERT_EQ(view.LockedGetRecordCount(), 1); // 04.01
    // A worker asks for March again; its reload takes the key and reads March, the page as it was
    // till then...
    view.m_filter.day.clear();
    // The filter is moved to March by hand rather than through the tree, so the reload reads March
    // while the tree still shows April's day.
    view.m_filter.month = "03";
    HeldLoad march;
    view.RequestReload();
    const QDeadlineTimer bound(20000);
    // sendPostedEvents delivers only queued calls, so the loop stops once the reload's first call
    // has entered the held load, before its answer is shown.
    while (!march.Entered(0) && !bound.hasExpired())
        QCoreApplication::sendPostedEvents(); // the reload's first call, not its answer
    ASSERT_TRUE(march.Entered(0));
    EXPECT_EQ(view.LockedGetRecordCount(), 1);
    // ...and before March's rows are shown the user picks April.
    QTimer::singleShot(0, [&march] { march.Release(); }); // while the choice waits for its list
    // March is released only while this April choice waits for its own list, so March's answer
    // comes after the newer choice and must change nothing.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    view.WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    EXPECT_EQ(view.m_filter.month, "04");
    EXPECT_EQ(view.m_nTotalRows, 1);
    EXPECT_EQ(view.LockedGetRecordCount(), 1);
    EXPECT_EQ(tree->currentItem()->text(0), "2025年04月");
}
