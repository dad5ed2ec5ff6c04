#pragma once

#include "manage/export/excel/ManageSheetWriter.h"

// The management view's invoice sheet: one row of texts per invoice.
class ManageInvoiceSheetWriter : public ManageSheetWriter {
public:
    using ManageSheetWriter::ManageSheetWriter;

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    QString ColumnText(const QString& key, const InvoiceRecord& record);
    QString Proportion(const InvoiceRecord& record) const;
    QString GoodsSummary(const InvoiceRecord& record) const;
};
