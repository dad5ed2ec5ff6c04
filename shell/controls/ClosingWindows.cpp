#include "shell/controls/ClosingWindows.h"

#include "shell/controls/WaitInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QPointer<ClosingWindows> s_filter; // UI thread only

// Input a wait lets pass, since a press before it began ends cleanly; at the close nothing ends.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
    case QEvent::DragMove:
        return true;
    default:
        return WaitInputFilter::IsDiscardedInput(type);
    }
}

bool OwnedByWidget(const QObject* object)
{
    for (const QObject* o = object->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return true;
    return false;
}

void HideWithItsTimers(QWidget* window)
{
    window->hide();
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
}

} // namespace

void ClosingWindows::Begin(QWidget* window)
{
    if (!s_filter) {
        s_filter = new ClosingWindows;
        QCoreApplication::instance()->installEventFilter(s_filter);
    }
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    if (window)
        windows.append(window);
    // Guarded: a window's hide handler may take another window with it.
    for (const QPointer<QWidget>& w : windows)
        if (w)
            HideWithItsTimers(w);
}

void ClosingWindows::End()
{
    delete s_filter.data();
}

bool ClosingWindows::Active()
{
    return !s_filter.isNull();
}

bool ClosingWindows::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(target);
        // Hidden once its show has run to its end: a dialog in its modal loop then leaves it.
        if (widget && widget->isWindow())
            QMetaObject::invokeMethod(
                widget, [widget] { widget->hide(); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::Timer) {
        auto* timer = qobject_cast<QTimer*>(target);
        if (!timer || !OwnedByWidget(timer))
            return false; // the close's own waits run on timers of no window
        timer->stop();
        return true;
    }
    return IsInput(event->type());
}
