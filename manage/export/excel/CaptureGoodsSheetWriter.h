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
    void WriteGoodsCell(int column, const InvoiceFieldDetail& sub, const Line& line);
    void WriteInvoiceColumn(int column, const ColumnSource& source, QStringView text);
    void WriteLineColumn(int column, const PlannedColumn& planned, const InvoiceRecord& record,
                         const Line& line);

    QStringList m_goodsRules;
    mutable PercentTexts m_rates;
    // The record's own column texts by plan column, read once for all its lines.
    std::vector<QString> m_invoiceTexts;
};
