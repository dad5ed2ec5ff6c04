/*
 * Tests that the capture view's page loads wait off the window's thread while the window keeps
 * serving its events, and that only the newest of two overlapping loads reaches the list. Each
 * test holds a load inside HeldLoad and acts from a queued timer or a worker while it waits. It
 * then releases the load and checks the list control, the locked record count, the total rows and
 * the page label.
 */
#include "CaptureViewFixture.h"
#include "HeldLoad.h"

#include "shell/controls/CListCtrlCl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

using namespace CaptureIds;

namespace {

QLineEdit* Edit(CViewGetImageScanPro& view, int id)
{
    return static_cast<QLineEdit*>(view.Control(id));
}

} // namespace

TEST_F(CaptureViewTest, PageLoadsWaitOffTheWindowsThreadAndLandTheirRows)
{
    // Sixty rows make two pages: 50 on the first and 10 on the second. That is why the cases
    // expect 50 or 10 rows under the same two-page label.
    AddRows(60);
    CViewGetImageScanPro& view = View();
    const struct {
        const char* what;
        void (CViewGetImageScanPro::*action)();
        int rows;
        QString label;
    } cases[] = {
        {"query", &CViewGetImageScanPro::OnBnClickedQuery, 50, "共2页  共60条"},
        {"next page", &CViewGetImageScanPro::OnBnClickedNextPage, 10, "共2页  共60条"},
        {"first page", &CViewGetImageScanPro::OnBnClickedFirstPage, 50, "共2页  共60条"},
        {"reset", &CViewGetImageScanPro::OnBnClickedReset, 50, "共2页  共60条"},
    };
    for (const auto& c : cases) {
        view.List()->DeleteAllItems();
        HeldLoad held;
        bool ranMeanwhile = false;
        // The zero-delay timer fires only if the event loop runs while the action waits. It
        // records whether the load had already entered HeldLoad, then releases it so the action
        // can return.
        QTimer::singleShot(0, [&] {
            ranMeanwhile = held.Entered();
            held.Release();
        });
        (view.*c.action)();
        EXPECT_TRUE(ranMeanwhile) << c.what;
        // HeldLoad records the thread the load entered on, so a thread other than the test's shows
        // the wait ran off the window's thread.
        EXPECT_NE(held.Thread(), QThread::currentThread()) << c.what;
        EXPECT_EQ(view.List()->GetItemCount(), c.rows) << c.what;
        EXPECT_EQ(view.LockedGetRecordCount(), c.rows) << c.what;
        EXPECT_EQ(PageLabel(), c.label) << c.what;
    }
}

// A load started while another waits (a worker's call or a timer runs during the wait) shows the
// list; the older one, answering later, changes nothing.
TEST_F(CaptureViewTest, TheNewestPageLoadWinsOverAnOlderOneAnsweringLater)
{
    AddRows(60);
    CViewGetImageScanPro& view = View();
    Edit(view, EditCode)->setText("04401"); // a code no row holds
    HeldLoad held;
    int rowsOfNewer = -1;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(held.Entered());
        Edit(view, EditCode)->clear();
        // The newer query runs inside the older one's wait, with the code cleared, and must land
        // its 50 rows before the older load is released.
        view.OnBnClickedQuery();
        rowsOfNewer = view.LockedGetRecordCount();
        held.Release();
    });
    view.OnBnClickedQuery();
    EXPECT_EQ(rowsOfNewer, 50);
    EXPECT_EQ(view.LockedGetRecordCount(), 50);
    EXPECT_EQ(view.List()->GetItemCount(), 50);
    EXPECT_EQ(view.m_nTotalRows, 60);
    EXPECT_EQ(PageLabel(), "共2页  共60条");
}

// The same between a worker's reload of the list and a page load of the window.
TEST_F(CaptureViewTest, AReloadWorkersRowsDoNotLandOverANewerPageLoad)
{
    AddRows(60);
    CViewGetImageScanPro& view = View();
    const auto serve = [] { QCoreApplication::processEvents(); };
    view.WorkerState()->reloadWorker.JoinFor(20000, serve); // the start-up reload
    HeldLoad held;
    view.RequestReload();
    const QDeadlineTimer bound(20000);
    // Polls until the requested reload has entered the held load, bounded at 20 s so a lost worker
    // fails the assert instead of hanging.
    while (!held.Entered(0) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the worker's first call
    ASSERT_TRUE(held.Entered(0));
    Edit(view, EditCode)->setText("04401");
    view.OnBnClickedQuery();
    ASSERT_EQ(view.m_nTotalRows, 0);
    held.Release();
    // Only once the worker has finished do the checks show that its older rows did not replace the
    // newer query's empty result.
    ASSERT_TRUE(view.WorkerState()->reloadWorker.JoinFor(20000, serve));
    EXPECT_EQ(view.LockedGetRecordCount(), 0);
    EXPECT_EQ(view.List()->GetItemCount(), 0);
    EXPECT_EQ(view.m_nTotalRows, 0);
    EXPECT_EQ(PageLabel(), "共1页  共0条");
}
