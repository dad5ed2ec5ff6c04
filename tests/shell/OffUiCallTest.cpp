#include "StandinFixture.h"

#include "cloud/CHttpsCommon.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WaitingSign.h"
#include "support/ModalWatcher.h"
#include "support/RealBoxAnswer.h"
#include "support/UiThreadTransfers.h"
#include "support/WindowSystemClose.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A worker blocked until the UI thread releases it; a UI thread that never runs its events
// would leave it blocked, and the test fails after the bound instead of hanging.
struct Held {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool WaitReleased() const { return released.wait_for(10s) == std::future_status::ready; }
};

QWidget* ShownWaitingDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CDlgWaitingImg*>(w) && w->isVisible())
            return w;
    return nullptr;
}

bool WaitingDialogShown()
{
    return ShownWaitingDialog() != nullptr;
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

// A result bound to the UI thread (a widget's data, a thread-bound handle) dies there, every copy
// of it, whether it was delivered or dropped for a gone owner.
TEST(OffUiCallTest, ARunOffUiResultDiesOnTheUiThread)
{
    struct Deaths {
        std::mutex mutex;
        std::vector<QThread*> threads;
        std::atomic<int> alive{0};
    };
    struct Tracked {
        explicit Tracked(std::shared_ptr<Deaths> d) : deaths(std::move(d)) { ++deaths->alive; }
        Tracked(const Tracked& other) : deaths(other.deaths) { ++deaths->alive; } // and no move
        ~Tracked()
        {
            const std::lock_guard lock(deaths->mutex);
            deaths->threads.push_back(QThread::currentThread());
            --deaths->alive;
        }
        std::shared_ptr<Deaths> deaths;
    };
    auto deaths = std::make_shared<Deaths>();
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    bool delivered = false;
    RunOffUi(
        kept.get(), [deaths] { return Tracked(deaths); }, [&](Tracked) { delivered = true; });
    RunOffUi(
        gone.get(), [deaths] { return Tracked(deaths); }, [](Tracked) { ADD_FAILURE() << "delivered"; });
    gone.reset();
    WaitForOffUiCalls();
    const QDeadlineTimer bound(10000);
    while (deaths->alive > 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(deaths->alive, 0);
    const std::lock_guard lock(deaths->mutex);
    EXPECT_FALSE(deaths->threads.empty());
    for (QThread* thread : deaths->threads)
        EXPECT_EQ(thread, qApp->thread());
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
    bool tookEscape = true;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* sign = ShownWaitingDialog(); sign && !seen) {
            seen = true;
            QTest::keyClick(sign, Qt::Key_Escape); // the sign takes no input, though it opened late
            tookEscape = !sign->isVisible();
            held.release.set_value();
        }
    });
    poll.start(10);
    EXPECT_TRUE(WaitOffUi(&window, [&] { held.WaitReleased(); }));
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(tookEscape);
    EXPECT_FALSE(WaitingDialogShown()); // closed when the wait ended
}

// A box that opens before the sign is due keeps the sign away while it asks: drawn later, the sign
// would stand on the box. Once the box is answered the sign shows for the rest of the wait.
TEST(OffUiCallTest, TheSignWaitsForABoxThatOpenedDuringTheWait)
{
    QWidget window;
    window.show();
    Held held;
    bool signOverBox = true;
    bool signAfterBox = false;
    qvtest::WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        // The sign's own timer is older and shorter: it has fired by the time this one does.
        QTimer::singleShot(WaitingSign::kAfterHalfASecond + 100, &box,
                           [&, shown = QPointer<QMessageBox>(&box)] {
                               signOverBox = WaitingDialogShown();
                               if (shown)
                                   shown->accept();
                           });
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (WaitingDialogShown() && !signAfterBox) {
            signAfterBox = true;
            held.release.set_value();
        }
    });
    QTimer::singleShot(0, &window, [&] {
        ShowMessageBox(&window, QStringLiteral("网络异常，获得费用类失败，请重试"));
        poll.start(10);
    });
    EXPECT_TRUE(WaitOffUi(&window, [&] { held.WaitReleased(); }));
    EXPECT_FALSE(signOverBox);
    EXPECT_TRUE(signAfterBox);
    EXPECT_FALSE(WaitingDialogShown());
}

namespace {

constexpr const char* kHeldPath = "/common/getTime";

// A request whose answer the stand-in holds: it ends when released or when its transfer is aborted.
int TimeRequest()
{
    QString time;
    qint64 mark = 0;
    return CHttpsCommon::GetServerTime(time, mark);
}

void PressAndType(QWidget* target)
{
    const QPoint at = target->rect().center();
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
}

class OffUiWaitTest : public ::testing::Test {
protected:
    StandinFaults& Faults() { return standin.Server().Faults(); }

    StandinFixture standin;
    qvtest::FailUiThreadTransfers uiThreadTransfers;
};

} // namespace

TEST_F(OffUiWaitTest, InputGivenDuringAWaitIsDiscardedNotReplayed)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("删除"), &window);
    window.show();
    button->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Faults().Hold(kHeldPath);
    int clicksDuringTheWait = -1;
    QTimer::singleShot(0, &window, [&] {
        PressAndType(button);
        // The posted input is delivered (and must be dropped) before the timer below runs.
        QTimer::singleShot(0, &window, [&] {
            clicksDuringTheWait = clicks;
            Faults().Release(kHeldPath);
        });
    });
    const std::optional<int> result = WaitOffUi(&window, [] { return TimeRequest(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(result, std::optional<int>(0));
    EXPECT_EQ(clicksDuringTheWait, 0);
    EXPECT_EQ(clicks, 0); // nothing replayed after the wait either
    // Outside a wait, the same input acts.
    PressAndType(button);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 2);
}

namespace {

// A window with every kind of key owner: a shortcut object (Ctrl+Enter), an action (Ctrl+P), a
// button's mnemonic (Alt+D) and a focused edit.
struct KeyedWindow {
    KeyedWindow()
    {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &window);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        QObject::connect(action, &QAction::triggered, [this] { ++actions; });
        window.addAction(action);
        // A mnemonic presses the button at once and clicks it a moment later.
        QObject::connect(button, &QPushButton::pressed, [this] { ++presses; });
        button->move(0, 40);
        window.show();
        Activate(&window);
        edit->setFocus();
    }

    static void Activate(QWidget* w)
    {
        w->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), w);
    }

    // Keys as the window system gives them to the active window.
    void GiveKeys()
    {
        QTest::keyClick(window.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_A);
    }

    std::vector<int> Acted() const { return {shortcuts, actions, presses, int(edit->text().size())}; }

    QWidget window;
    QAction* action = new QAction(&window);
    QPushButton* button = new QPushButton(QStringLiteral("删除(&D)"), &window);
    QLineEdit* edit = new QLineEdit(&window);
    int shortcuts = 0;
    int actions = 0;
    int presses = 0;
};

} // namespace

// Shortcuts and actions get their keys as events of their own, not through a widget of the window.
TEST_F(OffUiWaitTest, KeysGivenToAWaitingWindowReachNoneOfItsShortcutsActionsOrWidgets)
{
    KeyedWindow keyed;
    const std::vector<int> none{0, 0, 0, 0};
    std::vector<int> actedDuringTheWait;
    std::vector<int> actedInTheDialog;
    // A dialog that opens during the wait takes its own shortcut and the action it shares.
    QDialog dialog(&keyed.window);
    int dialogShortcuts = 0;
    auto* dialogShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &dialog);
    QObject::connect(dialogShortcut, &QShortcut::activated, [&] { ++dialogShortcuts; });
    dialog.addAction(keyed.action);
    bool stuck = false;
    qvtest::WhenModalShows<QDialog>([&](QDialog& shown) {
        QTest::keyClick(shown.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(shown.windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        if (shown.isVisible()) {
            stuck = true;
            shown.reject();
        }
    });
    Faults().Hold(kHeldPath);
    QTimer::singleShot(0, &keyed.window, [&] {
        ASSERT_TRUE(Faults().AwaitHeld(kHeldPath));
        keyed.GiveKeys();
        actedDuringTheWait = keyed.Acted();
        dialog.exec();
        actedInTheDialog = keyed.Acted();
        Faults().Release(kHeldPath);
    });
    EXPECT_EQ(WaitOffUi(&keyed.window, [] { return TimeRequest(); }), std::optional<int>(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(actedDuringTheWait, none);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(dialogShortcuts, 1);
    EXPECT_EQ(actedInTheDialog, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(keyed.Acted(), actedInTheDialog); // nothing replayed after the wait

    // Once the wait ended, the same keys act.
    KeyedWindow::Activate(&keyed.window);
    keyed.edit->setFocus();
    keyed.GiveKeys();
    EXPECT_EQ(keyed.Acted(), (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(OffUiWaitTest, ACloseDuringAWaitAbortsItsTransferAndClosesOnceTheCallerReturned)
{
    QWidget window;
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), &window);
    QObject::connect(closeButton, &QPushButton::clicked, &window, &QWidget::close);
    offui::MarkAsCloseControl(closeButton);
    window.show();
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "the window's own close button" : "the window system's close");
        window.show();
        Faults().Hold(kHeldPath);
        bool visibleWhenTheCallerReturned = false;
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(Faults().AwaitHeld(kHeldPath));
            if (byButton) // through the window, as the window system delivers it
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  closeButton->geometry().center());
            else
                qvtest::RequestWindowSystemClose(&window);
        });
        const std::optional<int> result = WaitOffUi(&window, [] { return TimeRequest(); });
        visibleWhenTheCallerReturned = window.isVisible();
        // A new wait before the close ran reports not done without starting its work.
        bool ran = false;
        EXPECT_FALSE(WaitOffUi(&window, [&ran] { ran = true; }));
        EXPECT_FALSE(ran);
        QCoreApplication::processEvents();
        Faults().Release(kHeldPath, 0);
        EXPECT_FALSE(result.has_value()); // abandoned: the aborted transfer's answer is not reported
        EXPECT_TRUE(visibleWhenTheCallerReturned);
        EXPECT_FALSE(window.isVisible());       // closed after the caller returned
        EXPECT_TRUE(WaitOffUi(&window, [] {})); // and waits run again
    }
}

// A box that opens during a wait (a worker's message, a delivery) runs its loop above the wait's:
// it must take its answer, or the wait could never end.
TEST_F(OffUiWaitTest, ABoxOpenedDuringAWaitIsAnsweredAndTheWaitReturnsItsResult)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("删除"), &window);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    using qvtest::BoxAnswer;
    for (const BoxAnswer how : {BoxAnswer::Click, BoxAnswer::Enter, BoxAnswer::Escape, BoxAnswer::CloseBox}) {
        SCOPED_TRACE(qvtest::BoxAnswerName(how));
        Faults().Hold(kHeldPath);
        const auto outcome = qvtest::AnswerNextRealBox(how);
        int answer = -1;
        QTimer::singleShot(0, &window, [&] {
            answer = ShowMessageBox(&window, QStringLiteral("上传已完成!"));
            // The window that was waiting still takes none.
            PressAndType(button);
            QTimer::singleShot(0, &window, [&] { Faults().Release(kHeldPath); });
        });
        const std::optional<int> result = WaitOffUi(&window, [] { return TimeRequest(); });
        EXPECT_EQ(result, std::optional<int>(0));
        EXPECT_TRUE(outcome->shown);
        EXPECT_FALSE(outcome->stuck);
        EXPECT_EQ(outcome->text, QStringLiteral("上传已完成!"));
        EXPECT_EQ(answer, QMessageBox::Ok);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(window.isVisible());
    }
}

// A dialog made before the wait and opened during it (a reused progress) is a question too.
TEST_F(OffUiWaitTest, ADialogMadeEarlierAndOpenedDuringAWaitTakesItsInput)
{
    QWidget window;
    window.show();
    QDialog reused(&window);
    Faults().Hold(kHeldPath);
    bool stuck = false;
    qvtest::WhenModalShows<QDialog>([&stuck](QDialog& dialog) {
        QPointer<QDialog> guard(&dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        if (guard && guard->isVisible()) {
            stuck = true;
            guard->done(QDialog::Accepted);
        }
    });
    int answer = -1;
    QTimer::singleShot(0, &window, [&] {
        answer = reused.exec();
        Faults().Release(kHeldPath);
    });
    EXPECT_EQ(WaitOffUi(&window, [] { return TimeRequest(); }), std::optional<int>(0));
    EXPECT_FALSE(stuck);
    EXPECT_EQ(answer, QDialog::Rejected);
}

TEST_F(OffUiWaitTest, QuittingDuringAWaitEndsItNotDoneWithNoWriteAfterItReturned)
{
    QWidget window;
    window.show();
    Faults().Hold(kHeldPath);
    struct Written {
        std::atomic<int> code{-999};
        std::atomic<bool> writtenAfterReturn{false};
        std::atomic<bool> returned{false};
    };
    auto written = std::make_shared<Written>();
    std::optional<int> result = 7;
    bool startedWhileQuitting = false;
    std::optional<bool> lateWait;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(Faults().AwaitHeld(kHeldPath));
            QCoreApplication::quit();
        });
        result = WaitOffUi(&window, [written] {
            const int code = TimeRequest();
            written->code = code;
            if (written->returned)
                written->writtenAfterReturn = true;
            return code;
        });
        written->returned = true;
        lateWait = WaitOffUi(&window, [&startedWhileQuitting] { startedWhileQuitting = true; });
    });
    QApplication::exec();
    Faults().Release(kHeldPath, 0);
    WaitForOffUiCalls();
    offui::ResetShutdownForTest();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(written->code, -101); // its transfer was aborted and it ended before the wait returned
    EXPECT_FALSE(written->writtenAfterReturn);
    EXPECT_EQ(lateWait, std::optional<bool>(false));
    EXPECT_FALSE(startedWhileQuitting);
    EXPECT_TRUE(WaitOffUi(&window, [] {}));
}

// A wait asked for on a worker thread (a helper shared with the workers) runs its work right there.
// A wait for work that must end once asked for (a store write) is not given up by a close request:
// its result comes back with the close noted, and one asked for while a kept close waits to be
// carried out still runs its work. The close is carried out after the caller returned.
TEST(OffUiCallTest, AWaitToTheEndRunsItsWorkThroughACloseRequest)
{
    QWidget window;
    window.show();
    std::promise<void> closed;
    std::shared_future<void> afterTheClose = closed.get_future().share();
    QTimer::singleShot(0, &window, [&] {
        qvtest::RequestWindowSystemClose(&window);
        closed.set_value();
    });
    bool abandoned = false;
    const std::optional<int> first = WaitOffUiToEnd(
        &window,
        [afterTheClose] {
            afterTheClose.wait();
            return 7;
        },
        &abandoned);
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(abandoned);
    EXPECT_TRUE(window.isVisible());
    bool ran = false;
    EXPECT_FALSE(WaitOffUi(&window, [&ran] { ran = true; })); // refused until the close ran
    EXPECT_FALSE(ran);
    EXPECT_EQ(WaitOffUiToEnd(&window, [] { return 8; }), 8);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(WaitOffUiToEnd(
                  &window, [] { return 9; }, &abandoned),
              9);
    EXPECT_FALSE(abandoned);
}

TEST(OffUiCallTest, AWaitAskedForOffTheUiThreadRunsItsWorkInPlace)
{
    QObject owner;
    const auto [result, sameThread] = std::async(std::launch::async, [&owner] {
                                          const std::thread::id caller = std::this_thread::get_id();
                                          std::thread::id ranOn;
                                          const std::optional<int> answer = WaitOffUi(&owner, [&ranOn] {
                                              ranOn = std::this_thread::get_id();
                                              return 7;
                                          });
                                          return std::make_pair(answer, ranOn == caller);
                                      }).get();
    EXPECT_EQ(result, std::optional<int>(7));
    EXPECT_TRUE(sameThread);
}
