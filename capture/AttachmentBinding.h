#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>

class DatabaseManage_sqlite;

// Attachment types bound automatically: a goods list (33) to the invoice with its code and number,
// a trip itinerary (31) to the invoice with its tax-inclusive amount.
inline constexpr int kAnnexGoodsList = 33;
inline constexpr int kAnnexTripItinerary = 31;

// Whether an attachment row belongs to an invoice row. Empty keys never match.
bool AttachmentMatches(const InvoiceRecord& attachment, const InvoiceRecord& invoice);

struct AttachmentBindResult {
    int bound = 0;       // attachments bound
    int storeResult = 0; // 0, or the store's result for the pair it would not take
};

// Binds the attachments of a page to the first matching invoice of the same page, each invoice
// taking at most one attachment; both rows' links are written in one transaction. Stops at the
// first pair the store does not take: a held store would make every later pair wait and fail too.
AttachmentBindResult BindPageAttachments(DatabaseManage_sqlite& store, const QList<InvoiceRecord>& page);
