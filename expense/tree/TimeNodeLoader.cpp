#include "expense/tree/TimeNodeLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <thread>

std::atomic<int> TimeNodeLoader::s_pending{0};

void TimeNodeLoader::Start(QObject* receiver, Fetch fetch, Deliver deliver)
{
    ++s_pending;
    QPointer<QObject> guard(receiver);
    std::thread([guard, fetch = std::move(fetch), deliver = std::move(deliver)] {
        const QList<ReimbBillRecord> forms = fetch();
        // Posted to the application, which outlives the views; the guard is read on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, deliver, forms] {
                if (guard)
                    deliver(forms);
                --s_pending;
            },
            Qt::QueuedConnection);
    }).detach();
}

int TimeNodeLoader::Pending()
{
    return s_pending;
}

QList<ReimbBillRecord> ReverseStateRuns(const QList<ReimbBillRecord>& forms)
{
    QList<ReimbBillRecord> ordered = forms;
    auto runStart = ordered.begin();
    while (runStart != ordered.end()) {
        auto runEnd =
            std::find_if(runStart, ordered.end(), [state = runStart->reimbursementState](const auto& f) {
                return f.reimbursementState != state;
            });
        std::reverse(runStart, runEnd);
        runStart = runEnd;
    }
    return ordered;
}
