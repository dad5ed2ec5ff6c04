#pragma once

#include "manage/export/excel/ExcelSheetWriter.h"

// What the management view's two sheets compute alike. Every cell is text except the numbers of
// the goods sheet's own goods-line columns.
class ManageSheetWriter : public ExcelSheetWriter {
public:
    using ExcelSheetWriter::ExcelSheetWriter;

protected:
    QString FieldText(const QString& key, const InvoiceRecord& record) const;
    // The purchaser's inputter, or the user of the reimbursement form that holds the invoice.
    QString Person(const InvoiceRecord& record);
    // The deduction rate of a type that has no goods lines.
    static QString EntryProportion(const TaxRateInfo& entry)
    {
        return ExportTaxTables::ProportionText(entry);
    }
    // Types 20, 22, 26 and 27: the deductible tax by the type's last rate; empty for the others.
    QString TicketDeductionTax(const InvoiceRecord& record) const;
    // Types 20, 22, 26, 27 and 39: the ticket's name, else the person; empty for the others.
    QString TicketName(const InvoiceRecord& record);
    void WriteCell(int column, const QString& header, const QString& text);

private:
    static double LastFieldNumber(const InvoiceRecord& record, const QString& key);
};
