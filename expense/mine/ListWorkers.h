#pragma once

#include <QObject>
#include <functional>

// Worker threads of the reimbursement panes: work runs on a pool thread, then done runs on the UI
// thread, unless the view that started it is gone by then.
void RunForView(QObject* view, std::function<void()> work, std::function<void()> done);

// Waits until every worker started so far has finished (shut-down and tests).
void WaitForListWorkers();
