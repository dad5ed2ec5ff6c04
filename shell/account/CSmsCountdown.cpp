#include "shell/account/CSmsCountdown.h"

#include <QAbstractButton>

namespace {
int g_tickMs = 1000;
}

CSmsCountdown::CSmsCountdown(QAbstractButton* button) : QObject(button), m_button(button)
{
    m_timer.setInterval(g_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &CSmsCountdown::OnTimer);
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

QString CSmsCountdown::IdleText()
{
    return QStringLiteral("点击获取");
}

void CSmsCountdown::Start()
{
    m_nCountdown = kSeconds;
    m_button->setEnabled(false);
    Show(WaitText(m_nCountdown));
    --m_nCountdown;
    m_timer.start(g_tickMs);
}

void CSmsCountdown::OnTimer()
{
    Show(WaitText(m_nCountdown));
    --m_nCountdown;
    if (m_nCountdown < 0) {
        m_timer.stop();
        m_button->setEnabled(true);
        Show(IdleText());
    }
}

void CSmsCountdown::Show(const QString& text)
{
    m_button->setText(text);
    emit TextShown(text);
}
