#pragma once

#include "admin/pages/CSettingsPage.h"

// The company settings, kept by the settings dialog without a tab in this edition.
class CPageSysManageCompanySet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageCompanySet(QWidget* parent = nullptr) : CSettingsPage(parent) {}
};
