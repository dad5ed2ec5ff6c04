#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The recognition upload of a captured file: the service recognises and checks the invoices on it
// and answers one object per invoice.
class CRecognitionRequests {
public:
    // Uploads a private copy of filePath to "/major/invoicePur" and appends one record per invoice
    // of the answer (only the first for a PDF), each with its own cut-out image when the file holds
    // several, its voucher beside its image and, for an OFD file, the image the service rendered.
    // -1 when there is no usable answer; otherwise "code", with message set to "msg" on failure.
    static int AddInvoiceImagePur_Pro(QString& message, int uid, const QString& filePath,
                                      const QString& origFileName, int collectionType,
                                      QList<InvoiceRecord>& records);
};
