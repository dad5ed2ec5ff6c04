#include "StandinFixture.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CurlTransfer.h"
#include "cloud/ForcedLogout.h"
#include "cloud/requests/CInputRequests.h"
#include "core/Folders.h"
#include "core/widgets/MessageBox.h"
#include "platform/instance/InstanceLock.h"
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneApp.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CQuorvaneView.h"
#include "shell/WindowMessages.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WorkerShutdown.h"
#include "shell/update/UpdateClient.h"
#include "support/MessageBoxRecorder.h"
#include "support/RealBoxAnswer.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"
#include "support/WindowSystemClose.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <future>
#include <thread>

#include "QvTreePaths.h"
#include <gtest/gtest.h>

namespace {

QString LogText()
{
    return qvtest::ReadFile(GetLogFilePath()).isEmpty() ? QString() : [] {
        const QByteArray bytes = qvtest::ReadFile(GetLogFilePath());
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }();
}

// A picture to upload.
QString SavedPage()
{
    const QString path = qvtest::MakeTempFolder(QStringLiteral("upload")) + QStringLiteral("/page.jpg");
    QImage page(60, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.save(path);
    return path;
}

bool WaitingSignShows()
{
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<const CDlgWaitingImg*>(window))
            return true;
    return false;
}

// A program folder holding the database template, and a signed-in user for the start-up.
struct StartupFixture : ::testing::Test {
    QString programDir = qvtest::MakeTempFolder(QStringLiteral("program"));
    qvtest::ProgramDirGuard guard{programDir};
    int signIns = 0;
    qvtest::FailUiThreadTransfers uiThreadTransfers;

    StartupFixture()
    {
        QFile::copy(QStringLiteral(QV_BIN_DIR "/LumdrakePro.db"),
                    programDir + QStringLiteral("/LumdrakePro.db"));
        CQuorvaneApp::SetSignInRunner([this] { return ++signIns > 0; });
    }
    ~StartupFixture() override
    {
        CQuorvaneApp::SetSignInRunner({});
        CQuorvaneApp::SetRestartLauncher({});
        SetWorkerShutdownBoundForTest(0);
        offui::ResetShutdownForTest(); // the next test's program starts afresh
    }

    // Runs action on the main frame once the start-up has made it: dialogs of the start-up (the
    // old database's migration) run the event loop before the frame exists.
    void WhenFrameIsUp(std::function<void(CMainFrame&)> action)
    {
        framePoll.setInterval(0);
        QObject::disconnect(&framePoll, &QTimer::timeout, nullptr, nullptr); // an earlier run's action
        QObject::connect(&framePoll, &QTimer::timeout, [this, action] {
            if (CMainFrame* frame =
                    CQuorvaneApp::Instance() ? CQuorvaneApp::Instance()->MainFrame() : nullptr) {
                framePoll.stop();
                action(*frame);
            }
        });
        framePoll.start();
    }
    QTimer framePoll;
};

} // namespace

TEST_F(StartupFixture, WorkingDatabaseIsCopiedFromTheTemplateAndMadeWritable)
{
    const QString working = GetAppDataDir() + QStringLiteral("/LumdrakePro.db");
    EXPECT_EQ(CQuorvaneApp::ProvisionWorkingDatabase(), CQuorvaneApp::DatabaseProvision::Ready);
    EXPECT_EQ(qvtest::ReadFile(working), qvtest::ReadFile(programDir + QStringLiteral("/LumdrakePro.db")));
    QFile::setPermissions(working, QFileDevice::ReadOwner);
    EXPECT_EQ(CQuorvaneApp::ProvisionWorkingDatabase(), CQuorvaneApp::DatabaseProvision::Ready);
    EXPECT_TRUE(QFileInfo(working).isWritable());

    QFile::remove(working);
    QFile::remove(programDir + QStringLiteral("/LumdrakePro.db"));
    EXPECT_EQ(CQuorvaneApp::ProvisionWorkingDatabase(), CQuorvaneApp::DatabaseProvision::TemplateMissing);
    EXPECT_FALSE(QFileInfo::exists(working));
}

TEST_F(StartupFixture, RestartStartsTheNewInstanceOnlyAfterTheShutDown)
{
    qvtest::MessageBoxRecorder boxes; // the update server is not there: "检测版本更新失败"
    QStringList seenAtRestart;
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    CQuorvaneApp::SetRestartLauncher([&] {
        const QFileInfo columns(GetAppDataDir() + QStringLiteral("/TitleField.xml"));
        seenAtRestart << LogText()
                      << (HoldsInstanceLock() ? QStringLiteral("locked") : QStringLiteral("free"))
                      << QString::number(columns.exists() && columns.lastModified() >= started);
        return true;
    });
    WhenFrameIsUp([](CMainFrame& frame) {
        AppMessageEvent restart(WM_RESTART_APP);
        QApplication::sendEvent(&frame, &restart);
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(signIns, 1);
    ASSERT_EQ(seenAtRestart.size(), 3);
    EXPECT_TRUE(seenAtRestart[0].endsWith(QStringLiteral(" ExitInstance\r\n")));
    EXPECT_EQ(seenAtRestart[1], QStringLiteral("free"));
    EXPECT_EQ(seenAtRestart[2], QStringLiteral("1")); // the column file was saved at shut-down
    EXPECT_TRUE(boxes.Texts().contains(QStringLiteral("检测版本更新失败")));
}

TEST_F(StartupFixture, ForcedUpdateDownloadsStartsTheInstallerOnceAndEnds)
{
    StandinFixture standin;
    standin.update.announcedVersion = "2.0.5.8";
    standin.update.forced = true;
    qvtest::MessageBoxRecorder boxes;
    QStringList launched;
    SetInstallerLauncher([&](const QString& path) {
        launched << path;
        return true;
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    SetInstallerLauncher({});

    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("检测到新版本,需进行更新!")});
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(qvtest::ReadFile(launched[0]).toStdString(), standin.update.installer);
    EXPECT_EQ(signIns, 0); // the program ended before the sign-in
    EXPECT_EQ(standin.Server().Recorder().Count("/users/logout"), 1u);
    EXPECT_TRUE(LogText().endsWith(QStringLiteral(" ExitInstance\r\n")));
}

TEST_F(StartupFixture, NewerOptionalUpdateLetsTheStartUpGoOn)
{
    StandinFixture standin;
    standin.update.announcedVersion = "2.1.0";
    qvtest::MessageBoxRecorder boxes;
    QSize frameSize;
    WhenFrameIsUp([&frameSize](CMainFrame& frame) {
        frameSize = frame.normalGeometry().size();
        frame.OnCloseApp();
    });
    CQuorvaneApp app;
    app.Run();
    // No window manager maximises it here: the frame starts at the screen's available size.
    EXPECT_EQ(frameSize, QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(standin.update.downloads, 0);
}

// Closing while the service holds the answer a window waits for: the close is kept, the window's
// transfer aborted at once, without waiting out the bound the workers get, and the normal
// shut-down with its sign-out runs once the wait has ended.
TEST_F(StartupFixture, ClosingDuringAHeldAnswerShutsDownOnceTheTransferIsAborted)
{
    constexpr int kBoundMs = 120000;
    SetWorkerShutdownBoundForTest(kBoundMs);
    StandinFixture standin;
    qvtest::MessageBoxRecorder boxes;
    StandinFaults& faults = standin.Server().Faults();
    faults.Hold("/major/checkLogin");
    bool closedDuringTheWait = false;
    WhenFrameIsUp([&](CMainFrame& frame) {
        QTimer::singleShot(0, &frame, [&] {
            if (!faults.AwaitHeld("/major/checkLogin"))
                return; // the import did not probe the session: the test fails below
            qvtest::RequestWindowSystemClose(&frame);
            closedDuringTheWait = true;
        });
        // A screen's action probes the session first (导入 does); its answer is held.
        EXPECT_FALSE(ProbeSession(&frame));
    });
    QElapsedTimer run;
    run.start();
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_LT(run.elapsed(), kBoundMs);
    faults.Release("/major/checkLogin", 0);
    EXPECT_TRUE(closedDuringTheWait);
    StandinRecorder& recorder = standin.Server().Recorder();
    EXPECT_EQ(recorder.Count("/major/checkLogin"), 1u);
    EXPECT_EQ(recorder.Count("/users/logout"), 1u); // the sign-out of the normal shut-down
    EXPECT_TRUE(LogText().endsWith(QStringLiteral(" ExitInstance\r\n")));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString(); // no failure shown
}

// A poll whose answer is held and a PDF render are running when the program closes: the shut-down
// aborts the one and waits for the other before the document with its PDF engine and the network
// library go, and delivers neither to the closed window.
TEST_F(StartupFixture, ClosingWhileAHeldPollAndAPdfRenderRunEndsThemFirst)
{
    StandinFixture standin;
    StandinFaults& faults = standin.Server().Faults();
    faults.Hold("/common/getTime");
    const QString pdf = qvtest::MakeTempFolder(QStringLiteral("pdf")) + QStringLiteral("/pages.pdf");
    constexpr int kPages = 12;
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("第 %1 页").arg(page));
        }
    }
    struct Seen {
        std::atomic<int> pollCode{-999};
        std::atomic<int> rendered{0};
        std::atomic<bool> delivered{false};
    };
    auto seen = std::make_shared<Seen>();
    WhenFrameIsUp([&, seen](CMainFrame& frame) {
        PdfEngine* engine = &CQuorvaneApp::Instance()->Document()->m_pdfEngine;
        RunOffUi(
            &frame,
            [seen] {
                QString time;
                qint64 mark = 0;
                seen->pollCode = CHttpsCommon::GetServerTime(time, mark);
            },
            [seen] { seen->delivered = true; });
        const QString out = QFileInfo(pdf).path();
        RunOffUi(
            &frame,
            [seen, engine, pdf, out] {
                for (int page = 1; page <= kPages; ++page) {
                    int count = 0;
                    if (engine->RenderPdfPageToJpeg(pdf, out + QStringLiteral("/%1.jpg").arg(page), page,
                                                    &count))
                        ++seen->rendered;
                }
            },
            [seen] { seen->delivered = true; });
        QTimer::singleShot(0, &frame, [&faults, &frame] {
            if (faults.AwaitHeld("/common/getTime"))
                frame.OnCloseApp();
        });
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    faults.Release("/common/getTime", 0);
    EXPECT_EQ(seen->pollCode, -101);   // aborted, not answered
    EXPECT_EQ(seen->rendered, kPages); // the render ended before its engine went
    EXPECT_FALSE(seen->delivered);
    EXPECT_EQ(OffUiPending(), 0);
}

// A long job's upload is on the wire when the program closes: an answer within the bound reaches
// the job, which then takes no next file; one held past the bound is cut, and the job ends in the
// close's wait, so nothing is kept for it.
TEST_F(StartupFixture, ALongJobsUploadAtTheCloseEndsWithItsAnswerOrIsCut)
{
    for (const bool answeredInTime : {true, false}) {
        SCOPED_TRACE(answeredInTime ? "answered within the bound" : "held past the bound");
        SetWorkerShutdownBoundForTest(answeredInTime ? 120000 : 200);
        StandinFixture standin;
        StandinFaults& faults = standin.Server().Faults();
        const std::string upload = "/invoicereim/inputInvoiceReimb";
        faults.Hold(upload);
        const QString picture = SavedPage();
        struct Seen {
            std::atomic<bool> cut{false};
            std::atomic<int> files{0};
            std::atomic<bool> delivered{false};
        };
        auto seen = std::make_shared<Seen>();
        WhenFrameIsUp([&, seen](CMainFrame& frame) {
            RunLongJob(
                &frame,
                [seen, picture] {
                    for (int file = 0; file < 2 && !LongJobsStopping(); ++file) {
                        QString message;
                        CInputRequests::InputInvoiceReimb(2, 5, picture, QStringLiteral("page.jpg"), 418,
                                                          message);
                        seen->cut = CurlTransfer::LastTransferCut();
                        ++seen->files;
                    }
                },
                [seen] { seen->delivered = true; });
            QTimer::singleShot(0, &frame, [&faults, &frame, upload] {
                if (faults.AwaitHeld(upload))
                    frame.OnCloseApp();
            });
        });
        QTimer letGo; // once the close waits
        QObject::connect(&letGo, &QTimer::timeout, [&] {
            if (offui::ShuttingDown() && faults.Release(upload, 0))
                letGo.stop();
        });
        if (answeredInTime)
            letGo.start(0);
        CQuorvaneApp app;
        EXPECT_EQ(app.Run(), 0);
        faults.Release(upload, 0);
        EXPECT_EQ(seen->files, 1);
        EXPECT_EQ(seen->cut, !answeredInTime);
        EXPECT_FALSE(app.WorkerLeftRunning());
        EXPECT_FALSE(LogText().contains(QStringLiteral("calls still running")));
        EXPECT_FALSE(seen->delivered);
        EXPECT_EQ(standin.Server().Recorder().Count(upload), 1u);
        offui::ResetShutdownForTest();
    }
}

// A job that goes on past the close's cut, ignoring it: the frame is hidden, the job is told to
// stop, nothing it starts is sent, and the program ends with its sign-out, keeping what the job
// may use.
TEST_F(StartupFixture, AJobThatOutlivesTheCutSendsNothingNewAndTheProgramEnds)
{
    SetWorkerShutdownBoundForTest(200);
    StandinFixture standin;
    StandinFaults& faults = standin.Server().Faults();
    const std::string upload = "/invoicereim/inputInvoiceReimb";
    faults.Hold(upload);
    const QString picture = SavedPage();
    struct Seen {
        std::atomic<bool> firstCut{false};
        std::atomic<bool> laterCut{false};
        std::atomic<bool> toldToStop{false};
        std::promise<void> goOn;
    };
    auto seen = std::make_shared<Seen>();
    std::shared_future<void> goOn = seen->goOn.get_future().share();
    CMainFrame* frameLeft = nullptr;
    CQuorvaneDoc* docLeft = nullptr;
    WhenFrameIsUp([&, seen, goOn](CMainFrame& frame) {
        frameLeft = &frame;
        docLeft = CQuorvaneApp::Instance()->Document();
        RunLongJob(
            &frame,
            [seen, picture, goOn] {
                QString message;
                CInputRequests::InputInvoiceReimb(2, 5, picture, QStringLiteral("page.jpg"), 418, message);
                seen->firstCut = CurlTransfer::LastTransferCut();
                goOn.wait(); // busy past the cut, whatever it was told
                seen->toldToStop = LongJobsStopping();
                CInputRequests::InputInvoiceReimb(2, 5, picture, QStringLiteral("page.jpg"), 418, message);
                seen->laterCut = CurlTransfer::LastTransferCut();
            },
            {});
        QTimer::singleShot(0, &frame, [&faults, &frame, upload] {
            if (faults.AwaitHeld(upload))
                frame.OnCloseApp();
        });
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(app.WorkerLeftRunning());
    ASSERT_NE(frameLeft, nullptr);
    EXPECT_FALSE(frameLeft->isVisible());
    seen->goOn.set_value();
    WaitForLongJobs();
    faults.Release(upload, 0);
    EXPECT_TRUE(seen->firstCut); // at the bound
    EXPECT_TRUE(seen->toldToStop);
    EXPECT_TRUE(seen->laterCut);
    const StandinRecorder& recorder = standin.Server().Recorder();
    EXPECT_EQ(recorder.Count(upload), 1u); // the second one never went out
    EXPECT_EQ(recorder.Count("/users/logout"), 1u);
    delete frameLeft; // the process would end here; the test goes on
    delete docLeft;
}

// The close comes while a dialog of the frame runs modally, a window of its own floats over the
// frame (as the reimbursement form's stamp badge does) and an upload keeps the close waiting: every
// window hides as the close begins and their timers stop. While the close waits, no window shows,
// a click or a key sent to one does nothing, and a box that opens goes again at once, unanswered.
TEST_F(StartupFixture, TheCloseHidesEveryWindowAndNoneTakesInputWhileItWaits)
{
    SetWorkerShutdownBoundForTest(120000);
    StandinFixture standin;
    StandinFaults& faults = standin.Server().Faults();
    const std::string upload = "/invoicereim/inputInvoiceReimb";
    faults.Hold(upload);
    const QString picture = SavedPage();
    QPointer<QDialog> dialog;
    QPointer<QPushButton> ok;
    QPointer<QTimer> badgeTimer;
    int clicks = 0;
    WhenFrameIsUp([&](CMainFrame& frame) {
        RunLongJob(&frame,
                   [picture] {
                       QString message;
                       CInputRequests::InputInvoiceReimb(2, 5, picture, QStringLiteral("page.jpg"), 418,
                                                         message);
                   },
                   {});
        auto* badge = new QWidget(frame.View(), Qt::Tool | Qt::FramelessWindowHint);
        badge->resize(80, 80);
        badge->show();
        badgeTimer = new QTimer(badge);
        badgeTimer->start(1000);
        dialog = new QDialog(&frame);
        ok = new QPushButton(QStringLiteral("确定"), dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
        QTimer::singleShot(0, &frame, [&faults, &frame, upload] {
            if (faults.AwaitHeld(upload))
                frame.OnCloseApp();
        });
        dialog->exec(); // ended by the close
    });
    QStringList shownMeanwhile;
    bool badgeTimerRan = false;
    int boxAnswer = -1;
    bool boxStayed = false;
    QTimer boxWatch; // a box that stayed would hold the close forever: end the test instead
    boxWatch.setSingleShot(true);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxStayed = true;
            box->done(QMessageBox::Yes);
        }
    });
    QTimer duringTheWait;
    QObject::connect(&duringTheWait, &QTimer::timeout, [&] {
        if (!offui::ShuttingDown())
            return;
        duringTheWait.stop();
        badgeTimerRan = badgeTimer && badgeTimer->isActive();
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shownMeanwhile << window->metaObject()->className();
        if (ok) {
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::keyClick(dialog, Qt::Key_Return);
        }
        boxWatch.start(20000);
        boxAnswer = ShowMessageBox(nullptr, QStringLiteral("继续吗?"), QMessageBox::Yes | QMessageBox::No);
        boxWatch.stop();
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shownMeanwhile << window->metaObject()->className();
        faults.Release(upload, 0);
    });
    duringTheWait.start(0);
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    faults.Release(upload, 0);
    EXPECT_TRUE(shownMeanwhile.isEmpty()) << shownMeanwhile.join(u'|').toStdString();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(boxStayed);
    EXPECT_NE(boxAnswer, QMessageBox::Yes);
    EXPECT_FALSE(badgeTimerRan);
    EXPECT_EQ(standin.Server().Recorder().Count(upload), 1u);
    EXPECT_FALSE(app.WorkerLeftRunning());
}

// A start that finds another instance holding the lock ends at once, with no window and no
// message, and still signs out.
TEST_F(StartupFixture, AStartThatFindsTheLockHeldEndsQuietlyAndSignsOut)
{
    StandinFixture standin;
    qvtest::MessageBoxRecorder boxes;
    QLockFile other(InstanceLockPath()); // another instance, as far as the file says
    ASSERT_TRUE(other.tryLock(0));
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(signIns, 0);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(standin.Server().Recorder().Count("/users/logout"), 1u);
    EXPECT_TRUE(other.isLocked()); // still the other instance's
}

// The lock goes with the closed document, before the sign-out: a start while the sign-out still
// waits for its answer finds it free and the column file already written. A document kept for a
// worker that outlived the close keeps it to the end.
TEST_F(StartupFixture, TheLockIsFreeWhileTheSignOutWaitsOnceTheDocumentIsClosed)
{
    for (const bool workerLeft : {false, true}) {
        SCOPED_TRACE(workerLeft ? "a worker outlived the close" : "every worker ended");
        StandinFixture standin;
        StandinFaults& faults = standin.Server().Faults();
        faults.Hold("/users/logout");
        QDateTime closed;
        CQuorvaneDoc* kept = nullptr;
        WhenFrameIsUp([&](CMainFrame& frame) {
            if (workerLeft) {
                kept = CQuorvaneApp::Instance()->Document();
                kept->NoteWorkerLeftRunning();
            }
            closed = QDateTime::currentDateTime();
            QTimer::singleShot(0, &frame, [&frame] { frame.OnCloseApp(); });
        });
        bool anotherStartTookIt = false;
        QDateTime columnsWritten;
        std::thread signOutWatch([&] {
            if (!faults.AwaitHeld("/users/logout"))
                return;
            QLockFile another(InstanceLockPath()); // a second start, as far as the lock goes
            anotherStartTookIt = another.tryLock(0);
            columnsWritten = QFileInfo(GetAppDataDir() + QStringLiteral("/TitleField.xml")).lastModified();
            faults.Release("/users/logout", 0);
        });
        {
            CQuorvaneApp app;
            EXPECT_EQ(app.Run(), 0);
        }
        signOutWatch.join();
        delete kept; // the process would end here; the test goes on
        EXPECT_EQ(anotherStartTookIt, !workerLeft);
        EXPECT_GE(columnsWritten, closed);
        EXPECT_FALSE(HoldsInstanceLock());
        EXPECT_EQ(standin.Server().Recorder().Count("/users/logout"), 1u);
        offui::ResetShutdownForTest();
    }
}

// A closing view stopped waiting for a worker that still runs: the document it uses (the queue,
// the PDF engine) is saved but stays to the end of the process instead of going under the worker.
TEST_F(StartupFixture, ADocumentAWorkerStillUsesOutlivesTheClose)
{
    StandinFixture standin;
    CQuorvaneDoc* kept = nullptr;
    WhenFrameIsUp([&kept](CMainFrame& frame) {
        CQuorvaneDoc* doc = CQuorvaneApp::Instance()->Document();
        kept = doc;
        doc->NoteWorkerLeftRunning();
        QTimer::singleShot(0, &frame, [&frame] { frame.OnCloseApp(); });
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(app.WorkerLeftRunning());
    EXPECT_EQ(app.Document(), nullptr); // let go of by the program, not freed
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->m_pdfEngine.AcquirePdfEngine(), 1); // what the worker would do next
    kept->m_pdfEngine.ReleasePdfEngine();
    delete kept; // the process would end here; the test goes on
}

// The session ends while a dialog is open over the frame, its notice answered in a real box: the
// notice seen after the dialog's own wait, or during a wait of the dialog that is still on the
// wire. The program closes the dialog with the frame and restarts through the normal shut-down,
// also when the window under the dialog starts a wait of its own as the dialog ends; it is never
// left running without a window.
TEST_F(StartupFixture, AnEndedSessionMetWhileADialogIsOpenClosesItAndRestarts)
{
    for (const bool duringTheDialogsWait : {false, true}) {
        SCOPED_TRACE(duringTheDialogsWait ? "during the dialog's wait" : "after the dialog's wait");
        StandinFixture standin;
        StandinFaults& faults = standin.Server().Faults();
        faults.Hold("/common/getTime");
        int restarts = 0;
        QStringList visibleAtRestart;
        CQuorvaneApp::SetRestartLauncher([&] {
            ++restarts;
            for (const QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    visibleAtRestart << window->metaObject()->className();
            return true;
        });
        const auto box = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
        bool stuck = false;
        QTimer signPoll;
        QTimer watchdog; // a failing program would run on without a window: end the test instead
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            for (QWidget* window : QApplication::topLevelWidgets())
                window->close();
            QCoreApplication::quit();
        });
        WhenFrameIsUp([&](CMainFrame& frame) {
            ResetForcedLogoutForTest(); // the start-up's own calls are not the point here
            QDialog dialog(&frame);
            QTimer::singleShot(0, &dialog, [&] {
                if (!duringTheDialogsWait) {
                    EXPECT_FALSE(ProbeSessionOrRestart(&dialog));
                    return;
                }
                // A second call of the dialog (an answer delivered meanwhile) meets the ended
                // session while its first call is held and the waiting sign shows.
                QObject::connect(&signPoll, &QTimer::timeout, frame.View(), [&] {
                    if (!WaitingSignShows())
                        return;
                    signPoll.stop();
                    EXPECT_FALSE(ProbeSessionOrRestart(&dialog));
                });
                signPoll.start(10);
                WaitOffUi(&dialog, [] {
                    QString time;
                    qint64 mark = 0;
                    CHttpsCommon::GetServerTime(time, mark);
                });
            });
            watchdog.start(20000);
            dialog.exec();
            signPoll.stop();
            // The list under the dialog reads its page again, as after any review.
            WaitOffUi(frame.View(), [] {});
        });
        CQuorvaneApp app;
        EXPECT_EQ(app.Run(), 0);
        faults.Release("/common/getTime", 0);
        EXPECT_FALSE(stuck);
        EXPECT_TRUE(box->shown);
        EXPECT_FALSE(box->stuck);
        EXPECT_EQ(box->text, QStringLiteral("账号已登录过期，请重新登录"));
        EXPECT_EQ(restarts, 1);
        EXPECT_TRUE(visibleAtRestart.isEmpty()) << visibleAtRestart.join(u'|').toStdString();
        EXPECT_EQ(standin.Server().Recorder().Count("/users/logout"), 1u);
        CQuorvaneApp::SetRestartLauncher({});
        ResetForcedLogoutForTest();
        offui::ResetShutdownForTest();
    }
}
