#include "StandinFixture.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/requests/CInputRequests.h"
#include "core/Folders.h"
#include "platform/instance/InstanceLock.h"
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneApp.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/WindowMessages.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/LongJobs.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/UpdateClient.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"
#include "support/WindowSystemClose.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTimer>
#include <functional>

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
        offui::ResetShutdownForTest(); // the next test's program starts afresh
    }

    // Runs action on the main frame once the start-up has made it: dialogs of the start-up (the
    // old database's migration) run the event loop before the frame exists.
    void WhenFrameIsUp(std::function<void(CMainFrame&)> action)
    {
        framePoll.setInterval(0);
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

// Closing while the service holds its answer: the close is kept, the transfer in flight aborted,
// and the normal shut-down with its sign-out runs once the wait has ended.
TEST_F(StartupFixture, ClosingDuringAHeldAnswerShutsDownOnceTheTransferIsAborted)
{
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
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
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

// A long job's upload is held when the program closes: its transfer stays aborted until both
// pools were waited for, so the job ends within the shut-down's wait and nothing is kept for it.
TEST_F(StartupFixture, ClosingDuringAHeldLongJobUploadEndsTheJobWithinTheWait)
{
    StandinFixture standin;
    StandinFaults& faults = standin.Server().Faults();
    const std::string upload = "/invoicereim/inputInvoiceReimb";
    faults.Hold(upload);
    const QString picture = qvtest::MakeTempFolder(QStringLiteral("upload")) + QStringLiteral("/page.jpg");
    QImage page(60, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(picture));
    struct Seen {
        std::atomic<bool> ended{false};
        std::atomic<bool> delivered{false};
    };
    auto seen = std::make_shared<Seen>();
    WhenFrameIsUp([&, seen](CMainFrame& frame) {
        RunLongJob(
            &frame,
            [seen, picture] {
                QString message;
                CInputRequests::InputInvoiceReimb(2, 5, picture, QStringLiteral("page.jpg"), 418, message);
                seen->ended = true;
            },
            [seen] { seen->delivered = true; });
        QTimer::singleShot(0, &frame, [&faults, &frame, upload] {
            if (faults.AwaitHeld(upload))
                frame.OnCloseApp();
        });
    });
    CQuorvaneApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(seen->ended); // while its answer is still held
    faults.Release(upload, 0);
    WaitForLongJobs();
    EXPECT_FALSE(app.WorkerLeftRunning());
    EXPECT_FALSE(LogText().contains(QStringLiteral("calls still running")));
    EXPECT_FALSE(seen->delivered);
    EXPECT_EQ(standin.Server().Recorder().Count(upload), 1u);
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
