#pragma once

class QWidget;

// Sends the restart message (WM_RESTART_APP) to the top-level window of `from`: the main window
// closes and the program starts again at sign-in.
void SendRestartApp(QWidget* from);

// Probes the session with the cloud service; when the answer ended the session, shows the
// forced-logout notice (error box) and returns false.
bool ProbeSession(QWidget* parent);
