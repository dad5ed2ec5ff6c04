#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <functional>

// Runs the forms request of one time node off the UI thread and hands the forms to the UI
// thread, where `deliver` runs only while `receiver` still exists. Both form trees load this way.
class TimeNodeLoader {
public:
    using Fetch = std::function<QList<ReimbBillRecord>()>;
    using Deliver = std::function<void(const QList<ReimbBillRecord>&)>;
    static void Start(QObject* receiver, Fetch fetch, Deliver deliver);
    // Loads started and not yet delivered (tests wait for 0).
    static int Pending();

private:
    static std::atomic<int> s_pending;
};

// The forms in the order the trees show them: every run of consecutive forms in the same state is
// reversed (states 1,1,2,4,4,4 of a..f give b,a,c,f,e,d).
QList<ReimbBillRecord> ReverseStateRuns(const QList<ReimbBillRecord>& forms);
