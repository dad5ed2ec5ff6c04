/*
 * Holds a capture worker's handles to the view, taken from the view once at construction, and
 * routes the worker's timer arming, error boxes and log lines back to the view.
 */
#include "capture/CaptureViewLink.h"

#include "capture/CViewGetImageScanPro.h"
#include "core/Folders.h"
#include "core/widgets/MessageBox.h"

CaptureViewLink::CaptureViewLink(CViewGetImageScanPro* view)
    : m_state(view->WorkerState()), m_doc(view->Document()), m_view(view), m_logPath(view->m_strLogPath)
{
}

void CaptureViewLink::ArmCheckTimer(int periodMs) const
{
    int expected = 0;
    // The 0→1 exchange lets only one racing caller post the timer start; the flag stays 1 here.
    if (m_state->timerArmed.compare_exchange_strong(expected, 1))
        Post([periodMs](CViewGetImageScanPro& view) { view.OnStartCheckTimer(periodMs); });
}

void CaptureViewLink::Message(const QString& text) const
{
    Call([&text](CViewGetImageScanPro& view) {
        ShowMessageBox(&view, text, QMessageBox::Ok, QMessageBox::Critical);
    });
}

void CaptureViewLink::Log(const QString& text) const
{
    WriteLog(m_logPath, text);
}
