#include "CaptureCloudFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"

#include "capture/ListConnection.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CDlgProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <future>

namespace {

// Serves the window's thread, which the worker calls, until done() or the bound.
bool ServeUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer bound(ms);
    while (!done() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// A worker the closing view stopped waiting for ends on its own later, through the state it holds:
// it reaches no part of the view, its dialogs or its list (the address sanitizer sees any touch).
TEST_F(CaptureCloudTest, AWorkerLeftRunningPastTheViewsCloseTouchesNoView)
{
    struct Case {
        const char* what;
        std::function<void()> hold;    // holds the worker's next step
        std::function<void()> start;   // starts the worker
        std::function<bool()> held;    // true once the worker is held
        std::function<void()> release; // lets it go on
        WorkerSlot CaptureWorkerState::*slot;
    };
    std::promise<void> loadEntered, loadRelease;
    std::shared_future<void> loadReleased = loadRelease.get_future().share();
    std::future<void> loadHeld = loadEntered.get_future();
    const Case cases[] = {
        {"push held by the receiver",
         [&] {
             QString address = QString::fromStdString(server->HttpBaseUrl());
             address.chop(1);
             g_SystemSetting.upLoadSetting = {1, address, "0"};
             PublishSystemSetting();
             InvoiceRecord ticked;
             ticked.id = AddRows(1).constFirst();
             View().SetCheckedRecords({ticked});
             server->Faults().Hold("/pushData");
             // The progress window goes out of the way; the push goes on.
             qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
         },
         [&] { View().OnBnClickedUpload(); }, [&] { return server->Faults().AwaitHeld("/pushData", 0); },
         [&] { server->Faults().Release("/pushData", 0); }, &CaptureWorkerState::pushWorker},
        {"tree reload held in the store",
         [&] {
             ListConnection::SetLoadHook([&] {
                 loadEntered.set_value();
                 loadReleased.wait();
             });
         },
         [&] { View().RequestReload(); },
         [&] { return loadHeld.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
         [&] {
             ListConnection::SetLoadHook({});
             loadRelease.set_value();
         },
         &CaptureWorkerState::reloadWorker},
    };
    for (const Case& c : cases) {
        // A new view's start-up reload ends first.
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        c.hold();
        qvtest::MessageBoxRecorder boxes;
        c.start();
        ASSERT_TRUE(ServeUntil(c.held, 30000)) << c.what;
        const std::shared_ptr<CaptureWorkerState> state = View().WorkerState();
        View().SetWorkerCloseWaitMs(0);
        view.reset(); // the close wait is over while the worker is held
        c.release();
        WorkerSlot& slot = (*state).*c.slot;
        ASSERT_TRUE(ServeUntil([&slot] { return !slot.Running(); }, 30000)) << c.what;
        QCoreApplication::processEvents(); // whatever it queued runs against no view
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.what;
        EXPECT_EQ(state->workerBusy.load(), 0) << c.what;
    }
}
