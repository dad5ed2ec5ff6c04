/*
 * Exercises the capture view's scan path against a fake scanner kit. Each scanned page should end
 * up as an image file in the folder that DayFiles lists, a pending row in T_InvoiceBaseInfo, a
 * recognition queue entry and a list row. The fixture puts its own kit in place before any test
 * body runs and clears it again on teardown, before the kit member is destroyed. The tests also
 * cover a list already near a full page, failures reported through message boxes, a second scan
 * refused while one runs, the scanner's own options dialog, and a view closed while a page is
 * still blocked inside the kit.
 */
#include "CaptureViewFixture.h"
#include "FakeScannerKit.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"
#include "support/SaneTestConfig.h"

#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/scanner/IScannerKit.h"
#include "platform/scanner/SaneSession.h"
#include "shell/controls/CDlgScannerOptions.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <future>
#include <utility>

namespace {

class ScanRoadTest : public CaptureViewTest {
protected:
    ScanRoadTest() { SetScannerKit(&kit); }
    ~ScanRoadTest() override { SetScannerKit(nullptr); }
    QStringList DayFiles() { return QDir(GetImageDataDir() + FormatServerTime(5)).entryList(QDir::Files); }
    FakeScannerKit kit;
};

} // namespace

// The kit's default run yields three pages, so every count below is three.
TEST_F(ScanRoadTest, EveryPageBecomesAPendingRowAndAQueueEntry)
{
    g_SystemSetting.scanSetting.ImageFormat = 7;
    PublishSystemSetting();
    ScanPages();
    const QStringList files = DayFiles();
    // ASSERT rather than EXPECT, so the name check below never runs over a wrong set of files.
    ASSERT_EQ(files.size(), 3);
    // Image names are 16 or 17 digits followed by .jpg.
    const QRegularExpression name(QStringLiteral("^\\d{16,17}\\.jpg$"));
    for (const QString& file : files)
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
    storetest::RawDb raw;
    // Joining six columns per row into one string lets a single comparison check every column of
    // all three rows.
    EXPECT_EQ(
        raw.Column(
            "SELECT examine_state || ',' || invoice_type || ',' || amount_tax || ',' || total_amount || "
            "',' || collection_type || ',' || fullpdf FROM T_InvoiceBaseInfo"),
        QStringList({"4,99,0.00,0.00,1,0", "4,99,0.00,0.00,1,0", "4,99,0.00,0.00,1,0"}));
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 3u);
    // value_or(0) turns an empty front into a failed comparison instead of an exception.
    EXPECT_EQ(doc.m_queRecognition.ReadFronts().kind.value_or(0), 1);
    EXPECT_EQ(View().List()->GetItemCount(), 3);
    EXPECT_FALSE(View().IsScanning());
}

// 49 existing rows plus 2 scanned pages gives 51 stored rows, while the list stops at 50.
TEST_F(ScanRoadTest, AFullPageKeepsFiftyRowsAndStoresEveryPage)
{
    AddRows(49);
    kit.sheets = 2;
    ScanPages();
    EXPECT_EQ(View().List()->GetItemCount(), 50);
    EXPECT_EQ(storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 51);
}

TEST_F(ScanRoadTest, FailuresAreShownAndEarlierPagesStay)
{
    qvtest::MessageBoxRecorder boxes;
    // Without written files the kit returns a page that has no image, which should produce the
    // driver message.
    kit.writeFiles = false;
    ScanPages();
    EXPECT_EQ(boxes.Last(), "扫描驱动未在指定位置生成图片！");
    kit.writeFiles = true;
    ScanPages();
    EXPECT_EQ(kit.starts, 2); // the failed run ended the kit: the next one starts it again
    // Only the second run's three pages are on disk; the failed run left nothing behind.
    EXPECT_EQ(DayFiles().size(), 3);

    // The image path points under a regular file, so the image folder cannot be created there and
    // the folder message is expected.
    const QString blocker = qvtest::MakeTempFolder() + "/file";
    qvtest::WriteFile(blocker, "x");
    g_SystemSetting.scanSetting.ImagePath = blocker + "/";
    PublishSystemSetting();
    ScanPages();
    EXPECT_EQ(boxes.Last(), "图片库目录创建失败，请重新在设置中设置图片库目录！");
}

TEST_F(ScanRoadTest, ASecondScanWhileOneRunsIsRefused)
{
    qvtest::MessageBoxRecorder boxes;
    // The hook runs while the scan is in progress and blocks until the view thread has run
    // AddInvoiceInfo, so that second request meets a scan that is still running.
    kit.onScan = [this] {
        QMetaObject::invokeMethod(
            &View(), [this] { View().AddInvoiceInfo(); }, Qt::BlockingQueuedConnection);
    };
    ScanPages();
    EXPECT_EQ(boxes.Texts(), QStringList({"正在进行扫描或导入操作，请稍后！"}));
    EXPECT_EQ(kit.starts, 1);
    // Only the first scan's three pages reached the queue.
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 3u);
}

TEST_F(ScanRoadTest, TheScannersOwnSettingsShowBeforeTheFirstPageOnlyWhenAsked)
{
    // The SANE test backend and its frontend-tester source give CDlgScannerOptions a real device
    // to show.
    qvtest::UseSaneTestBackend(1);
    ASSERT_TRUE(SaneSession::Instance().Start());
    ASSERT_TRUE(SaneSession::Instance().OpenSource(QStringLiteral("frontend-tester")));
    QList<int> sheetsLeftWhenShown;
    qvtest::WhenModalShows<CDlgScannerOptions>([&](CDlgScannerOptions& options) {
        // kit.sheets counts down per page, so recording 3 proves the dialog came before any page
        // was taken.
        sheetsLeftWhenShown.append(kit.sheets);
        options.reject();
    });
    for (const int showUi : {0, 1}) {
        SCOPED_TRACE(showUi);
        g_SystemSetting.scanSetting.ShowScanUI = showUi;
        PublishSystemSetting();
        kit.sheets = 3;
        ScanPages();
        EXPECT_EQ(sheetsLeftWhenShown, showUi ? QList<int>{3} : QList<int>{});
        EXPECT_EQ(kit.sheets, 0); // the run goes on after the dialog
    }
    SaneSession::Instance().End();
}

TEST_F(ScanRoadTest, ClosingTheViewLeavesAScanBlockedInTheScannerLibraryBehind)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inLibrary{false};
    // The scan thread sits in this wait until release is set, standing for a call blocked in the
    // scanner library.
    kit.onScan = [&inLibrary, released] {
        inLibrary = true;
        released.wait();
    };
    // The user gives up waiting once the page is under way.
    qvtest::WhenModalShowsImpl([&inLibrary](QWidget* widget) {
        auto* wait = qobject_cast<CDlgWaitingImg*>(widget);
        // Returning false leaves other modals, and this dialog before the page is under way, to
        // normal handling.
        if (!wait || !inLibrary)
            return false;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(wait, &escape);
        return true;
    });
    ScanPages();
    // Holding the shared state keeps the worker's slot readable after the view is gone.
    const std::shared_ptr<CaptureWorkerState> state = View().WorkerState();
    // A zero close wait makes the reset below return without joining the blocked worker.
    View().SetWorkerCloseWaitMs(0);
    view.reset(); // returns although the scan is still inside the library
    EXPECT_TRUE(state->scanWorker.Running());

    release.set_value();
    // The wait is bounded at 20 s and pumps events so that anything the worker queues still runs.
    const QDeadlineTimer bound(20000);
    while (state->scanWorker.Running() && !bound.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_FALSE(state->scanWorker.Running());
    // The page that came back after the close went nowhere: no row, no entry, no file.
    EXPECT_EQ(storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 0);
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_TRUE(DayFiles().isEmpty());
    EXPECT_EQ(state->scanning.load(), 0);
}
