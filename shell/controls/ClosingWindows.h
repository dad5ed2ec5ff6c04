#pragma once

#include <QObject>

class QWidget;

// The program's windows while it closes. Begin hides every window of the program (the frame, its
// dialogs, boxes and progress windows, and windows of their own such as a floating badge) and stops
// the timers they own; until End, no window takes input, a window that opens meanwhile (a box a
// worker's call brings up) goes again at once, its modal loop ended unanswered, and a timer of a
// window that fires is stopped. User-interface thread only.
class ClosingWindows : public QObject {
public:
    // window: one more to hide with its timers, when it is not a window of its own (tests close a
    // bare view). Beginning again hides what opened since.
    static void Begin(QWidget* window = nullptr);
    static void End();
    static bool Active();

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    ClosingWindows() = default;
};
