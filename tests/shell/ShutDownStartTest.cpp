#include "shell/controls/CDlgProgress.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/ProgressRun.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

struct ShutDownStartTest : ::testing::Test {
    ~ShutDownStartTest() override { offui::ResetShutdownForTest(); }

    // Serves what the calls might still post, then checks that nothing ran or is pending.
    void ExpectNothingRan()
    {
        WaitForLongJobs();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 0);
        EXPECT_FALSE(delivered);
        EXPECT_EQ(OffUiPending(), 0);
    }

    // Closes the dialog at its end, as every work run with progress does.
    void Work(CDlgProgress& progress)
    {
        ++ran;
        progress.CloseDialog();
    }

    QObject owner;
    std::atomic<int> ran{0};
    bool delivered = false;
};

} // namespace

// Once the shut-down began, no way of running work off the UI thread starts any: each caller sees
// it not done at once, with no dialog shown and nothing left pending. Only a wait to the end (a
// store write the user asked for) still runs, abandoned: on the pool while its threads are there,
// on the calling thread once the shut-down let them go.
TEST_F(ShutDownStartTest, NothingStartsOnceTheShutDownBeganButAWaitToTheEnd)
{
    offui::BeginShutdown();
    RunLongJob(
        &owner, [this] { ++ran; }, [this] { delivered = true; });
    RunOffUi(
        &owner, [this] { ++ran; }, [this] { delivered = true; });
    EXPECT_FALSE(WaitOffUi(&owner, [this] { ++ran; }));
    EXPECT_FALSE(WaitOffUi(&owner, [this] { return ++ran; }).has_value());
    const auto state = offui::NewWaitState();
    EXPECT_FALSE(offui::Start(state, [this] { ++ran; }));
    EXPECT_FALSE(offui::Wait(&owner, state));
    CDlgProgress progress;
    bool shown = false;
    QTimer::singleShot(0, &progress, [&] { shown = progress.isVisible(); });
    EXPECT_EQ(RunWithProgress(progress, [&] { Work(progress); }), QDialog::Rejected);
    ExpectNothingRan();
    EXPECT_FALSE(shown);

    for (const bool drained : {false, true}) {
        SCOPED_TRACE(drained ? "the pool's threads gone" : "the pool still there");
        if (drained) {
            ASSERT_TRUE(DrainOffUiCalls(10000));
        }
        std::thread::id ranOn;
        bool abandoned = false;
        const std::optional<int> written = WaitOffUiToEnd(
            &owner,
            [&ranOn] {
                ranOn = std::this_thread::get_id();
                return 7;
            },
            &abandoned);
        EXPECT_EQ(written, 7);
        EXPECT_TRUE(abandoned); // what would follow the write (a push) is left
        EXPECT_EQ(ranOn == std::this_thread::get_id(), drained);
    }
}

// The shut-down begins while a progress dialog opens, before its work started: the work does not
// start and the dialog closes instead of waiting for a work that never comes.
TEST_F(ShutDownStartTest, AProgressDialogOpenWhenTheShutDownBeginsClosesWithoutItsWork)
{
    CDlgProgress progress;
    QTimer::singleShot(0, &progress, [] { offui::BeginShutdown(); });
    EXPECT_EQ(RunWithProgress(progress, [&] { Work(progress); }), QDialog::Rejected);
    ExpectNothingRan();
}
