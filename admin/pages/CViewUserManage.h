#pragma once

#include "admin/pages/CSettingsPage.h"

// The tab "公司信息": the organisation's companies and users.
class CViewUserManage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CViewUserManage(QWidget* parent = nullptr) : CSettingsPage(parent) {}

    // Places the page's controls for its current size; the dialog calls it once after placing it.
    void LayoutControls() {}
};
