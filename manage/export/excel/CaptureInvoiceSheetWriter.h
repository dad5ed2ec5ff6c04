#pragma once

#include "manage/export/excel/CaptureSheetWriter.h"
#include "manage/export/excel/GoodsLine.h"

// The capture list's invoice sheet: one row per invoice, a column per template field, the goods
// lines summed up in one cell and the deduction rate and deductible tax computed.
class CaptureInvoiceSheetWriter : public CaptureSheetWriter {
public:
    CaptureInvoiceSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    QString ColumnText(const QString& key, const InvoiceRecord& record);
    QString Proportion(const InvoiceRecord& record) const;
    QString DeductionTax(const InvoiceRecord& record) const;
    QString Name(const InvoiceRecord& record);
    QString GoodsRates(const InvoiceRecord& record, const QList<GoodsLine>& lines) const;
    QString GoodsSummary(const InvoiceRecord& record) const;
    void WriteValue(int column, const QString& key, const QString& text);
};
