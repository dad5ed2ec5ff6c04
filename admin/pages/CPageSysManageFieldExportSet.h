#pragma once

#include "admin/pages/CSettingsPage.h"

// The tab "导出": the export templates, their fields and the naming of exported files.
class CPageSysManageFieldExportSet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageFieldExportSet(QWidget* parent = nullptr) : CSettingsPage(parent) {}
};
