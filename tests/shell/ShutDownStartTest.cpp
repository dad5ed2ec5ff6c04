#include "shell/controls/CDlgProgress.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/ProgressRun.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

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
// it not done at once, with no dialog shown and nothing left pending.
TEST_F(ShutDownStartTest, NothingStartsOnceTheShutDownBegan)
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
