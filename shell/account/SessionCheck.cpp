/*
 * Helpers that check the cloud session and, when the service ended it, show the forced-logout
 * notice and send the restart message to the top window. Every function except SendRestartApp
 * reads g_bForcedLogout after any service call.
 */
#include "shell/account/SessionCheck.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ForcedLogout.h"
#include "core/widgets/MessageBox.h"
#include "shell/WindowMessages.h"
#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void SendRestartApp(QWidget* from)
{
    if (!from)
        return;
    // A dialog is a window of its own: the restart is the main window's business.
    QWidget* mainWindow = from;
    // parentWidget also steps from a dialog to the window it belongs to, so the loop stops at the
    // top of the parent chain.
    while (mainWindow->parentWidget())
        mainWindow = mainWindow->parentWidget();
    AppMessageEvent event(WM_RESTART_APP);
    QCoreApplication::sendEvent(mainWindow, &event);
}

bool ShowPendingForcedLogout(QWidget* from)
{
    if (!g_bForcedLogout.load())
        return false;
    ShowMessageBox(from, g_strForcedLogoutMsg, QMessageBox::Ok, QMessageBox::Critical);
    SendRestartApp(from);
    return true;
}

bool ProbeSession(QWidget* parent)
{
    if (!WaitOffUi(parent, [] { CHttpsCommon::CheckLogin(); }))
        return false; // the window went or is closing meanwhile
    if (!g_bForcedLogout.load())
        return true;
    ShowMessageBox(parent, g_strForcedLogoutMsg, QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

bool ProbeSessionOrRestart(QWidget* from)
{
    // ProbeSession's message box can let `from` be deleted meanwhile, and the guard keeps the
    // restart from using a dangling pointer.
    const QPointer<QWidget> guard(from);
    if (ProbeSession(from))
        return true;
    if (guard && g_bForcedLogout.load())
        SendRestartApp(guard);
    return false;
}
