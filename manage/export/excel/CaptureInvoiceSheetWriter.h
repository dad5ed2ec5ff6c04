#pragma once

#include "manage/export/excel/CaptureSheetWriter.h"
#include "manage/export/excel/GoodsLine.h"
#include "manage/export/excel/PercentTexts.h"

#include <QList>
#include <utility>

// The capture list's invoice sheet: one row per invoice, a column per template field, the goods
// lines summed up in one cell and the deduction rate and deductible tax computed.
class CaptureInvoiceSheetWriter : public CaptureSheetWriter {
public:
    CaptureInvoiceSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    QString ColumnText(const ColumnSource& source, const InvoiceRecord& record);
    QString Proportion(const InvoiceRecord& record) const;
    QString DeductionTax(const InvoiceRecord& record) const;
    QString Name(const InvoiceRecord& record);
    QString GoodsRates(const InvoiceRecord& record, const QList<GoodsLine>& lines) const;
    // "13.00% " for the rate "0.13" of a goods line, as the deduction-rate column lists it.
    QString ListedRate(QStringView rate) const;
    void WriteSummary(int column, const InvoiceRecord& record);
    // The goods summary into m_summaryUtf8 from the record's lines; false where one holds a
    // surrogate.
    bool SummaryUtf8(const InvoiceRecord& record);
    const QString& GoodsSummary(const InvoiceRecord& record);
    void WriteValue(int column, const ColumnSource& source, const QString& text);

    mutable PercentTexts m_listedRates{QStringLiteral(" ")};
    // The goods summary cell's and the deduction rate's texts, their storage kept from record to
    // record.
    QString m_summary;
    QByteArray m_summaryUtf8;
    qsizetype m_summaryUnits = 0; // its length in UTF-16 units
    mutable QString m_rates;
};
