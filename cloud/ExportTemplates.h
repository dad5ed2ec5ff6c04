#pragma once

class SystemSettingInfo;

// Refreshes the export templates of the settings object from the cloud service (the signed-in
// user's organisation). LoadExportTemplates replaces them only when some were held already;
// ReloadExportTemplates always refetches. Both append the first column template's fields to
// vecExportField.
void LoadExportTemplates(SystemSettingInfo& settings);
void ReloadExportTemplates(SystemSettingInfo& settings);
