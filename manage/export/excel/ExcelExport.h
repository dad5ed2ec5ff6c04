#pragma once

#include "manage/export/excel/ExcelExportJob.h"

#include <QString>

class QWidget;

// The Excel exports: create the workbook (always .xlsx, under XlsxNameFor of path), write it on a
// worker while the job's progress dialog runs, save it once the worker ended and open it when
// asked. A failed save is reported and opens nothing; an earlier file at the path stays intact.
// True when the workbook was saved.

// The capture list's export: invoice sheet, or goods sheet when the template says so.
bool ExportToExcel(const ExcelExportJob& job, const QString& path, QWidget* parent);
// The management view's export.
bool ExportExcel(const ExcelExportJob& job, const QString& path, QWidget* parent);
