#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <utility>

// Runs work on the UI thread and waits for it (a blocking queued call), unless the view is
// closing or gone: then it answers fallback at once. Workers use it for every widget, dialog
// and question. The call goes through the application object and looks at target only on the
// UI thread, where a view is destroyed, so a worker never touches a view that went meanwhile.
template <typename Target, typename Work, typename Result>
Result CallOnUiThread(const QPointer<Target>& target, const std::atomic<bool>& stop, Work work,
                      Result fallback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (stop || !app)
        return fallback;
    if (QThread::currentThread() == app->thread())
        return target ? work() : fallback;
    Result result = fallback;
    QMetaObject::invokeMethod(
        app, [&] { result = stop || !target ? fallback : work(); }, Qt::BlockingQueuedConnection);
    return result;
}

template <typename Target, typename Work>
void CallOnUiThread(const QPointer<Target>& target, const std::atomic<bool>& stop, Work work)
{
    CallOnUiThread(
        target, stop,
        [&] {
            work();
            return true;
        },
        false);
}
