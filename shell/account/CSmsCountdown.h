#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QAbstractButton;

// The get-code button's wait after a code was sent: the button is disabled and counts down
// "重新发送(%ds)" (or the owner's text) from 120 once a second, then shows "点击获取" again.
class CSmsCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;
    static constexpr int kTimerId = 2019;

    explicit CSmsCountdown(QAbstractButton* button);
    // waitPattern: the waiting button's text, "%1" standing for the seconds left. clockMs: a steady
    // clock in ms; every tick then reads the seconds left from it, so late ticks never stretch
    // the wait.
    CSmsCountdown(QAbstractButton* button, QString waitPattern, std::function<qint64()> clockMs);

    // Disables the button and starts counting from 120.
    void Start();
    bool IsRunning() const { return m_timer.isActive(); }
    int SecondsLeft() const { return m_nCountdown; }

    // The length of one second of the countdown (tests run it fast).
    static void SetTickMs(int ms);
    static int TickMs();

    static QString WaitText(int seconds);
    static QString IdleText();

    // One tick of the countdown; the timer calls it once a second.
    void Tick();

signals:
    // Every label the button showed, in order ("点击获取" included).
    void TextShown(const QString& text);

private:
    void ReserveWidestText();
    void OnTimer();
    void Finish();
    void Show(const QString& text);
    QString Waiting(int seconds) const;

    QAbstractButton* m_button;
    QString m_waitPattern;
    std::function<qint64()> m_clockMs;
    qint64 m_startMs = 0;
    QTimer m_timer; // a child, so that the program's close finds and stops it
    int m_nCountdown = kSeconds;
};
