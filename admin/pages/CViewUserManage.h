#pragma once

#include "admin/pages/CSettingsPage.h"
#include "cloud/UserInfo.h"
#include "core/records/CompanyInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CGdipButton;
class CListCtrlCl;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The tab "公司信息": the organisation's companies and the users of those companies, with the
// buttons that maintain both and the import of users from a workbook. Rights follow the role
// policy of the signed-in user.
class CViewUserManage : public CSettingsPage {
    Q_OBJECT
public:
    enum {
        IDC_COMPANY_FRAME = 1510,
        IDC_ADD_COMPANY = 1511,
        IDC_MODIFY_COMPANY = 1512,
        IDC_DELETE_COMPANY = 1513,
        IDC_COMPANY_LIST = 1514,
        IDC_USER_FRAME = 1374,
        IDC_ADD_USER = 1008,
        IDC_DOWNLOAD = 1009,
        IDC_IMPORT = 1105,
        IDC_ROLE_LABEL = 1375,
        IDC_ROLE_FILTER = 1130,
        IDC_NAME_LABEL = 1376,
        IDC_NAME_SEARCH = 1010,
        IDC_SEARCH = 1011,
        IDC_USER_LIST = 1013,
        IDC_DELETE_USER = 1106,
        IDC_MODIFY_USER = 1107,
    };
    // The first row of an error workbook; "/r/n" are plain characters.
    static const QString kImportInstruction;

    explicit CViewUserManage(QWidget* parent = nullptr);

    // Fills both lists; the settings dialog runs it while the session lives. The users' wait runs
    // off the UI thread; false when it ended early.
    bool OnInitDialog();
    // Places the page's controls for its current size.
    void LayoutControls();
    // Reloads both lists: the companies from the settings object, the users from the service.
    void RefreshUserList();
    // Writes the current-row texts as a new last row, or over row m_nSelRow; nothing for an
    // employee. True when a row was written.
    bool WriteUserRow(bool bNewRow);
    void InitLists();
    void AutoFitColumns();
    void AddCompanyRow(const CompanyInfo& company);

    // Reads a workbook of users, adds the accepted ones and offers the rejected ones as an error
    // workbook. 0 when the run is over, -1 when the workbook cannot be read.
    int ImportUsersFromExcel(const QString& path);
    // The rejected users with their reasons as an .xlsx book; false when it could not be saved.
    static bool WriteErrorWorkbook(const QList<UserInfo>& users, const QStringList& reasons,
                                   const QString& path);

    void ModifyUser(int row);

    CListCtrlCl* UserList() const { return m_listUsers; }
    CListCtrlCl* CompanyList() const { return m_listCompanies; }
    const QList<UserInfo>& LoadedUsers() const { return m_vecUsers; }
    // The loaded user a row stands for, or none.
    const UserInfo* RowUser(int row) const;

    int m_nSelRow = -1;

public slots:
    void OnBnClickedAddUser();
    void OnBnClickedModifyUser();
    void OnBnClickedDeleteUser();
    void OnBnClickedDownloadTemplate();
    void OnBnClickedImport();
    void OnNMDblclkUserList(int row);
    void OnNMClickUserList(int row);
    void OnBnClickedSearch();
    void OnCbnSelchangeRole(int index);
    void OnBnClickedAddCompany();
    void OnBnClickedModifyCompany();
    void OnBnClickedDeleteCompany();
    void OnNMDblclkCompanyList(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillRoleFilter();
    void ListCompanies();
    // Loads the users of every company with a role and a name text and rebuilds the user list;
    // false when the wait for them ended early (nothing changed).
    bool RunUserQuery(const QString& role, const QString& name);
    void SetRowTexts(const UserInfo& user);
    // The loaded user with that uid, or -1.
    int LoadedUserIndex(int uid) const;
    // The selected company row when it stands for a company, else -1 (after the message).
    int SelectedCompany();
    int OrgSetId() const;
    void RefuseRight(const QString& text);
    CGdipButton* AddButton(int id, int png, const QString& caption);

    QString m_strRowRole, m_strRowCompany, m_strRowDepartment, m_strRowName, m_strRowMobile, m_strRowEmail;
    QString m_strRowOrgId, m_strRowUid;
    QList<UserQuotaItem> m_vecRowQuota;
    QList<UserInfo> m_vecUsers;
    QList<int> m_vecRowUser; // row -> index into m_vecUsers
    QStringList m_vecUserHeadings, m_vecCompanyHeadings;
    int m_nOrgSetId = -1; // -1: no company listed yet

    QMap<int, CGdipButton*> m_buttons;
    QGroupBox* m_frameCompanies;
    QGroupBox* m_frameUsers;
    CListCtrlCl* m_listCompanies;
    CListCtrlCl* m_listUsers;
    QComboBox* m_comboRole;
    QLineEdit* m_editName;
    QLabel* m_labelRole;
    QLabel* m_labelName;
};
