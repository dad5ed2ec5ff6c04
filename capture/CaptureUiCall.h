#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <utility>

// Runs work on the thread of target and waits for it (a blocking queued call), unless the view
// is closing or gone: then it answers fallback at once. Workers use it for every widget, dialog
// and question.
template <typename Target, typename Work, typename Result>
Result CallOnUiThread(const QPointer<Target>& target, const std::atomic<bool>& stop, Work work,
                      Result fallback)
{
    if (stop || !target)
        return fallback;
    if (QThread::currentThread() == target->thread())
        return work();
    Result result = fallback;
    QMetaObject::invokeMethod(
        target.data(), [&] { result = stop ? fallback : work(); }, Qt::BlockingQueuedConnection);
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
