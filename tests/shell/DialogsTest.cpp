/*
 * Tests for the shell's modal dialogs: the waiting animation, the progress dialog a worker thread
 * drives, the copy-file conflict chooser and the list-cell editor. Worker threads and the UI
 * thread are put in order with two tools. A worker blocks on a Gate until a UI callback opens it.
 * WhenOpen queues an action that runs only once DoModal's event loop is spinning. Child finds
 * widgets by their numeric object names. Several tests also check the state a dialog resets after
 * it closes, since the next run starts from that state.
 */
#include "GifWriter.h"
#include "TestImages.h"
#include "shell/controls/CDlgCopyFile.h"
#include "shell/controls/CDlgListCellEdit.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CImageButtonOneEx.h"
#include "shell/controls/CPictureEx.h"
#include "shell/controls/ProgressRun.h"
#include "support/MessageBoxRecorder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Runs `action` on the UI thread once the dialog's modal loop is running.
void WhenOpen(QDialog& dialog, std::function<void()> action)
{
    // A zero-delay single shot runs only when an event loop dispatches it, which here is inside
    // DoModal. With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, std::move(action));
}

// A worker waits here until the UI thread opens the gate (for at most a few seconds).
class Gate {
public:
    void Open()
    {
        {
            // The flag is set under the lock so a waiter testing the predicate cannot miss it. The
            // notify comes after the unlock.
            std::lock_guard lock(m_mutex);
            m_bOpen = true;
        }
        m_cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate guards against spurious wakeups. After 5 seconds Wait returns even if the
        // gate never opened, so a broken test goes on instead of hanging.
        m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bOpen = false;
};

template <typename T> T* Child(QWidget& parent, int id)
{
    // Returns null when no child has that name, and most callers dereference the result unchecked.
    return parent.findChild<T*>(QString::number(id));
}

} // namespace

TEST(CDlgWaitingImg, WorkerEndingBeforeOrAfterTheDialogOpensClosesIt)
{
    // Both cases clear m_bBusy before DoModal starts. Whether the owner set it to 1 or left it at
    // its default, the dialog must end with Accepted and leave m_bGoOn at 1.
    for (const bool ownerSetsBusy : {false, true}) {
        CDlgWaitingImg dialog;
        if (ownerSetsBusy)
            dialog.m_bBusy = 1;
        dialog.m_bGoOn = 1;
        // The join makes the worker's clear happen before the modal loop starts.
        std::thread([&] { dialog.m_bBusy = 0; }).join();
        EXPECT_EQ(dialog.DoModal(), QDialog::Accepted) << ownerSetsBusy;
        EXPECT_EQ(dialog.m_bGoOn, 1);
    }

    // This time the worker waits for the gate, so its end arrives while the dialog is open. The
    // check at 168 shows that a fresh dialog starts busy.
    CDlgWaitingImg dialog;
    Gate open;
    std::thread worker([&] {
        open.Wait();
        dialog.m_bBusy = 0;
    });
    WhenOpen(dialog, [&] {
        EXPECT_EQ(dialog.m_bBusy, 1);
        open.Open();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    worker.join();
}

TEST(CDlgWaitingImg, ClosesAsSoonAsTheWorkersEndIsDelivered)
{
    CDlgWaitingImg dialog;
    dialog.m_bBusy = 1;
    bool visibleAfterEnd = true;
    WhenOpen(dialog, [&] {
        // The flag is cleared from another thread. Dispatching only the MetaCall events then shows
        // that the dialog hides on that queued call itself, not on a later poll.
        std::thread([&] { dialog.m_bBusy = 0; }).join();
        // Only the end's own event runs: no timer gets a turn.
        QCoreApplication::sendPostedEvents(&dialog, QEvent::MetaCall);
        visibleAfterEnd = dialog.isVisible();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_FALSE(visibleAfterEnd);
}

TEST(CDlgWaitingImg, EscAbandonsTheWaitAndEnterDoesNothing)
{
    CDlgWaitingImg dialog;
    dialog.m_bBusy = 1;
    bool visibleAfterEnter = false;
    WhenOpen(dialog, [&] {
        // Return must leave the dialog open. Escape rejects it and sets m_bGoOn to 0, so the owner
        // can tell that the wait was abandoned.
        QTest::keyClick(&dialog, Qt::Key_Return);
        visibleAfterEnter = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(visibleAfterEnter);
    EXPECT_EQ(dialog.m_bGoOn, 0);
}

TEST(CDlgWaitingImg, AnimationComesFromTheProgramFolder)
{
    // Builds a two-frame 108x114 GIF at the path the dialog loads from inside the program folder.
    // The guard points the program folder there for this scope.
    const QString folder = qvtest::MakeTempFolder(QStringLiteral("prog"));
    const QVector<QRgb> palette{qRgb(255, 255, 255), qRgb(0, 0, 255)};
    const QByteArray gif = gifwriter::Write(108, 114, palette,
                                            {{gifwriter::Solid(108, 114, Qt::blue), 0, 0, 10, 0, true, -1},
                                             {gifwriter::Solid(108, 114, Qt::white), 0, 0, 10, 0, true, -1}});
    ASSERT_TRUE(qvtest::WriteFile(folder + QStringLiteral("/Images/MainFrame/WaitingImage.gif"), gif));
    qvtest::ProgramDirGuard guard(folder);

    CDlgWaitingImg dialog;
    dialog.m_bBusy = 1;
    bool playing = false;
    WhenOpen(dialog, [&] {
        // These run inside the modal loop: the animation plays while the dialog is open, and
        // clearing m_bBusy closes the dialog. After DoModal returns, the animation has stopped.
        playing = dialog.Animation()->IsPlaying();
        EXPECT_EQ(dialog.Animation()->objectName(), QStringLiteral("1630"));
        EXPECT_EQ(dialog.Animation()->toolTip(), QStringLiteral("ESC键：退出等待状态"));
        dialog.m_bBusy = 0;
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(dialog.Animation()->IsPlaying());
}

TEST(CDlgProgress, WorkerDrivesTheDialogUntilItClosesItself)
{
    CDlgProgress dialog;
    Gate open, shown;
    std::atomic<bool> stoppedEarly{false}, wasShown{false};
    std::thread worker([&] {
        // The worker sets up everything from its own thread, and the UI reads these members on its
        // poll timer.
        dialog.m_bCanCancel = true;
        dialog.UpdateCancelButton();
        dialog.m_nLower = 0;
        // 100000 is above 65535, so the bar must keep a range wider than 16 bits.
        dialog.m_nUpper = 100000; // beyond 16 bits
        dialog.ApplyRange();
        // The ampersand must show literally in the label, as checked at 256, and must not become a
        // mnemonic.
        dialog.SetText(QStringLiteral("正在导出 A&B"));
        // Blocks until the first poll tick, that is until the modal loop is running.
        open.Wait();
        dialog.m_nPos = 70000;
        dialog.m_strText2 = QStringLiteral("已处理 %1 张,共有 %2 张").arg(70000).arg(100000);
        // Blocks until the UI has shown 70000 and the second text. Setting the position to the
        // upper bound then makes the dialog close with Accepted.
        shown.Wait();
        if (!dialog.m_bRunning)
            stoppedEarly = true;
        dialog.m_nPos = dialog.m_nUpper.load();
    });
    QTimer poll;
    // Runs every 10 ms on the UI thread. Opening `open` on every tick is harmless. Once the bar
    // and label show the worker's values, it checks the rest and opens `shown`.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        open.Open();
        auto* bar = Child<QProgressBar>(dialog, CDlgProgress::kIdBar);
        if (bar->value() == 70000 && Child<QLabel>(dialog, CDlgProgress::kIdText2)->text() ==
                                         QStringLiteral("已处理 70000 张,共有 100000 张")) {
            EXPECT_EQ(bar->maximum(), 100000);
            EXPECT_EQ(Child<QLabel>(dialog, CDlgProgress::kIdText)->text(), QStringLiteral("正在导出 A&B"));
            EXPECT_TRUE(Child<QPushButton>(dialog, CDlgProgress::kIdCancel)->isVisible());
            wasShown = true;
            shown.Open();
        }
    });
    poll.start(10);
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    worker.join();
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(stoppedEarly);
    // After the close, the dialog is reset: upper bound 100, position 0, cancel off and text
    // empty.
    EXPECT_EQ(dialog.m_nUpper, 100);
    EXPECT_EQ(dialog.m_nPos, 0);
    EXPECT_FALSE(dialog.m_bCanCancel);
    EXPECT_TRUE(dialog.m_strText.Get().isEmpty());

    // No items at all: the first tick finds the bound reached and the dialog closes with OK.
    dialog.m_nUpper = 0;
    dialog.ApplyRange();
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // m_bRunning stays true because this run ended by reaching the bound, not by a cancel.
    EXPECT_TRUE(dialog.m_bRunning);
}

TEST(CDlgProgress, CancelButtonStopsTheWorker)
{
    CDlgProgress dialog;
    dialog.m_bCanCancel = true;
    dialog.m_nUpper = 10;
    dialog.m_nPos = 3;
    WhenOpen(dialog,
             [&] { QTest::mouseClick(Child<QPushButton>(dialog, CDlgProgress::kIdCancel), Qt::LeftButton); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(dialog.m_bRunning);
    EXPECT_EQ(dialog.m_nUpper, 100);
    EXPECT_EQ(dialog.m_nPos, 0);
    EXPECT_FALSE(dialog.m_bCanCancel);
}

TEST(CDlgProgress, CloseDialogFromAWorkerBeforeOrAfterTheDialogOpens)
{
    CDlgProgress before;
    before.m_nUpper = 10;
    // A CloseDialog that comes before DoModal is remembered, and the next run rejects at once.
    std::thread([&] { before.CloseDialog(); }).join();
    EXPECT_EQ(before.DoModal(), QDialog::Rejected);
    // The close was taken by that run: the next run stays open until its job ends.
    before.m_nUpper = 0;
    EXPECT_EQ(before.DoModal(), QDialog::Accepted);

    CDlgProgress after;
    after.m_nUpper = 10;
    Gate open;
    std::thread worker([&] {
        open.Wait();
        after.CloseDialog();
    });
    // Opening the gate from inside the loop makes the close arrive while the dialog is shown.
    WhenOpen(after, [&] { open.Open(); });
    EXPECT_EQ(after.DoModal(), QDialog::Rejected);
    worker.join();
    EXPECT_FALSE(after.m_bRunning);
    EXPECT_EQ(after.m_nUpper, 100);
}

TEST(CDlgCopyFile, ProposesTheFirstFreeCopyName)
{
    const QString folder = qvtest::MakeTempFolder(QStringLiteral("copy"));
    // a.jpg, a(副).jpg and a(副2).jpg exist, so the first free name is a(副3).jpg. For b.pdf nothing
    // exists, so it gets (副). The dot in the folder name /x.d is not taken as an extension, so
    // readme gets the suffix at its end.
    for (const char* name : {"a.jpg", "a(副).jpg", "a(副2).jpg"})
        qvtest::WriteFile(folder + QLatin1Char('/') + QString::fromUtf8(name), "x");
    EXPECT_EQ(CDlgCopyFile::ProposeFreePath(folder + QStringLiteral("/a.jpg")),
              folder + QStringLiteral("/a(副3).jpg"));
    EXPECT_EQ(CDlgCopyFile::ProposeFreePath(folder + QStringLiteral("/b.pdf")),
              folder + QStringLiteral("/b(副).pdf"));
    EXPECT_EQ(CDlgCopyFile::ProposeFreePath(QStringLiteral("/x.d/readme")),
              QStringLiteral("/x.d/readme(副)"));
}

TEST(CDlgCopyFile, ChoicesAndTheNamesTheButtonsShow)
{
    // Each row gives the button clicked, the apply-to-all state, and the m_nChoice expected: 0
    // replace, 1 skip, 2 keep both. Both skip buttons give 1.
    struct Case {
        int button;
        bool applyToAll;
        int choice;
    } cases[] = {{CDlgCopyFile::kIdReplace, false, 0},
                 {CDlgCopyFile::kIdSkipChoice, true, 1},
                 {CDlgCopyFile::kIdSkip, false, 1},
                 {CDlgCopyFile::kIdKeepBoth, true, 2}};
    for (const Case& c : cases) {
        CDlgCopyFile dialog;
        dialog.m_strFileName = QStringLiteral("a.jpg");
        dialog.m_strFolder = QStringLiteral("/exports/");
        dialog.m_strNewPath = QStringLiteral("/exports/a(副3).jpg");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("复制文件"));
        auto* keepBoth = Child<CImageButtonOneEx>(dialog, CDlgCopyFile::kIdKeepBoth);
        // The keep-both button's second line shows the file name taken from m_strNewPath. The skip
        // button's fourth line shows m_strFolder.
        ASSERT_EQ(keepBoth->Lines().size(), 2u);
        EXPECT_EQ(keepBoth->Lines()[1].strText, QStringLiteral("正在复制的文件将重命名为:\"a(副3).jpg\""));
        const auto& skipLines = Child<CImageButtonOneEx>(dialog, CDlgCopyFile::kIdSkipChoice)->Lines();
        ASSERT_EQ(skipLines.size(), 4u);
        EXPECT_EQ(skipLines[3].strText, QStringLiteral("/exports/"));
        Child<QCheckBox>(dialog, CDlgCopyFile::kIdApplyToAll)->setChecked(c.applyToAll);
        Child<QAbstractButton>(dialog, c.button)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.button;
        EXPECT_EQ(dialog.m_nChoice, c.choice) << c.button;
        EXPECT_EQ(dialog.m_bApplyToAll, c.applyToAll) << c.button;
    }

    CDlgCopyFile cancelled;
    cancelled.show();
    Child<QPushButton>(cancelled, CDlgCopyFile::kIdCancel)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    CDlgCopyFile escaped;
    // Escape rejects. Return accepts with choice 1 (skip) as the default.
    WhenOpen(escaped, [&] { QTest::keyClick(&escaped, Qt::Key_Escape); });
    EXPECT_EQ(escaped.DoModal(), QDialog::Rejected);
    CDlgCopyFile entered;
    WhenOpen(entered, [&] { QTest::keyClick(&entered, Qt::Key_Return); });
    EXPECT_EQ(entered.DoModal(), QDialog::Accepted);
    EXPECT_EQ(entered.m_nChoice, 1);
}

TEST(CDlgListCellEdit, RefusesBlankAndUnchangedTextAndStripsBlanks)
{
    // Records the message boxes instead of showing them, so the texts can be checked.
    qvtest::MessageBoxRecorder boxes;
    CDlgListCellEdit dialog;
    dialog.m_strText = QStringLiteral("abc");
    dialog.show();
    auto* edit = Child<QLineEdit>(dialog, CDlgListCellEdit::kIdEdit);
    auto* ok = Child<QPushButton>(dialog, CDlgListCellEdit::kIdOk);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));

    // " a b c " with every blank removed is "abc", the unchanged text, so the "not modified" box
    // comes. All blanks gives the "cannot be empty" box. The dialog stays open, and Escape inside
    // the edit does not close it either.
    edit->setText(QStringLiteral(" a b c "));
    ok->click();
    EXPECT_EQ(boxes.Last(), QStringLiteral("编辑数据未修改！"));
    edit->setText(QStringLiteral("   "));
    ok->click();
    EXPECT_EQ(boxes.Last(), QStringLiteral("编辑数据不能为空！"));
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    edit->setText(QStringLiteral(" x y z"));
    // " x y z" becomes "xyz", Return accepts it, and exactly the two earlier boxes were shown
    // overall.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetEditText(), QStringLiteral("xyz"));
    EXPECT_EQ(boxes.Texts().size(), 2);
}

// Where no compositor runs (here: the offscreen platform), the animation stands on an opaque card
// instead of a see-through square that shows black.
TEST(CDlgWaitingImg, WithoutTranslucencyTheCardIsPaintedWhole)
{
    // A single 20x20 blue frame at (40,40) on a 108x114 screen, with palette index 0 (white) as
    // transparent, so most of the screen is see-through.
    const QString folder = qvtest::MakeTempFolder(QStringLiteral("prog"));
    const QVector<QRgb> palette{qRgb(255, 255, 255), qRgb(0, 0, 255)};
    const QByteArray gif =
        gifwriter::Write(108, 114, palette, {{gifwriter::Solid(20, 20, Qt::blue), 40, 40, 10, 0, true, 0}});
    ASSERT_TRUE(qvtest::WriteFile(folder + QStringLiteral("/Images/MainFrame/WaitingImage.gif"), gif));
    qvtest::ProgramDirGuard guard(folder);

    CDlgWaitingImg dialog;
    dialog.show();
    // Converted to ARGB32 so each pixel's alpha can be read.
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    dialog.done(QDialog::Accepted);
    ASSERT_FALSE(shot.isNull());
    // Counts pixels that are not fully opaque and pixels that are pure black. Both counts must be
    // zero, and the corner must be the white card.
    int clear = 0, black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            clear += qAlpha(pixel) < 255;
            black += qRed(pixel) + qGreen(pixel) + qBlue(pixel) == 0;
        }
    EXPECT_EQ(clear, 0);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255));
}

// A cancelled worker may need a while to stop: the wait for it runs the window's events but drops
// what the user gives meanwhile, and the work never runs on the UI thread.
TEST(CDlgProgress, AfterCancelTheWaitForTheWorkerDropsInput)
{
    CDlgProgress dialog;
    dialog.m_bCanCancel = true;
    dialog.m_nUpper = 10;
    QWidget window;
    // A button in a separate window counts any click that reaches it while the worker still runs.
    auto* button = new QPushButton(QStringLiteral("删除"), &window);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Gate release;
    std::atomic<bool> onUiThread{true};
    WhenOpen(dialog, [&] {
        QTest::mouseClick(Child<QPushButton>(dialog, CDlgProgress::kIdCancel), Qt::LeftButton);
        // After the dialog closed, while the stopped worker still finishes:
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->geometry().center());
            release.Open();
        });
    });
    // The job checks that it runs off the UI thread, then blocks until the click has been sent.
    const int result = RunWithProgress(dialog, [&] {
        onUiThread = QThread::currentThread() == qApp->thread();
        release.Wait();
    });
    // Flushes the events after the return, so a click that had only been deferred, not dropped,
    // would still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(onUiThread);
    EXPECT_EQ(clicks, 0);
}
