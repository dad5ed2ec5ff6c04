#include "expense/mine/ListWorkers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

QThreadPool& Pool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace

void RunForView(QObject* view, std::function<void()> work, std::function<void()> done)
{
    QPointer<QObject> guard(view);
    Pool().start([guard, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done] {
                if (guard && done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void WaitForListWorkers()
{
    Pool().waitForDone();
}
