#include "shell/controls/WaitInputFilter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>

namespace {

const char* const kCloseControl = "qvClosesWindow";
const char* const kWaitingSign = "qvWaitingSign";

// The windows a keyboard shortcut acts in: a QShortcut's own, or those of the widgets an action was
// added to (its parent's when it was added to none).
std::vector<QWidget*> ShortcutWindows(QObject* owner)
{
    std::vector<QWidget*> windows;
    if (auto* shortcut = qobject_cast<QShortcut*>(owner)) {
        if (auto* parent = qobject_cast<QWidget*>(shortcut->parent()))
            windows.push_back(parent->window());
    } else if (auto* action = qobject_cast<QAction*>(owner)) {
        for (QObject* object : action->associatedObjects())
            if (object->isWidgetType())
                windows.push_back(static_cast<QWidget*>(object)->window());
        if (auto* parent = qobject_cast<QWidget*>(action->parent()); windows.empty() && parent)
            windows.push_back(parent->window());
    }
    return windows;
}

} // namespace

bool WaitInputFilter::IsDiscardedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        // Releases and moves pass: without their press they start nothing, and a press made
        // before the wait began still ends cleanly.
        return false;
    }
}

WaitInputFilter::WaitInputFilter(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}

void WaitInputFilter::MarkAsCloseControl(QWidget* control)
{
    control->setProperty(kCloseControl, true);
}

void WaitInputFilter::MarkAsWaitingSign(QWidget* window)
{
    window->setProperty(kWaitingSign, true);
}

void WaitInputFilter::BeginWait()
{
    Windows there;
    for (QWidget* window : QApplication::topLevelWidgets())
        there.emplace_back(window);
    m_waiting.push_back(std::move(there));
}

// A dialog made before the wait and opened by the program during it (a reused progress) is a new
// question. A window the window system shows again (restored from an icon) still waits.
void WaitInputFilter::Opened(QWidget* window)
{
    for (Windows& windows : m_waiting)
        std::erase_if(windows, [window](const QPointer<QWidget>& w) { return w == window; });
}

void WaitInputFilter::EndWait()
{
    m_waiting.pop_back();
}

// Guarded pointers: a box that opens at the address of a window gone meanwhile is not taken for it.
bool WaitInputFilter::IsWaiting(const QWidget* window) const
{
    if (window->property(kWaitingSign).toBool())
        return true;
    for (const Windows& windows : m_waiting)
        for (const QPointer<QWidget>& waiting : windows)
            if (waiting == window)
                return true;
    return false;
}

bool WaitInputFilter::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() == QEvent::Show && !event->spontaneous() && target->isWidgetType() &&
        static_cast<QWidget*>(target)->isWindow()) {
        Opened(static_cast<QWidget*>(target));
        return false;
    }
    if (event->type() == QEvent::Close) {
        auto* window = qobject_cast<QWidget*>(target);
        if (!window || !window->isWindow() || !event->spontaneous() || !IsWaiting(window))
            return false; // the program's own closes, and a question's, go on as they are
        event->ignore();
        Keep(window, false);
        return true;
    }
    if (!IsDiscardedInput(event->type()))
        return false;
    if (!target->isWidgetType())
        return event->type() == QEvent::Shortcut && IsShortcutOfWaitingWindow(target);
    // Input reaches a window first, then the widget it is meant for: decide at the widget.
    if (!IsWaiting(static_cast<QWidget*>(target)->window()))
        return false;
    if (event->type() == QEvent::MouseButtonPress && target->property(kCloseControl).toBool() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Keep(static_cast<QWidget*>(target), true);
    return true;
}

// A shortcut or action object gets its key as an event of its own, not through a widget: it is
// decided by the window it acts in. Among several, the active one is the window the key was given
// to; a shortcut that matched though none of its windows is active (one of the whole program) acts
// only when none of them waits.
bool WaitInputFilter::IsShortcutOfWaitingWindow(QObject* owner) const
{
    const std::vector<QWidget*> windows = ShortcutWindows(owner);
    QWidget* active = QApplication::activeWindow();
    if (std::find(windows.begin(), windows.end(), active) != windows.end())
        return IsWaiting(active);
    return std::any_of(windows.begin(), windows.end(), [this](const QWidget* w) { return IsWaiting(w); });
}

void WaitInputFilter::Keep(QWidget* target, bool click)
{
    for (const KeptClose& kept : m_kept)
        if (kept.target == target)
            return;
    m_kept.push_back({target, click});
    m_onClose();
}

void WaitInputFilter::PostKeptCloses()
{
    if (m_kept.empty())
        return;
    std::vector<KeptClose> kept = std::exchange(m_kept, {});
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this, kept = std::move(kept)] {
            m_posted = false;
            for (const KeptClose& request : kept) {
                if (!request.target)
                    continue;
                if (auto* button = qobject_cast<QAbstractButton*>(request.target.data());
                    button && request.click)
                    button->click();
                else
                    request.target->close();
            }
        },
        Qt::QueuedConnection);
}
