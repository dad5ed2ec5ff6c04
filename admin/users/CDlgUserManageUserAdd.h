#pragma once

#include "cloud/UserInfo.h"
#include "core/records/DepartmentInfo.h"

#include <QDialog>
#include <QList>
#include <QString>

class CListCtrlCl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "新增用户" / "修改用户": one user of the organisation. In add mode it sends the user itself and
// closes once the service accepted it; in modify mode it only checks and hands back the values.
// What may be changed follows the role policy; failures stay in the red prompt line.
class CDlgUserManageUserAdd : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_ROLE = 1015,
        IDC_NAME = 1017,
        IDC_MOBILE = 1018,
        IDC_OK = 1019,
        IDC_CANCEL = 1020,
        IDC_PROMPT = 1021,
        IDC_EMAIL = 1022,
        IDC_COMPANY = 1147,
        IDC_DEPARTMENT = 1148,
        IDC_QUOTA = 1380,
        IDC_QUOTA_EDIT = 1381,
    };
    static inline const QString kSuperMobilePrompt =
        QStringLiteral("修改超级管理员的手机号需要获取超级管理员新手机号的验证码！");

    explicit CDlgUserManageUserAdd(QWidget* parent = nullptr);

    // Fills the dialog, then runs it; nothing runs when the wait for its lists ended early.
    int DoModal();
    // Fetches the quota keys and departments (off the UI thread) and fills every control once;
    // false when the wait ended early.
    bool OnInitDialog();
    QString PromptText() const;

    QString m_strRole;
    QString m_strCompany;
    QString m_strDepartment;
    QString m_strName;
    QString m_strMobile;
    QString m_strEmail;
    QString m_strOrgId; // decimal
    QString m_strUid;   // decimal
    QList<UserQuotaItem> m_vecQuota;
    int m_bAddMode = 1;
    QString m_strOldMobile;

public slots:
    void OnBnClickedOK();
    void OnCbnSelchangeCompany(int index);
    void OnNMDblclkQuota(int row, int column);
    void OnEnKillfocusQuotaEdit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The company shown at opening: the user's own, else the first; -1 without any.
    int InitialCompany() const;
    void SetUpQuotaList();
    void FillQuotaList(const QStringList& keys);
    void FillRoles();
    void FillCompanies(int selected, const QList<DepartmentInfo>& departments);
    void FillDepartments(const QStringList& names, const QString& wanted);
    // The message of the first failed check of the entries, or empty.
    QString FirstRefusal() const;
    UserInfo CollectRecord();
    void SendNewUser(const UserInfo& user);

    QComboBox* m_comboRole;
    QComboBox* m_comboCompany;
    QComboBox* m_comboDepartment;
    QLineEdit* m_editName;
    QLineEdit* m_editMobile;
    QLineEdit* m_editEmail;
    QLabel* m_pPrompt;
    CListCtrlCl* m_listQuota;
    QLineEdit* m_editQuota;
    QPushButton* m_btnOk;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    bool m_bInitialised = false;
};
