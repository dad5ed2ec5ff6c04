/*
 * Builds an export job from one settings snapshot, taking its columns from that same snapshot so
 * that the columns and the tables agree.
 */
#include "manage/export/excel/ExcelExportJob.h"

ExcelExportJob ExcelExportJob::FromSettings(const QList<InvoiceRecord>& records,
                                            const ExportTemplateInfo& chosen, CDlgProgress* progress)
{
    ExcelExportJob job;
    job.records = records;
    job.exportTemplate = chosen;
    job.settings = SystemSettingSnapshot();
    job.columns = job.settings->vecExportField;
    job.progress = progress;
    return job;
}
