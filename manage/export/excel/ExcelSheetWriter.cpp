/*
 * Drives one sheet's export. Run walks the job's records and skips the types the template leaves
 * out. It resets the per-record goods caches and hands each record to the subclass's WriteRecord,
 * reporting progress and stopping once the dialog no longer runs. The goods text, its flat rows
 * and its split lines are worked out lazily, each on its first request for a record, and the rows
 * and lines are both derived from that one goods text.
 */
#include "manage/export/excel/ExcelSheetWriter.h"

#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/files/ExportFileOps.h"
#include "shell/controls/CDlgProgress.h"

// The template's type list is split on commas: "1,27" keeps types 1 and 27.
ExcelSheetWriter::ExcelSheetWriter(const ExcelExportJob& job, WorkbookWriter& book, int sheet)
    : m_job(job), m_cells(book, sheet), m_tax(job.settings->vecTaxRate, job.settings->vecDeduct),
      m_users(job.reimbursingUser), m_types(SplitString(QStringLiteral(","), job.exportTemplate.invTypeList))
{
}

QString ExcelSheetWriter::Header(const InvoiceFieldItem& column)
{
    // A non-empty auxText replaces the field name as the header.
    return column.auxText.isEmpty() ? column.FieldName : column.auxText;
}

void ExcelSheetWriter::HeaderText(int column, const QString& text)
{
    if (!m_headerWritten)
        m_cells.Text(0, column, text);
}

void ExcelSheetWriter::NextRow()
{
    ++m_row;
    m_headerWritten = true;
}

const QString& ExcelSheetWriter::GoodsText(const InvoiceRecord& record) const
{
    if (!m_record.goodsRead) {
        m_record.goods.clear();
        GetExportFieldText(QStringLiteral("invoiceLists"), m_record.goods, record.fields, Types());
        m_record.goodsRead = true;
    }
    return m_record.goods;
}

const QList<QStringView>& ExcelSheetWriter::GoodsRows(const InvoiceRecord& record) const
{
    if (!m_record.rowsRead) {
        // The rows are views into m_record.goods, so that text has to be worked out first, and the
        // rows are valid only until the next record's goods text is read.
        m_record.goodsRows = FlatRowViews(GoodsText(record));
        m_record.rowsRead = true;
    }
    return m_record.goodsRows;
}

const QList<GoodsLine>& ExcelSheetWriter::GoodsLines(const InvoiceRecord& record) const
{
    if (!m_record.linesRead) {
        m_record.linesAreRows = GoodsLine::SplitAll(GoodsText(record), m_record.goodsLines);
        m_record.linesRead = true;
    }
    return m_record.goodsLines;
}

bool ExcelSheetWriter::GoodsLinesAreRows(const InvoiceRecord& record) const
{
    // Called only so that the lines are split and linesAreRows is set.
    GoodsLines(record);
    return m_record.linesAreRows;
}

bool ExcelSheetWriter::TypeIsExported(int type) const
{
    // Each entry is read with _wtoi, so an entry that is not a number counts as 0. If the list has
    // no entries, no record is written.
    return std::any_of(m_types.begin(), m_types.end(), [type](const QString& t) { return _wtoi(t) == type; });
}

void ExcelSheetWriter::ShowProgress(int done, int total)
{
    ShowExportProgress(m_job.progress, done, total);
}

void ExcelSheetWriter::Run()
{
    const int n = int(m_job.records.size());
    CDlgProgress* progress = m_job.progress;
    StartExportProgress(progress, n, QStringLiteral("excel导出:"));
    // With no records the sheet still gets a header row, where the subclass writes one.
    if (n == 0)
        WriteHeaderOnly();
    for (int i = 0; i < n; ++i) {
        // A record of a type the template leaves out still counts, so the dialog reaches its end.
        if (TypeIsExported(m_job.records[i].invoiceType)) {
            // Cleared before each record so that goods texts cached from the previous record are
            // never reused.
            m_record.goodsRead = m_record.rowsRead = m_record.linesRead = false;
            WriteRecord(m_job.records[i]);
            // Cancellation is checked only after a written record; skipped records only advance
            // the progress.
            if (!ExportStillRunning(progress))
                return;
        }
        ShowProgress(i + 1, n);
    }
}
