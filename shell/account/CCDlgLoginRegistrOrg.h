#pragma once

#include "shell/account/CAccountDialog.h"

class CSmsCountdown;
class QPushButton;

// "企业账户注册": registers a new organisation with its first user, the
// administrator, after an SMS code to the administrator's mobile number.
// Accepted once the service registered it.
class CCDlgLoginRegistrOrg : public CAccountDialog {
    Q_OBJECT
public:
    enum {
        IDC_ORGNAME = 1353,
        IDC_DUTYNO = 1354,
        IDC_ADDRESS = 1355,
        IDC_ORGPHONE = 1356,
        IDC_BANK = 1357,
        IDC_ACCOUNTNO = 1358,
        IDC_NAME = 1359,
        IDC_EMAIL = 1363,
        IDC_MOBILE = 1360,
        IDC_CODE = 1361,
        IDC_PASSWORD = 1362,
        IDC_CONFIRM = 1365,
        IDC_GETCODE = 1364,
        IDC_MESSAGE = 1379,
        IDC_OK = 1,
        IDC_CANCEL = 2,
    };

    explicit CCDlgLoginRegistrOrg(QWidget* parent = nullptr);

    QString m_strSessionId;

public slots:
    void OnBnClickedGetCode();
    void OnBnClickedOK();

private:
    void AddGroupTitle(const QString& title);

    QPushButton* m_btnGetCode;
    CSmsCountdown* m_countdown;
};
