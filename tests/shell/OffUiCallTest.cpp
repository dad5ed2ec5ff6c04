#include "shell/controls/OffUiCall.h"
#include "shell/controls/CDlgWaitingImg.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A worker blocked until the UI thread releases it; a UI thread that never runs its events
// would leave it blocked, and the test fails after the bound instead of hanging.
struct Held {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool WaitReleased() const { return released.wait_for(10s) == std::future_status::ready; }
};

bool WaitingDialogShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CDlgWaitingImg*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

TEST(OffUiCallTest, RunOffUiDeliversOnTheUiThreadAndDropsForAGoneOwner)
{
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    QThread* workThread = nullptr;
    QThread* deliverThread = nullptr;
    int delivered = 0;
    bool goneDelivered = false;
    RunOffUi(
        kept.get(),
        [&] {
            workThread = QThread::currentThread();
            return 41;
        },
        [&](int value) {
            delivered = value + 1;
            deliverThread = QThread::currentThread();
        });
    RunOffUi(
        gone.get(), [] {}, [&] { goneDelivered = true; });
    gone.reset();
    WaitForOffUiCalls();
    EXPECT_EQ(delivered, 42);
    EXPECT_NE(workThread, qApp->thread());
    EXPECT_EQ(deliverThread, qApp->thread());
    EXPECT_FALSE(goneDelivered);
    EXPECT_EQ(OffUiPending(), 0);
}

TEST(OffUiCallTest, WaitOffUiKeepsTheUiThreadRunningAndReturnsTheResult)
{
    QObject owner;
    Held held;
    bool postedRan = false;
    // Released only by an event the UI thread runs during the wait.
    QTimer::singleShot(0, &owner, [&] {
        postedRan = true;
        held.release.set_value();
    });
    const std::optional<QString> result = WaitOffUi(
        &owner, [&] { return held.WaitReleased() ? QStringLiteral("answer") : QStringLiteral("stalled"); });
    EXPECT_TRUE(postedRan);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringLiteral("answer"));
}

TEST(OffUiCallTest, WaitOffUiAnswersNothingWhenItsOwnerWentDuringTheWait)
{
    auto owner = std::make_unique<QObject>();
    Held held;
    QTimer::singleShot(0, qApp, [&] {
        owner.reset();
        held.release.set_value();
    });
    const std::optional<int> result = WaitOffUi(owner.get(), [&] { return held.WaitReleased() ? 1 : 2; });
    EXPECT_FALSE(result.has_value());
}

TEST(OffUiCallTest, OnlyALongWaitShowsTheWaitingAnimation)
{
    QWidget window;
    window.show();

    EXPECT_TRUE(WaitOffUi(&window, [] {}));
    EXPECT_FALSE(WaitingDialogShown());

    Held held;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!seen && WaitingDialogShown()) {
            seen = true;
            held.release.set_value();
        }
    });
    poll.start(10);
    EXPECT_TRUE(WaitOffUi(&window, [&] { held.WaitReleased(); }));
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(WaitingDialogShown()); // closed when the wait ended
}
