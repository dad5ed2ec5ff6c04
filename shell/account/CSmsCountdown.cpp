/*
 * Runs the get-code button's wait. Start disables the button and shows the first label, and the
 * timer calls Tick. Without a clock each tick counts one down; with a clock each tick recomputes
 * the seconds left. Finish stops the timer, enables the button and shows the idle text, and every
 * label passes through Show, which emits TextShown.
 */
#include "shell/account/CSmsCountdown.h"

#include <QAbstractButton>

namespace {
// Every countdown shares this value, and each Start reads it again, so SetTickMs affects
// countdowns started after the call.
int g_tickMs = 1000;
}

CSmsCountdown::CSmsCountdown(QAbstractButton* button)
    : CSmsCountdown(button, QStringLiteral("重新发送(%1s)"), nullptr)
{
}

CSmsCountdown::CSmsCountdown(QAbstractButton* button, QString waitPattern, std::function<qint64()> clockMs)
    : QObject(button), m_button(button), m_waitPattern(std::move(waitPattern)), m_clockMs(std::move(clockMs)),
      m_timer(this)
{
    m_timer.setInterval(g_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &CSmsCountdown::Tick);
    ReserveWidestText();
}

// The button is as wide as its longest label from the start, so its dialog keeps its width
// when the countdown begins.
void CSmsCountdown::ReserveWidestText()
{
    const QString idle = m_button->text();
    m_button->setText(Waiting(kSeconds));
    const int waiting = m_button->sizeHint().width();
    m_button->setText(idle);
    // Measures the button at 120 seconds, the longest waiting label, and keeps the larger of that
    // width and the idle width.
    m_button->setMinimumWidth(qMax(waiting, m_button->sizeHint().width()));
}

void CSmsCountdown::SetTickMs(int ms)
{
    g_tickMs = ms;
}

int CSmsCountdown::TickMs()
{
    return g_tickMs;
}

QString CSmsCountdown::WaitText(int seconds)
{
    return QStringLiteral("重新发送(%1s)").arg(seconds);
}

QString CSmsCountdown::Waiting(int seconds) const
{
    return m_waitPattern.arg(seconds);
}

QString CSmsCountdown::IdleText()
{
    return QStringLiteral("点击获取");
}

void CSmsCountdown::Start()
{
    m_nCountdown = kSeconds;
    m_button->setEnabled(false);
    Show(Waiting(m_nCountdown));
    // Without a clock the count drops right after 120 is shown, so the first tick shows 119.
    if (m_clockMs)
        m_startMs = m_clockMs();
    else
        --m_nCountdown;
    m_timer.start(g_tickMs);
}

void CSmsCountdown::Tick()
{
    if (!m_clockMs) {
        OnTimer();
        return;
    }
    // Elapsed time decides, not the number of ticks. For example, 119.5 s elapsed gives 120 - 119
    // = 1, and 120.2 s gives 0 and finishes, so 0 is never shown.
    m_nCountdown = kSeconds - static_cast<int>((m_clockMs() - m_startMs) / 1000);
    if (m_nCountdown <= 0)
        Finish();
    else
        Show(Waiting(m_nCountdown));
}

void CSmsCountdown::OnTimer()
{
    Show(Waiting(m_nCountdown));
    --m_nCountdown;
    // In tick mode the tick that shows 0 also finishes, so TextShown sees the 0 label and then the
    // idle text.
    if (m_nCountdown < 0)
        Finish();
}

void CSmsCountdown::Finish()
{
    m_timer.stop();
    m_button->setEnabled(true);
    Show(IdleText());
}

void CSmsCountdown::Show(const QString& text)
{
    m_button->setText(text);
    emit TextShown(text);
}
