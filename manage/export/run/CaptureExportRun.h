#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>

class ICaptureExportHost;

// The capture list's 导出: the export dialog, then the Excel workbook of the invoices the chosen
// template accepts; the page label tells the outcome.
namespace CaptureExportRun {

// The checked invoices; afterwards nothing is checked.
void ExportSelected(ICaptureExportHost& host);
// The invoices of a month-tree node, which become the checked list.
void ExportTimeNode(ICaptureExportHost& host, QList<InvoiceRecord> records);

} // namespace CaptureExportRun
