#pragma once

class QWidget;

// Sends the restart message (WM_RESTART_APP) to the outermost parent of `from`, the program's main
// window also from inside a dialog: the main window closes and the program starts again at sign-in.
void SendRestartApp(QWidget* from);

// After a request: when a forced-logout notice is pending, shows it (error box) and sends the
// restart message to the program's main window. True when it did.
bool ShowPendingForcedLogout(QWidget* from);

// Probes the session with the cloud service, off the UI thread; when the answer ended the
// session, shows the forced-logout notice (error box) and returns false. Also false, with nothing
// shown, when parent went or a close was requested during the probe: the caller returns at once.
bool ProbeSession(QWidget* parent);

// As ProbeSession; when the session ended, also sends the restart message to from's main window.
bool ProbeSessionOrRestart(QWidget* from);
