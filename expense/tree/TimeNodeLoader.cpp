/*
 * Counts loads in flight and runs each fetch through RunOffUi, parented to the application object.
 * The answer is handed to `deliver` on the UI thread only while the guarded receiver still exists.
 * The counter drops after every answer, whether or not it was delivered. ReverseStateRuns works on
 * a copy and reverses each maximal run of equal reimbursementState in place.
 */
#include "expense/tree/TimeNodeLoader.h"

#include "shell/controls/OffUiCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

std::atomic<int> TimeNodeLoader::s_pending{0};

void TimeNodeLoader::Start(QObject* receiver, Fetch fetch, Deliver deliver)
{
    // Counted before the request is queued, so Pending cannot read 0 while a fetch waits.
    ++s_pending;
    QPointer<QObject> guard(receiver);
    // Owned by the application, which outlives the views, so the count always comes down; the
    // guard is read on the UI thread.
    RunOffUi(QCoreApplication::instance(), std::move(fetch),
             [guard, deliver = std::move(deliver)](const QList<ReimbBillRecord>& forms) {
                 if (guard)
                     deliver(forms);
                 --s_pending;
             });
}

int TimeNodeLoader::Pending()
{
    return s_pending;
}

QList<ReimbBillRecord> ReverseStateRuns(const QList<ReimbBillRecord>& forms)
{
    QList<ReimbBillRecord> ordered = forms;
    auto runStart = ordered.begin();
    // Each pass finds where the current state's run ends, reverses just that run and starts the
    // next at its end. An empty list skips the loop, and a run of one stays put.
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
