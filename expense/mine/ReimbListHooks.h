#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <functional>

class IManualEntryOwner;
class QWidget;

// The dialogs of other subsystems that the employee's invoice list opens; the application fills
// them in at start (each stays empty in tests that do not need it).
struct ReimbListHooks {
    // The modify dialog in its form mode, for a row of a form not yet submitted.
    std::function<void(QWidget* parent, const InvoiceRecord& row, const ReimbBillRecord& form,
                       const QList<InvoiceRecord>& shown, const QList<InvoiceRecord>& all)>
        modify;
    // The invoice details viewer in its form mode; true when it closed with OK.
    std::function<bool(QWidget* parent, const InvoiceRecord& row, const QList<InvoiceRecord>& all,
                       const QList<InvoiceRecord>& shown)>
        details;
    // The manual-entry dialog in its form mode.
    std::function<void(QWidget* parent, IManualEntryOwner& owner)> manual;
    // Copies a chosen picture into the image library; the stored path, or empty on failure.
    std::function<QString(const QString& source)> importFile;
};

ReimbListHooks& GetReimbListHooks();
