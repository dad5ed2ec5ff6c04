#include "support/WindowSystemClose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace qvtest {

void RequestWindowSystemClose(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(window, &close); // sendEvent would clear the spontaneous mark
}

} // namespace qvtest
