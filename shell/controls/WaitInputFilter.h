#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

// Installed on the application while a wait runs. User input given meanwhile is discarded (never
// replayed against the state after the wait); a request to close a window, by the window system
// or by a press on a control marked as its close control, is kept: onClose runs at once (the
// waits are abandoned) and the close is carried out once the last wait ended and its caller
// returned.
class WaitInputFilter : public QObject {
public:
    explicit WaitInputFilter(std::function<void()> onClose);

    // Marks control so that a press on it during a wait counts as a close request.
    static void MarkAsCloseControl(QWidget* control);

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
    void Keep(QWidget* target, bool click);

    std::function<void()> m_onClose;
    std::vector<KeptClose> m_kept;
    bool m_posted = false;
};
