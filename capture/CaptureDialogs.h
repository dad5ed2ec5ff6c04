#pragma once

#include "capture/CapturePrintJob.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QStringList>
#include <functional>

class CQuorvaneDoc;
class QWidget;

// The dialogs the capture view opens that live in higher subsystems; the application registers
// them. While one is not registered, its action does nothing.

// Stores a saved review before the dialog closes: result is the dialog's result record, which the
// local checks change, and saved the record it was saved on. dialog is the window the store's wait
// and its failure box stand on. False when the store did not take the review: the user was told,
// nothing of it is kept, and the dialog stays open with the typed values for another try.
using ReviewSave = std::function<bool(QWidget* dialog, InvoiceRecord& result, const InvoiceRecord& saved)>;

// What the review dialog is handed: the page's records, the double-clicked one and its index,
// the open mode and the list's query (sixteen filter texts) with its page, and the store of the
// result, which the dialog runs before it ends with OK.
struct ReviewRequest {
    QList<InvoiceRecord> records;
    InvoiceRecord current;
    int index = 0;
    int mode = 1;
    QStringList filter;
    int page = 1;
    ReviewSave save;
};

// What it hands back: whether it ended with OK, the saved result, and the record it showed last
// (which moves when the user pages inside it).
struct ReviewOutcome {
    bool accepted = false;
    InvoiceRecord result;
    InvoiceRecord current;
    int index = 0;
};

using ReviewDialogRunner =
    std::function<ReviewOutcome(CQuorvaneDoc& doc, QWidget* parent, const ReviewRequest&)>;
// Shows the print choice dialog; true with the choices when it ended with OK.
using PrintChoiceRunner = std::function<bool(QWidget* parent, PrintChoices& choices)>;

void SetReviewDialogRunner(ReviewDialogRunner runner);
void SetPrintChoiceRunner(PrintChoiceRunner runner);
const ReviewDialogRunner& GetReviewDialogRunner();
const PrintChoiceRunner& GetPrintChoiceRunner();
