#include "shell/CQuorvaneApp.h"

#include "cloud/CurlTransfer.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/SessionRequests.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/image/CGdiplusSession.h"
#include "core/widgets/MessageBox.h"
#include "platform/crash/CrashHandler.h"
#include "platform/instance/InstanceLock.h"
#include "shell/CAboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/SectionFactory.h"
#include "shell/controls/ClosingWindows.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WaitingSign.h"
#include "shell/controls/WorkerShutdown.h"
#include "shell/update/CCUpdateDlg.h"
#include "shell/update/UpdateClient.h"
#include "shell/update/UpdateState.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <thread>

namespace {

CQuorvaneApp* g_theApp = nullptr;
std::function<bool()> g_signInRunner;
std::function<bool()> g_restartLauncher;

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), text);
}

void ComputeScreenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
    if (scale > 1.0)
        g_dDpiScale = scale;
}

bool StartProgramAgain()
{
    if (g_restartLauncher)
        return g_restartLauncher();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

} // namespace

CQuorvaneApp::CQuorvaneApp()
{
    g_theApp = this;
}

CQuorvaneApp::~CQuorvaneApp()
{
    CloseMainFrame();
    if (g_theApp == this)
        g_theApp = nullptr;
}

CQuorvaneApp* CQuorvaneApp::Instance()
{
    return g_theApp;
}

void CQuorvaneApp::SetSignInRunner(std::function<bool()> runner)
{
    g_signInRunner = std::move(runner);
}

void CQuorvaneApp::SetRestartLauncher(std::function<bool()> launcher)
{
    g_restartLauncher = std::move(launcher);
}

bool CQuorvaneApp::InitInstance()
{
    if (!AcquireInstanceLock())
        return false; // another instance runs: end quietly
    ComputeScreenScale();
    if (!CheckForUpdate())
        return false;

    switch (ProvisionWorkingDatabase()) {
    case DatabaseProvision::Ready:
        break;
    case DatabaseProvision::TemplateMissing:
    case DatabaseProvision::CopyFailed:
        ShowMessageBox(nullptr, QStringLiteral("缺失数据库，请联系客服"));
        return false;
    case DatabaseProvision::NotWritable:
        ShowMessageBox(nullptr, QStringLiteral("检测到数据库不存在,请联系客服!"));
        return false;
    }

    if (!g_signInRunner) {
        Log(QStringLiteral("InitInstance: no sign-in dialog in this build"));
        return false;
    }
    if (!g_signInRunner())
        return false;

    InstallCrashHandler(GetAppDataDir());
    CGdiplusSession::GetInstance()->SetImageFolder(GetExeDirectory(QStringLiteral("Quorvane.exe")) +
                                                   QStringLiteral("Images/MainFrame/"));

    // From the sign-in to the main window the start-up waits for the service: say so.
    const WaitingSign waiting(nullptr, 0);
    m_doc = std::make_unique<CQuorvaneDoc>();
    if (!m_doc->Bootstrap())
        return false;
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    if (!SectionFactory::Instance().HasToolbar())
        m_frame->SwitchView(8); // the toolbar does this when there is one
    // Without a window manager nobody maximises the frame: it starts at the available size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();
    return true;
}

bool CQuorvaneApp::CheckForUpdate()
{
    const std::optional<QString> answer = WaitOffUi(
        QCoreApplication::instance(), [version = GetAppVersion()] { return QueryUpdateVersion(version); });
    if (!answer)
        return false; // the program quits
    switch (ApplyUpdateAnswer(*answer)) {
    case UpdateCheck::Failed:
        ShowMessageBox(nullptr, QStringLiteral("检测版本更新失败"));
        return true;
    case UpdateCheck::UpToDate:
    case UpdateCheck::Newer:
        return true;
    case UpdateCheck::Forced:
        break;
    }
    ShowMessageBox(nullptr, QStringLiteral("检测到新版本,需进行更新!"));
    CCUpdateDlg dlg(true);
    dlg.exec();
    return false; // the program ends whether or not the installer was started
}

CQuorvaneApp::DatabaseProvision CQuorvaneApp::ProvisionWorkingDatabase()
{
    const QString templatePath =
        GetExeDirectory(QStringLiteral("Quorvane.exe")) + QStringLiteral("LumdrakePro.db");
    const QString workingPath = GetAppDataDir() + QStringLiteral("/LumdrakePro.db");
    if (!QFileInfo::exists(workingPath)) {
        if (!QFileInfo::exists(templatePath))
            return DatabaseProvision::TemplateMissing;
        // Copied under a temporary name so that a failed copy never leaves a half database behind.
        if (!FileReplacement::Copy(templatePath, workingPath))
            return DatabaseProvision::CopyFailed;
    }
    QFile working(workingPath);
    if (!working.setPermissions(working.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner))
        return DatabaseProvision::NotWritable;
    return DatabaseProvision::Ready;
}

int CQuorvaneApp::ExitInstance()
{
    // The windows are gone; the sign-out still keeps to the transfer limits, on a thread of its own.
    std::thread signOut([uid = g_CurUser.uid] {
        const CurlTransfer::SignOut signingOut;
        CSessionRequests::LogoutUser(uid);
    });
    signOut.join();
    Log(QStringLiteral(" ExitInstance")); // after the logout's own trace: the last line of a run
    delete g_pGdiplusSession;
    g_pGdiplusSession = nullptr;
    return 0;
}

void CQuorvaneApp::CloseMainFrame()
{
    if (m_bWorkerLeftRunning && m_frame) {
        // A call outlived the shut-down's wait: the views it may still use stay, hidden, to the end.
        m_frame->hide();
        (void)m_frame.release();
    }
    m_frame.reset(); // the section windows go with it
    if (m_doc && (m_bWorkerLeftRunning || m_doc->WorkerLeftRunning())) {
        // Freeing it would pull the queue and the PDF engine from under that worker.
        m_bWorkerLeftRunning = true;
        m_doc->SaveOnClose();
        Log(QStringLiteral("Shut-down: a worker still runs; the document stays to the end"));
        (void)m_doc.release();
        return;
    }
    m_doc.reset(); // saves the column files and the data version
}

void CQuorvaneApp::StopCallsInFlight()
{
    if (ShutDownWorkers(m_frame.get()))
        return;
    Log(QStringLiteral("Shut-down: calls still running after the wait"));
    m_bWorkerLeftRunning = true;
}

void CQuorvaneApp::RunMessageLoop()
{
    // The frame's close ends the run. The last window's close would not: a dialog that stays open
    // over the frame, or a wait that keeps the windows there from closing, holds that quit back and
    // leaves the program running without a window. Ending the loop ends the loops nested in it too;
    // a wait then ends as the program quits.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Every window goes with the frame, also while the loops nested in this one unwind.
    const QMetaObject::Connection ends = QObject::connect(m_frame.get(), &CMainFrame::Closed, [] {
        ClosingWindows::Begin();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    QObject::disconnect(ends);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
}

int CQuorvaneApp::Run()
{
    if (InitInstance())
        RunMessageLoop();
    const bool restart = m_frame && m_frame->RestartRequested();
    // What the calls in flight use (the views, the document and its PDF engine, the network
    // library) goes only once they ended.
    StopCallsInFlight();
    CloseMainFrame();
    // The document is closed (its files written, its store shut): a new start may begin while the
    // sign-out waits. A document kept for a worker that still runs keeps the lock to the end.
    if (!m_bWorkerLeftRunning)
        ReleaseInstanceLock();
    ExitInstance();
    ReleaseInstanceLock();
    if (restart)
        StartProgramAgain();
    return 0;
}

void CQuorvaneApp::OnAppAbout()
{
    CAboutDlg dlg(m_frame.get());
    dlg.exec();
}
