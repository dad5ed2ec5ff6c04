#include "shell/controls/CDlgProgress.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

CDlgProgress::CDlgProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint), m_pText(new QLabel(this)),
      m_pText2(new QLabel(this)), m_pBar(new QProgressBar(this)),
      m_pCancel(new QPushButton(QStringLiteral("取  消"), this))
{
    m_pText->setObjectName(QString::number(kIdText));
    m_pText2->setObjectName(QString::number(kIdText2));
    m_pBar->setObjectName(QString::number(kIdBar));
    m_pCancel->setObjectName(QString::number(kIdCancel));
    for (QLabel* label : {m_pText, m_pText2})
        label->setTextFormat(Qt::PlainText);
    m_pBar->setTextVisible(false);
    m_pCancel->setAutoDefault(false);
    m_pCancel->hide();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pText, 0, 0, 1, 2);
    layout->addWidget(m_pBar, 1, 0, 1, 2);
    layout->addWidget(m_pText2, 2, 0);
    layout->addWidget(m_pCancel, 2, 1);
    layout->setColumnStretch(0, 1);
    setMinimumWidth(360);
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgProgress::OnBnClickedCancel);
}

void CDlgProgress::RunOnUiThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CDlgProgress::ApplyRange()
{
    RunOnUiThread([this] { m_pBar->setRange(m_nLower, std::max<int>(m_nLower, m_nUpper)); });
}

void CDlgProgress::UpdateCancelButton()
{
    RunOnUiThread([this] { m_pCancel->setVisible(m_bCanCancel); });
}

void CDlgProgress::ClearTexts()
{
    m_strText = QString();
    m_strText2 = QString();
}

void CDlgProgress::ResetMembers()
{
    m_nPos = 0;
    m_nLower = 0;
    m_nUpper = 100;
    m_bCanCancel = false;
}

void CDlgProgress::CloseDialog()
{
    m_bRunning = false;
    ClearTexts();
    ResetMembers();
    // Remembered until a dialog is shown to take it, so a close that comes first is not lost.
    m_bClosePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_bShown && m_bClosePending.exchange(false))
                reject();
        },
        Qt::QueuedConnection);
}

void CDlgProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event); // centres the dialog on its parent's window
    if (!event->spontaneous()) {
        m_placement = pos();
        KeepPlacement();
    }
    m_bShown = true;
    m_pBar->setRange(m_nLower, std::max<int>(m_nLower, m_nUpper));
    m_pBar->setValue(m_nLower);
    m_bRunning = true;
    m_pCancel->setVisible(m_bCanCancel);
    m_tick.start(kTickMs, this);
    if (m_bClosePending.exchange(false))
        QTimer::singleShot(0, this, &QDialog::reject);
}

// Each close gives the dialog a new native window, which the windowing system places by itself
// (X11: the screen's top-left corner). Centring it again then skips the move as it stands there
// already, so the native window is told the place.
void CDlgProgress::KeepPlacement()
{
    if (QWindow* window = windowHandle())
        window->setFramePosition(m_placement);
}

// A resize sends the window's place along with its new size, as the windowing system last read it.
// Just after the show, while the window manager frames the new window, X11 may read the frame's
// corner before it is placed, and a resize then (a worker's first settings showing the cancel
// button) would move the dialog there; so the centred place is sent again.
void CDlgProgress::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible() && !event->spontaneous())
        KeepPlacement();
}

void CDlgProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tick.timerId()) {
        m_pBar->setValue(std::clamp<int>(m_nPos, m_pBar->minimum(), m_pBar->maximum()));
        m_pText->setText(m_strText);
        m_pText2->setText(m_strText2);
        if (m_nPos >= m_nUpper) {
            m_tick.stop();
            m_finish.start(kFinishMs, this);
        }
    } else if (event->timerId() == m_finish.timerId()) {
        m_finish.stop();
        m_pBar->setValue(m_pBar->maximum());
        m_pText->clear();
        m_pText2->clear();
        ClearTexts();
        ResetMembers();
        accept();
    } else {
        QDialog::timerEvent(event);
    }
}

void CDlgProgress::OnBnClickedCancel()
{
    m_bRunning = false;
    ClearTexts();
    ResetMembers();
    reject();
}

void CDlgProgress::done(int result)
{
    m_tick.stop();
    m_finish.stop();
    m_bShown = false;
    QDialog::done(result);
}
