#include "support/ModalWatcher.h"

#include <QApplication>
#include <QTimer>

namespace qvtest {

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
}

} // namespace qvtest
