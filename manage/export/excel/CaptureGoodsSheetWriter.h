#pragma once

#include "manage/export/excel/CaptureSheetWriter.h"
#include "manage/export/excel/GoodsLine.h"
#include "manage/export/excel/PercentTexts.h"

// The capture list's goods sheet: one row per goods line (per flight for air itineraries), the
// invoice's own columns repeated on each, the deduction columns computed per line.
class CaptureGoodsSheetWriter : public CaptureSheetWriter {
public:
    CaptureGoodsSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    struct Line {
        QStringView row; // the flattened line, in the record's detail text
        GoodsLine cells;
        bool passes = false; // the goods-name rules let it count
    };

    // FlatFieldView of the line's row for key.
    static QStringView CellOf(const Line& line, const QString& key);
    QString LineText(const ColumnSource& source, const InvoiceRecord& record, const Line& line);
    QString Proportion(const InvoiceRecord& record, const Line& line) const;
    QString DeductionTax(const InvoiceRecord& record, const Line& line) const;
    QString Name(const InvoiceRecord& record, const Line& line);
    // What GoodsLine::RateText gives for the line.
    QString RateText(const GoodsLine& line) const;
    bool PassesGoodsRules(QStringView goodsName) const;
    void ReadInvoiceTexts(const InvoiceRecord& record);
    // What a column's keys say about its cells, worked out once instead of in every row.
    struct ColumnKeys {
        bool lineNumber = false;      // a line cell read as a number
        bool lineRate = false;        // a line cell read as a rate
        bool percent = false;         // an invoice column shown as a percent
        bool otherFormOnToll = false; // of the other form of line on toll invoices (type 14)
        bool otherFormElse = false;   // of the other form on the other types
        // Left empty on a line of that type; type 38 lines hold both forms' cells.
        bool OtherForm(int type) const
        {
            return type != 38 && (type == 14 ? otherFormOnToll : otherFormElse);
        }
    };
    void WriteGoodsCell(int column, const ColumnKeys& keys, const InvoiceFieldDetail& sub, const Line& line);
    void WriteInvoiceColumn(int column, const ColumnSource& source, const ColumnKeys& keys, QStringView text);
    void WriteLineColumn(int column, const PlannedColumn& planned, const ColumnKeys& keys,
                         const InvoiceRecord& record, const Line& line);

    QStringList m_goodsRules;
    mutable PercentTexts m_rates;
    // The record's own column texts by plan column, read once for all its lines.
    std::vector<QString> m_invoiceTexts;
    std::vector<ColumnKeys> m_keys; // by plan column
};
