#pragma once

#include <QObject>
#include <QTimer>

class QAbstractButton;

// The get-code button's wait after a code was sent: the button is disabled and counts down
// "重新发送(%ds)" from 120 once a second, then shows "点击获取" again.
class CSmsCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;
    static constexpr int kTimerId = 2019;

    explicit CSmsCountdown(QAbstractButton* button);

    // Disables the button and starts counting from 120.
    void Start();
    bool IsRunning() const { return m_timer.isActive(); }
    int SecondsLeft() const { return m_nCountdown; }

    // The length of one second of the countdown (tests run it fast).
    static void SetTickMs(int ms);
    static int TickMs();

    static QString WaitText(int seconds);
    static QString IdleText();

signals:
    // Every label the button showed, in order ("点击获取" included).
    void TextShown(const QString& text);

private:
    void OnTimer();
    void Show(const QString& text);

    QAbstractButton* m_button;
    QTimer m_timer;
    int m_nCountdown = kSeconds;
};
