#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

// Installed on the application while a wait runs. User input given meanwhile to the windows that
// were there when a running wait began is discarded (never replayed against the state after the
// wait); a request to close such a window, by the window system or by a press on a control marked
// as its close control, is kept: onClose runs at once (the waits are abandoned) and the close is
// carried out once the last wait ended and its caller returned.
// Keys that reach a shortcut or an action of such a window are input to it as well.
// A box or dialog that opens during a wait is a question of its own and takes input as usual: its
// loop runs above the wait's, so the wait could never end if it could not be answered.
class WaitInputFilter : public QObject {
public:
    explicit WaitInputFilter(std::function<void()> onClose);

    // Marks control so that a press on it during a wait counts as a close request.
    static void MarkAsCloseControl(QWidget* control);
    // Marks the waiting sign's window: it takes no input, though it opens after its wait began.
    static void MarkAsWaitingSign(QWidget* window);
    // The user input a wait discards: presses, keys, shortcuts, wheels, drops and the like.
    static bool IsDiscardedInput(QEvent::Type type);

    // A wait begins: the windows there now wait with it, until the program opens one of them.
    // Every BeginWait has its EndWait.
    void BeginWait();
    void EndWait();

    // A close was requested and has not run yet.
    bool ClosePending() const { return !m_kept.empty() || m_posted; }
    // Posts the kept close requests, to run after the returning caller; clears them.
    void PostKeptCloses();

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    struct KeptClose {
        QPointer<QWidget> target;
        bool click = false; // click the close control rather than close the window
    };
    using Windows = std::vector<QPointer<QWidget>>;

    bool IsWaiting(const QWidget* window) const;
    bool IsShortcutOfWaitingWindow(QObject* owner) const;
    void Opened(QWidget* window);
    void Keep(QWidget* target, bool click);

    std::function<void()> m_onClose;
    std::vector<Windows> m_waiting; // per running wait, the windows there when it began
    std::vector<KeptClose> m_kept;
    bool m_posted = false;
};
