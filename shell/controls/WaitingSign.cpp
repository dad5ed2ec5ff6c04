/*
 * Shows a waiting dialog over a window, either at once or after a delay, through a single-shot
 * timer. The file-wide count s_shown lets only one sign show at a time. A later sign that finds
 * one showing stays hidden for its whole life. A sign that finds a new modal window open retries
 * every 100 ms until it closes. The destructor gives back the count and closes and deletes the
 * dialog.
 */
#include "shell/controls/WaitingSign.h"

#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/WaitInputFilter.h"

#include <QApplication>
#include <QWidget>

namespace {

int s_shown = 0; // UI thread only
constexpr int kQuestionRecheckMs = 100;

} // namespace

WaitingSign::WaitingSign(QWidget* window, int delayMs)
    : m_window(window), m_modalAtStart(QApplication::activeModalWidget())
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Show(); });
    if (delayMs <= 0)
        Show();
    else
        m_timer.start(delayMs);
}

WaitingSign::~WaitingSign()
{
    m_timer.stop();
    // Only the sign that raised the count lowers it, so a hidden nested sign leaves the shown one
    // counted.
    if (m_counted)
        --s_shown;
    // The guarded pointer is null when the sign never showed or its dialog was deleted elsewhere.
    if (!m_dialog)
        return;
    m_dialog->m_bBusy = 0;
    m_dialog->done(QDialog::Accepted);
    delete m_dialog.data();
}

bool WaitingSign::QuestionIsOpen() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window already active when the sign was built is not a question; only a different
    // one delays the sign.
    return modal && modal != m_modalAtStart;
}

void WaitingSign::Show()
{
    // Not retried: this sign stays hidden while the shown one lasts.
    if (s_shown > 0)
        return;
    if (QuestionIsOpen()) {
        m_timer.start(kQuestionRecheckMs);
        return;
    }
    ++s_shown;
    m_counted = true;
    m_dialog = new CDlgWaitingImg(m_window);
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // Clicks pass through to the window below: a press on its close button is still kept.
    m_dialog->setWindowFlag(Qt::WindowTransparentForInput);
    WaitInputFilter::MarkAsWaitingSign(m_dialog);
    m_dialog->show();
}
