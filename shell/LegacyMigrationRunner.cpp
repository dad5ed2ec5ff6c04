#include "shell/LegacyMigrationRunner.h"

#include "core/widgets/MessageBox.h"
#include "platform/legacydb/CLegacyDatabase.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "store/MigrationThreadProc.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

class WaitingDialogHost : public IMigrationHost {
public:
    explicit WaitingDialogHost(CDlgWaitingImg& dialog) : m_dialog(dialog) {}

    // Message boxes belong to the user-interface thread: the worker waits for the answer.
    void ShowMigrationFailure(const QString& text) override
    {
        QMetaObject::invokeMethod(
            qApp, [text] { ShowMessageBox(nullptr, text, QMessageBox::Ok, QMessageBox::Warning); },
            Qt::BlockingQueuedConnection);
    }

    void ClearBusyFlags() override { m_dialog.m_bBusy = 0; }

private:
    CDlgWaitingImg& m_dialog;
};

} // namespace

void RunLegacyMigrationIfPresent()
{
    if (!QFile::exists(LegacyDatabasePath()))
        return;
    CDlgWaitingImg dialog;
    dialog.m_bBusy = 1;
    dialog.m_bGoOn = 1;
    WaitingDialogHost host(dialog);
    CLegacyDatabase legacy;
    QThread* worker = QThread::create([&host, &legacy] { MigrationThreadProc(host, legacy); });
    worker->start();
    dialog.DoModal();
    // The dialog may have been left with Esc while the worker still runs; keep serving its
    // requests to the user-interface thread until it ends.
    while (!worker->wait(20))
        QCoreApplication::processEvents();
    delete worker;
}
