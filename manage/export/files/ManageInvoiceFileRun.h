#pragma once

#include "manage/export/files/PerInvoiceFileRun.h"
#include "platform/pdf/PdfEngine.h"

// A per-invoice export of the management list: every record gets "<typed name><nnnn><ext>".
class ManageInvoiceFileRun : public PerInvoiceFileRun {
public:
    using PerInvoiceFileRun::PerInvoiceFileRun;

protected:
    bool HasPicture(const InvoiceRecord&) const override { return true; }
    QString TargetFor(const InvoiceRecord& record, int index) override;

    // What an attachment's server name makes of it in a file export.
    enum class AttachmentKind { Pdf, Jpeg, Other };
    static AttachmentKind KindOf(const QString& serverName);
    // The attachment's extension for the names of kinds that cannot be converted.
    static QString KindText(const QString& serverName);
    // Writes the record's cloud attachments when the job asks for them, the k-th where
    // AttachmentTarget puts stem + "_附件k".
    void WriteAttachments(const InvoiceRecord& record, const QString& stem);
    // Where the attachment of that server name goes, from base (a path without extension).
    virtual QString AttachmentTarget(const QString& serverName, const QString& base) const = 0;
    virtual bool WriteAttachment(const QString& serverName, const QString& target) = 0;

    PdfEngine m_engine;
};
