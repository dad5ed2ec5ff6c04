#include "shell/controls/WaitingSign.h"

#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/WaitInputFilter.h"

#include <QWidget>

namespace {

int s_shown = 0; // UI thread only

} // namespace

WaitingSign::WaitingSign(QWidget* window, int delayMs) : m_window(window)
{
    if (delayMs <= 0) {
        Show();
        return;
    }
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Show(); });
    m_timer.start(delayMs);
}

WaitingSign::~WaitingSign()
{
    m_timer.stop();
    if (m_counted)
        --s_shown;
    if (!m_dialog)
        return;
    m_dialog->m_bBusy = 0;
    m_dialog->done(QDialog::Accepted);
    delete m_dialog.data();
}

void WaitingSign::Show()
{
    if (s_shown > 0)
        return;
    ++s_shown;
    m_counted = true;
    m_dialog = new CDlgWaitingImg(m_window);
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // Clicks pass through to the window below: a press on its close button is still kept.
    m_dialog->setWindowFlag(Qt::WindowTransparentForInput);
    WaitInputFilter::MarkAsWaitingSign(m_dialog);
    m_dialog->show();
}
