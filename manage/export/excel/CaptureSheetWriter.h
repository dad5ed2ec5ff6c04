#pragma once

#include "manage/export/excel/ExcelSheetWriter.h"

#include <optional>
#include <vector>

// What the capture list's two sheets (by invoice, by goods line) compute alike: the export texts
// of a record's fields and of its own columns.
class CaptureSheetWriter : public ExcelSheetWriter {
public:
    using ExcelSheetWriter::ExcelSheetWriter;

protected:
    enum class Sheet { Invoices, Goods };

    // Both sheets head every column with its own header when there is no record.
    void WriteHeaderOnly() override;

    // A template column as worked out once for every row: its header and how its cells are
    // written. Goods sub-columns of the goods sheet are columns of their own.
    struct PlannedColumn {
        const InvoiceFieldItem* field = nullptr;
        const InvoiceFieldDetail* sub = nullptr; // a goods-line sub-column
        QString header;
        bool summary = false;   // the invoice sheet's goods summary
        bool valueCell = false; // a header-field or remark column: numbers and rates as such
    };
    // Writes the header row from the plan before the sheet's first row, so that the rows follow
    // in order.
    void WritePlannedHeader();

    std::vector<PlannedColumn> m_plan;

    QString FieldText(const QString& key, const InvoiceRecord& record) const;
    // The last field of that key read as a number; 0 without one.
    static double LastFieldNumber(const InvoiceRecord& record, const QString& key);
    bool IsInternational(const InvoiceRecord& record) const;
    // The value of a column that is neither computed nor a goods-line column.
    QString RecordColumnText(const QString& key, const InvoiceRecord& record, Sheet sheet) const;
    // The deductible tax of tickets (types 20, 22, 26, 27 and kin) from the last rate of the type.
    QString TicketDeductionTax(const InvoiceRecord& record, double factor) const;

    static bool IsNumberKey(const QString& key);
    static bool IsDetailKey(const QString& key, int type);

private:
    std::optional<QString> OwnColumnText(const QString& key, const InvoiceRecord& record, Sheet sheet) const;
};
