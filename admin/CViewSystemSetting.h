#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <memory>

class CPageSysManageBillCheckSet;
class CPageSysManageBillInputSet;
class CPageSysManageCompanySet;
class CPageSysManageCustomField;
class CPageSysManageFeeType;
class CPageSysManageFieldExportSet;
class CPageSysManageScanSet;
class CPageSysManageUpLoadSet;
class CSettingsPage;
class CViewUserManage;
class QTabWidget;

// "系统设置": the modal, tabbed settings dialog of the toolbar and section 6. Every page saves its
// own values; the dialog only shows the page of the selected tab, reloaded each time. Which tabs
// exist is decided once, at opening, by the session probe: an ended session leaves "扫描" and "导出".
class CViewSystemSetting : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdTab = 1034;

    explicit CViewSystemSetting(QWidget* parent = nullptr);
    ~CViewSystemSetting() override;

    // Probes the session and builds the tabs and pages it allows, waiting for the service off the
    // UI thread; false when the wait ended early (the dialog is then not to be run).
    bool OnInitDialog();

    // Runs the dialog modally (the settings runner of the section factory).
    static void Run(QWidget* parent);

    // The full-screen client area (the screen less the task bar and a caption) that places the
    // dialog; tests set their own. Empty restores the screen's.
    static void SetScreenAreaSource(std::function<QRect()> source);

    QTabWidget* TabControl() const { return m_tab; }
    CPageSysManageScanSet* ScanPage() const { return m_pageScan.get(); }
    CPageSysManageFieldExportSet* ExportPage() const { return m_pageExport.get(); }
    CPageSysManageBillInputSet* InputPage() const { return m_pageInput.get(); }
    CPageSysManageUpLoadSet* UpLoadPage() const { return m_pageUpLoad.get(); }
    CPageSysManageBillCheckSet* CheckPage() const { return m_pageCheck.get(); }
    CPageSysManageFeeType* FeeTypePage() const { return m_pageFeeType.get(); }
    CViewUserManage* UserPage() const { return m_pageUsers.get(); }
    CPageSysManageCustomField* CustomFieldPage() const { return m_pageCustomField.get(); }

public slots:
    void OnTcnSelchangeTab(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceOnScreen();
    CSettingsPage* PageToReload(const QString& tabText) const;

    QTabWidget* m_tab;
    std::unique_ptr<CPageSysManageScanSet> m_pageScan;
    std::unique_ptr<CPageSysManageFieldExportSet> m_pageExport;
    std::unique_ptr<CPageSysManageBillInputSet> m_pageInput;
    std::unique_ptr<CPageSysManageCompanySet> m_pageCompany;
    std::unique_ptr<CPageSysManageUpLoadSet> m_pageUpLoad;
    std::unique_ptr<CPageSysManageBillCheckSet> m_pageCheck;
    std::unique_ptr<CPageSysManageFeeType> m_pageFeeType;
    std::unique_ptr<CViewUserManage> m_pageUsers;
    std::unique_ptr<CPageSysManageCustomField> m_pageCustomField;
};
