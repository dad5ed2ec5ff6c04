#pragma once

#include "admin/pages/CSettingsPage.h"
#include "core/records/CompanyInfo.h"

class CListCtrlCl;
class QPushButton;

// The company settings: the organisation's companies with add, modify and delete. The settings
// dialog keeps it without a tab in this edition; companies are kept on "公司信息" instead.
class CPageSysManageCompanySet : public CSettingsPage {
    Q_OBJECT
public:
    enum {
        IDC_ADD = 1070,
        IDC_MODIFY = 1060,
        IDC_DELETE = 1083,
        IDC_LIST = 1077,
        IDC_OK = 1063,
        IDC_CANCEL = 1086
    };

    explicit CPageSysManageCompanySet(QWidget* parent = nullptr);

    // Fills the list from the settings object and shows the buttons by the signed-in role.
    void OnInitDialog();
    CListCtrlCl* CompanyList() const { return m_listCompanies; }

public slots:
    void OnBnClickedAdd();
    void OnBnClickedModify();
    void OnBnClickedDelete();
    void OnNMDblclkList(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    void FitColumns();
    void WriteRow(int row, const CompanyInfo& company);
    // The selection mark when it stands for a company, else -1 (after the message).
    int SelectedRow();

    CListCtrlCl* m_listCompanies;
    QPushButton* m_btnAdd;
    QPushButton* m_btnModify;
    QPushButton* m_btnDelete;
    int m_nSetId = 0;
};
