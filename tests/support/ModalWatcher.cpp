/*
 * Keeps each watcher's timer as a QPointer in a static list, so CancelModalWatchers can delete
 * those still running; a QPointer turns null once its timer has deleted itself.
 */
#include "support/ModalWatcher.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace qvtest {

namespace {

// Watchers not yet ended; only the UI thread sets or cancels them.
std::vector<QPointer<QTimer>>& PendingWatchers()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

} // namespace

void WhenModalShowsImpl(std::function<bool(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && action(modal)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    // Dropping the entries whose watchers have ended keeps the list from growing across tests.
    std::erase_if(PendingWatchers(), [](const QPointer<QTimer>& t) { return t.isNull(); });
    PendingWatchers().emplace_back(timer);
}

void CancelModalWatchers()
{
    for (const QPointer<QTimer>& timer : PendingWatchers())
        delete timer.data();
    PendingWatchers().clear();
}

} // namespace qvtest
