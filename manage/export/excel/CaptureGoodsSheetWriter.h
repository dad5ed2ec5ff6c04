#pragma once

#include "manage/export/excel/CaptureSheetWriter.h"
#include "manage/export/excel/GoodsLine.h"

// The capture list's goods sheet: one row per goods line (per flight for air itineraries), the
// invoice's own columns repeated on each, the deduction columns computed per line.
class CaptureGoodsSheetWriter : public CaptureSheetWriter {
public:
    CaptureGoodsSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    struct Line {
        QString row; // the flattened line
        GoodsLine cells;
        bool passes; // the goods-name rules let it count
    };

    QString LineText(const ColumnSource& source, const InvoiceRecord& record, const Line& line);
    QString Proportion(const InvoiceRecord& record, const Line& line) const;
    QString DeductionTax(const InvoiceRecord& record, const Line& line) const;
    QString Name(const InvoiceRecord& record, const Line& line);
    bool PassesGoodsRules(const QString& goodsName) const;
    void WriteGoodsCell(int column, const InvoiceFieldDetail& sub, const Line& line);
    void WriteInvoiceColumn(int column, const ColumnSource& source, const QString& text);
    void WriteLineColumn(int column, const PlannedColumn& planned, const InvoiceRecord& record,
                         const Line& line);

    QStringList m_goodsRules;
};
