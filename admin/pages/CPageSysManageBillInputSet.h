#pragma once

#include "admin/pages/CSettingsPage.h"

class CGdipButton;
class QCheckBox;

// The organisation's invoice-input switches. The settings dialog keeps this page without showing
// it in this edition; the audit check page sends the same switches.
class CPageSysManageBillInputSet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageBillInputSet(QWidget* parent = nullptr);

public slots:
    void OnBnClickedSave();
    void OnBnClickedReset();

private:
    QCheckBox* m_checkSuccessClear = nullptr; // 1061
    QCheckBox* m_checkErrorAgain = nullptr;   // 1062, never shown
    QCheckBox* m_checkPayee = nullptr;        // 1497
    QCheckBox* m_checkSubsidy = nullptr;      // 1499
};
