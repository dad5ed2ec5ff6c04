#include "shell/account/SessionCheck.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ForcedLogout.h"
#include "core/widgets/MessageBox.h"
#include "shell/WindowMessages.h"

#include <QCoreApplication>
#include <QWidget>

void SendRestartApp(QWidget* from)
{
    if (!from)
        return;
    AppMessageEvent event(WM_RESTART_APP);
    QCoreApplication::sendEvent(from->window(), &event);
}

bool ProbeSession(QWidget* parent)
{
    CHttpsCommon::CheckLogin();
    if (!g_bForcedLogout.load())
        return true;
    ShowMessageBox(parent, g_strForcedLogoutMsg, QMessageBox::Ok, QMessageBox::Critical);
    return false;
}
