#pragma once

#include "manage/export/excel/ManageSheetWriter.h"

#include <QStringList>

// The management view's goods sheet: one row per goods line, the goods-line sub-fields in their
// own columns.
class ManageGoodsSheetWriter : public ManageSheetWriter {
public:
    ManageGoodsSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);

protected:
    void WriteRecord(const InvoiceRecord& record) override;

private:
    QString LineText(const QString& key, const InvoiceRecord& record, const QString& line, bool passes);
    int WriteGoodsColumns(int column, const InvoiceFieldItem& list, const QString& line);

    QStringList m_goodsRules;
};
