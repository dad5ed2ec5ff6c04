#include "CaptureViewFixture.h"

#include "capture/ListConnection.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>
#include <mutex>

using namespace CaptureIds;

namespace {

// Holds the next load of the capture list until Release; later loads run freely.
class HeldLoad {
public:
    HeldLoad()
    {
        ListConnection::SetLoadHook([this] {
            {
                const std::lock_guard guard(m_lock);
                if (m_used)
                    return;
                m_used = true;
                m_thread = QThread::currentThread();
            }
            m_entered.set_value();
            // Bounded: a load left on the window's thread must not hang the test for good.
            m_released.wait_for(std::chrono::seconds(10));
        });
    }
    ~HeldLoad()
    {
        Release();
        ListConnection::SetLoadHook({});
    }
    HeldLoad(const HeldLoad&) = delete;
    HeldLoad& operator=(const HeldLoad&) = delete;

    // True once the held load has reached the store, waiting at most seconds.
    bool Entered(int seconds = 5)
    {
        return m_enteredFuture.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    }
    void Release()
    {
        if (!m_releasedOnce.exchange(true))
            m_release.set_value();
    }
    QThread* Thread()
    {
        const std::lock_guard guard(m_lock);
        return m_thread;
    }

private:
    std::mutex m_lock;
    bool m_used = false;
    QThread* m_thread = nullptr;
    std::promise<void> m_entered;
    std::future<void> m_enteredFuture = m_entered.get_future();
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::atomic<bool> m_releasedOnce{false};
};

QLineEdit* Edit(CViewGetImageScanPro& view, int id)
{
    return static_cast<QLineEdit*>(view.Control(id));
}

} // namespace

TEST_F(CaptureViewTest, PageLoadsWaitOffTheWindowsThreadAndLandTheirRows)
{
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
        QTimer::singleShot(0, [&] {
            ranMeanwhile = held.Entered();
            held.Release();
        });
        (view.*c.action)();
        EXPECT_TRUE(ranMeanwhile) << c.what;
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
    while (!held.Entered(0) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the worker's first call
    ASSERT_TRUE(held.Entered(0));
    Edit(view, EditCode)->setText("04401");
    view.OnBnClickedQuery();
    ASSERT_EQ(view.m_nTotalRows, 0);
    held.Release();
    ASSERT_TRUE(view.WorkerState()->reloadWorker.JoinFor(20000, serve));
    EXPECT_EQ(view.LockedGetRecordCount(), 0);
    EXPECT_EQ(view.List()->GetItemCount(), 0);
    EXPECT_EQ(view.m_nTotalRows, 0);
    EXPECT_EQ(PageLabel(), "共1页  共0条");
}
