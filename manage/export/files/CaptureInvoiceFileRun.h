#pragma once

#include "manage/export/files/CaptureFileNamer.h"
#include "manage/export/files/PerInvoiceFileRun.h"

// A per-invoice export of the capture list: local pictures, named by the naming rule.
class CaptureInvoiceFileRun : public PerInvoiceFileRun {
public:
    CaptureInvoiceFileRun(const FileExportJob& job, CaptureFileNamer::Flavour flavour)
        : PerInvoiceFileRun(job), m_namer(job, flavour)
    {
    }

protected:
    bool HasPicture(const InvoiceRecord& record) const override;
    QString TargetFor(const InvoiceRecord& record, int index) override
    {
        return m_namer.TargetFor(record, index);
    }

private:
    CaptureFileNamer m_namer;
};
