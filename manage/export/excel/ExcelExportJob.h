#pragma once

#include "core/config/SystemSettingInfo.h"
#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceFieldItem.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CDlgProgress;

// Everything an Excel export writer reads, taken before it starts so that nothing it reads changes
// while it runs: the records, the chosen template, its columns and the tax-rate, deduction and
// type tables of one settings snapshot.
struct ExcelExportJob {
    QList<InvoiceRecord> records;
    ExportTemplateInfo exportTemplate;
    QList<InvoiceFieldItem> columns;
    std::shared_ptr<const SystemSettingInfo> settings;
    CDlgProgress* progress = nullptr;
    bool openAfterExport = false;
    // The user name of the reimbursement form holding the invoice with this detail id; empty when
    // none. Left empty, the export asks the cloud service once per id.
    std::function<QString(int vid)> reimbursingUser;

    // A job over the current settings: their export columns and tables.
    static ExcelExportJob FromSettings(const QList<InvoiceRecord>& records, const ExportTemplateInfo& chosen,
                                       CDlgProgress* progress);
};
