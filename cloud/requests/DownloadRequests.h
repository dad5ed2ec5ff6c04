#pragma once

#include <QString>

// File downloads by the service's name. Each writes a temporary file beside the target and
// replaces the target only when a complete, non-empty 200 answer arrived, so a failure never
// touches an earlier good file. 0 on success, -1 otherwise.
class CDownloadRequests {
public:
    // "/download/downloadImg" with "fileName=" and the name (an empty name is sent as it is).
    static int DownloadImg(const QString& target, const QString& name, bool unscramble);
    // "/major/downloadVoucher" with "voucherName=" and the name; an empty name sends nothing.
    static int DownloadVoucher(const QString& target, const QString& name, bool unscramble);
    // "/download/invoiceTemplate": the Excel template for typing invoices in.
    static int DownloadInvoiceTemplate(const QString& target);
};

// A download of the cloud service's path with a form body (sent as it stands, without the access
// token), written to target as DownloadImg writes it.
int DownloadCloudFile(const char* path, const char* agent, const QString& body, bool unscramble,
                      const QString& target);
