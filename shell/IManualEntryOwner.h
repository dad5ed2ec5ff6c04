#pragma once

#include "shell/CaptureThreadContext.h"

class QWidget;

// What the manual-entry dialog asks of the view that opened it (the purchase-input view, or the
// invoice list of a reimbursement form).
class IManualEntryOwner {
public:
    virtual ~IManualEntryOwner() = default;

    // The view the input worker reports to.
    virtual QWidget* OwnerView() = 0;
    // Counts one more running input job; called before the job starts.
    virtual void RaiseInputJobCount() = 0;
    // Starts the view's input worker on its own copy of the context.
    virtual void StartInputJob(CaptureThreadContext context) = 0;
    // Empties the view's record list.
    virtual void ClearRecordList() = 0;
    // Empties the filter texts, reloads the list and puts the filter combos on their first entries.
    virtual void ClearFiltersAndReload() = 0;
    // Arms the view's refresh timer.
    virtual void SetRefreshTimer(int milliseconds) = 0;
    // The selected reimbursement form.
    virtual int FormId() const = 0;
};
