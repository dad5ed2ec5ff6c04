/*
 * Splits a page into invoices and attachments of the two bindable types, then pairs each
 * attachment with the first invoice that AttachmentMatches accepts. The pair's links go to the
 * store through SetAnnexIdPair, and the matched invoice leaves the candidates.
 */
#include "capture/AttachmentBinding.h"

#include "core/CodeTables.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"

bool AttachmentMatches(const InvoiceRecord& attachment, const InvoiceRecord& invoice)
{
    if (attachment.annexType == kAnnexGoodsList)
        return !attachment.invoiceCode.isEmpty() && !attachment.invoiceNumber.isEmpty() &&
               attachment.invoiceCode == invoice.invoiceCode &&
               attachment.invoiceNumber == invoice.invoiceNumber;
    if (attachment.annexType == kAnnexTripItinerary)
        return !attachment.amountTax.isEmpty() && attachment.amountTax == invoice.amountTax;
    return false;
}

AttachmentBindResult BindPageAttachments(DatabaseManage_sqlite& store, const QList<InvoiceRecord>& page)
{
    QList<InvoiceRecord> attachments, invoices;
    for (const InvoiceRecord& record : page) {
        // Attachment rows of any other annex type fall into neither list, so they are never bound.
        if (record.invoiceType != kInvoiceAttachment)
            invoices << record;
        else if (record.annexType == kAnnexGoodsList || record.annexType == kAnnexTripItinerary)
            attachments << record;
    }
    AttachmentBindResult result;
    for (const InvoiceRecord& attachment : attachments) {
        const auto invoice =
            std::find_if(invoices.begin(), invoices.end(), [&](const InvoiceRecord& candidate) {
                return AttachmentMatches(attachment, candidate);
            });
        if (invoice == invoices.end())
            continue;
        // Each row's annexid list gains the other's ID through IdList::Add, so the invoice and the
        // attachment point at each other.
        result.storeResult =
            store.SetAnnexIdPair(invoice->id, IdList::Add(invoice->annexid, attachment.id), attachment.id,
                                 IdList::Add(attachment.annexid, invoice->id));
        if (result.storeResult != 0)
            break;
        ++result.bound;
        // Erasing the matched invoice keeps a later attachment from taking it. Attachments are
        // tried in page order, so the earlier one wins.
        invoices.erase(invoice);
    }
    return result;
}
