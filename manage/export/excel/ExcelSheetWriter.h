#pragma once

#include "manage/export/excel/ExcelCells.h"
#include "manage/export/excel/ExcelExportJob.h"
#include "manage/export/excel/ExportTaxTables.h"
#include "manage/export/excel/GoodsLine.h"
#include "manage/export/excel/ReimbursingUserCache.h"

#include <QStringList>

class WorkbookWriter;

// The run every Excel export writer shares: the progress, the template's type filter, the
// running flag between records. A subclass writes the rows of one record.
class ExcelSheetWriter {
public:
    ExcelSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet);
    virtual ~ExcelSheetWriter() = default;
    ExcelSheetWriter(const ExcelSheetWriter&) = delete;
    ExcelSheetWriter& operator=(const ExcelSheetWriter&) = delete;

    // Writes every record, on the worker thread.
    void Run();

protected:
    virtual void WriteRecord(const InvoiceRecord& record) = 0;
    // An export of no record at all: the header row alone, where the sheet has one.
    virtual void WriteHeaderOnly() {}

    // The column's header text.
    static QString Header(const InvoiceFieldItem& column);
    const QList<InvoiceTypeFields>& Types() const { return m_job.settings->vecInvoiceType; }
    // Writes a column's header into row 0 while the first row is being written; later rows leave
    // the header as it is.
    void HeaderText(int column, const QString& text);
    // Ends a record's row (or a line's row) and the header with it.
    void NextRow();
    // The record being written's "invoiceLists" text, its rows as FlatRowViews splits them and
    // its goods lines: each worked out once for all its columns.
    const QString& GoodsText(const InvoiceRecord& record) const;
    const QList<QStringView>& GoodsRows(const InvoiceRecord& record) const;
    const QList<GoodsLine>& GoodsLines(const InvoiceRecord& record) const;
    // Whether those lines are the rows, one each: then a row's cells are read from its line.
    bool GoodsLinesAreRows(const InvoiceRecord& record) const;

    const ExcelExportJob& m_job;
    ExcelCells m_cells;
    ExportTaxTables m_tax;
    ReimbursingUserCache m_users;
    int m_row = 1;
    bool m_headerWritten = false;

private:
    bool TypeIsExported(int type) const;
    void ShowProgress(int done, int total);

    QStringList m_types;
    // Kept from record to record, their storage with them: only what a record reads is worked out.
    struct RecordTexts {
        bool goodsRead = false;
        bool rowsRead = false;
        bool linesRead = false;
        bool linesAreRows = false;
        QString goods;
        QList<QStringView> goodsRows; // views into goods
        QList<GoodsLine> goodsLines;
    };
    mutable RecordTexts m_record;
};
