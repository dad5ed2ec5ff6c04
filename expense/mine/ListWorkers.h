#pragma once

#include <QObject>
#include <functional>

// Worker threads of the reimbursement panes: work runs on a pool thread, then done runs on the UI
// thread, unless the view that started it is gone by then.
void RunForView(QObject* view, std::function<void()> work, std::function<void()> done);

// Waits until every worker started so far has finished (shut-down and tests).
void WaitForListWorkers();

// A cloud picture for a preview, fetched (a PDF rendered) off the UI thread beside the long jobs,
// never behind them: deliver gets the scratch file's path (empty when nothing arrived) on the UI
// thread, unless owner is gone by then.
void FetchPreviewPicture(QObject* owner, const QString& cloudName,
                         std::function<void(const QString&)> deliver);
