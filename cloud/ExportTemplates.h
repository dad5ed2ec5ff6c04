#pragma once

#include "core/records/ExportTemplateInfo.h"

#include <QList>

class SystemSettingInfo;

// The export columns of a column template: label, second label and key of each column; the
// "invoiceLists" column carries the goods-line sub-fields given.
QList<InvoiceFieldItem> ExportFieldsOf(const ExportTemplateInfo& columnTemplate,
                                       const QList<InvoiceFieldDetail>& goodsLine);

// Refreshes the export templates of the settings object from the cloud service (the signed-in
// user's organisation). LoadExportTemplates replaces them only when some were held already;
// ReloadExportTemplates always refetches. Both then make vecExportField the first column
// template's fields (LoadExportTemplates only when it replaced the templates).
void LoadExportTemplates(SystemSettingInfo& settings);
void ReloadExportTemplates(SystemSettingInfo& settings);
// Takes what those two change over from a copy they ran on (off the UI thread) into the settings
// object, and publishes it.
void AdoptExportTemplates(const SystemSettingInfo& loaded);
