#pragma once

#include "cloud/InvoiceElementInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QString>

// Verification of an invoice by its elements instead of its image.
class CVerificationRequests {
public:
    // The general variant when isGeneral is set, else blockchain when isBlockchain is set, else
    // the fiscal variant for fiscalType 38, else ordinary VAT verification. Fills record from the
    // answer's (first) invoice and downloads its voucher. -1 with "审核失败!" when nothing came
    // back, -1 for an answer that is not JSON, otherwise "code" (message = "msg" on failure).
    static int AddInvoiceElementPur_Pro(int collectionType, InvoiceRecord& record, int isBlockchain, int uid,
                                        QString& message, int isGeneral, int fiscalType,
                                        InvoiceElementInfo elements);

    // The path and form body of the chosen variant (exposed for the request's tests).
    struct VariantRequest {
        const char* path;
        QString body;
    };
    static VariantRequest BuildVerificationRequest(int collectionType, int isBlockchain, int uid,
                                                   int isGeneral, int fiscalType,
                                                   const InvoiceElementInfo& elements);
};
