#pragma once

#include "manage/export/excel/ExcelExportJob.h"

#include <QString>
#include <functional>

class QWidget;

// The Excel exports: create the workbook (always .xlsx, under XlsxNameFor of path), write and save
// it on a worker while the job's progress dialog runs, and open it when asked. A failed save is
// reported and opens nothing; an earlier file at the path stays intact. True when the workbook was
// saved.

// The capture list's export: invoice sheet, or goods sheet when the template says so.
bool ExportToExcel(const ExcelExportJob& job, const QString& path, QWidget* parent);
// The management view's export.
bool ExportExcel(const ExcelExportJob& job, const QString& path, QWidget* parent);

// Tests: called on the thread that saves a workbook just before it saves, so that a test can hold
// the save. An empty function removes it.
void SetExcelSaveGate(std::function<void()> gate);
