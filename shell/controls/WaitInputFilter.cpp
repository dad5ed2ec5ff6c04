#include "shell/controls/WaitInputFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

namespace {

const char* const kCloseControl = "qvClosesWindow";

bool IsDiscardedInput(QEvent::Type type)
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

} // namespace

WaitInputFilter::WaitInputFilter(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}

void WaitInputFilter::MarkAsCloseControl(QWidget* control)
{
    control->setProperty(kCloseControl, true);
}

bool WaitInputFilter::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        auto* window = qobject_cast<QWidget*>(target);
        if (!window || !window->isWindow() || !event->spontaneous())
            return false; // the program's own closes go on as they are
        event->ignore();
        Keep(window, false);
        return true;
    }
    // Input reaches a window first, then the widget it is meant for: decide at the widget.
    if (!IsDiscardedInput(event->type()) || !target->isWidgetType())
        return false;
    if (event->type() == QEvent::MouseButtonPress && target->property(kCloseControl).toBool() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Keep(static_cast<QWidget*>(target), true);
    return true;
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
