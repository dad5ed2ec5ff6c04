#pragma once

#include <QPointer>
#include <QTimer>

class CDlgWaitingImg;
class QWidget;

// The waiting animation over a window (centred on the screen without one) while a wait lasts.
// It takes no input and no activation, so the window keeps its focus; while one sign shows,
// further ones stay hidden, so nested waits show one animation. While a box or dialog that opened
// during the wait asks its question, the sign waits for it to close: drawn later, it would stand on
// the question.
class WaitingSign {
public:
    static constexpr int kAfterHalfASecond = 500;

    WaitingSign(QWidget* window, int delayMs);
    ~WaitingSign();
    WaitingSign(const WaitingSign&) = delete;
    WaitingSign& operator=(const WaitingSign&) = delete;

private:
    void Show();
    bool QuestionIsOpen() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_modalAtStart; // the modal window the wait began in, if any
    QPointer<CDlgWaitingImg> m_dialog;
    QTimer m_timer;
    bool m_counted = false; // this sign is the one shown
};
