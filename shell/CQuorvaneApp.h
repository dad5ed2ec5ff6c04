#pragma once

#include <QString>
#include <functional>
#include <memory>

class CMainFrame;
class CQuorvaneDoc;

// The application: start-up in a fixed order (single instance, screen scale, update check, the
// working database, sign-in, crash handler, document and main frame) and the shut-down after the
// message loop. A restart asked for by the main frame starts the program again only after this
// instance has shut down and released its lock.
class CQuorvaneApp {
public:
    CQuorvaneApp();
    ~CQuorvaneApp();
    CQuorvaneApp(const CQuorvaneApp&) = delete;
    CQuorvaneApp& operator=(const CQuorvaneApp&) = delete;

    // The running application, or none.
    static CQuorvaneApp* Instance();

    // Start-up; false ends the program (ExitInstance still runs).
    bool InitInstance();
    // Shut-down: the log line, the logout and the imaging session. Returns 0.
    int ExitInstance();
    // The whole life: start-up, message loop, shut-down, lock release and any restart.
    int Run();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CQuorvaneDoc* Document() const { return m_doc.get(); }
    // True after a run whose views left a worker running, or whose calls in flight outlived the
    // shut-down's wait: what they use (the views, the document, the network library, the
    // program's statics) must stay until the process ends.
    bool WorkerLeftRunning() const { return m_bWorkerLeftRunning; }

    // Shows the About box.
    void OnAppAbout();

    enum class DatabaseProvision { Ready, TemplateMissing, CopyFailed, NotWritable };
    // Copies the template beside the program to the per-user folder when the working database is
    // missing, and makes the working copy writable.
    static DatabaseProvision ProvisionWorkingDatabase();

    // The modal sign-in; true once a user signed in. Until a sign-in dialog is registered, the
    // start-up ends here.
    static void SetSignInRunner(std::function<bool()> runner);
    // Starts the program again (tests replace it); an empty function restores the default.
    static void SetRestartLauncher(std::function<bool()> launcher);

private:
    bool CheckForUpdate();
    // The message loop, from the shown frame to its close.
    void RunMessageLoop();
    // The close of the workers and calls beside the user-interface thread; one still running
    // after it marks the worker left running.
    void StopCallsInFlight();
    void CloseMainFrame();

    std::unique_ptr<CQuorvaneDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_bWorkerLeftRunning = false;
};
