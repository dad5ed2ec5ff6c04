#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What an export run started from the capture list needs of the capture view: its checked
// invoices, its re-check state and its page label.
class ICaptureExportHost {
public:
    virtual ~ICaptureExportHost() = default;

    virtual QWidget* HostWindow() = 0;
    // True while a re-check or upload worker runs.
    virtual bool IsWorkerBusy() const = 0;
    // The checked invoices in ID order; replacing them shows the new state in the list.
    virtual QList<InvoiceRecord> CheckedRecords() const = 0;
    virtual void SetCheckedRecords(const QList<InvoiceRecord>& records) = 0;
    // The page label: a text of its own, or "共%d页  共%d条" from the view's counts.
    virtual void SetPageLabelText(const QString& text) = 0;
    virtual void ShowPageTotals() = 0;
    // The reset button: filters back to their defaults, page 1 reloaded.
    virtual void OnBnClickedReset() = 0;
    // The stored image paths of the attachment rows named by a comma list of row ids. Called by
    // the export worker, off the user-interface thread: it touches no widget.
    virtual QStringList AttachmentPaths(const QString& annexIds)
    {
        Q_UNUSED(annexIds);
        return {};
    }
};
