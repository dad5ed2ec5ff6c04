#pragma once

#include "manage/export/ExportFieldText.h"
#include "manage/export/excel/ExcelSheetWriter.h"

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

    // Where a column that is neither computed nor a goods-line column reads its text, worked out
    // from its key once per export; what still depends on the record's type is left to each row.
    enum class Computed { None, Proportion, DeductionTax, Name };
    struct ColumnSource {
        using Reader = RecordTextReader;
        QString key;
        Computed computed = Computed::None; // a column each sheet computes its own way
        bool number = false;                // IsNumberKey
        Reader own = nullptr;               // a text of the record's own, whatever its type
        bool remark = false;                // the invoice sheet's first remark, a goods-line cell on type 38
        bool detail = false;                // a goods-line or flight key: the invoice sheet joins its values
    };
    static ColumnSource ResolveSource(const QString& key, Sheet sheet);

    // A template column as worked out once for every row: its header and how its cells are
    // written. Goods sub-columns of the goods sheet are columns of their own.
    struct PlannedColumn {
        const InvoiceFieldItem* field = nullptr;
        const InvoiceFieldDetail* sub = nullptr; // a goods-line sub-column
        QString header;
        bool summary = false;   // the invoice sheet's goods summary
        bool valueCell = false; // a header-field or remark column: numbers and rates as such
        ColumnSource source = {};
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
    QString RecordColumnText(const ColumnSource& source, const InvoiceRecord& record, Sheet sheet) const;
    // The text of a goods-line or flight column, as GetDetailColumnText gives it.
    QString DetailText(const QString& key, const InvoiceRecord& record) const;
    // The deductible tax of tickets (types 20, 22, 26, 27 and kin) from the last rate of the type.
    QString TicketDeductionTax(const InvoiceRecord& record, double factor) const;

    static bool IsNumberKey(const QString& key);
    // A detail column's text, its storage kept from record to record.
    mutable QString m_detail;
    // A goods-line or flight key (type 38 takes its remarks from the lines as well).
    static bool IsDetailKey(const QString& key);
};
