#pragma once

#include "shell/account/CAccountDialog.h"

class CSmsCountdown;
class QPushButton;

// "激活账号": an employee whose account an administrator created proves the mobile number with
// an SMS code, sees the company, name and e-mail the service holds, and sets a password.
class CDlgLoginRegisterUser : public CAccountDialog {
    Q_OBJECT
public:
    enum {
        IDC_MOBILE = 1118,
        IDC_CODE = 1119,
        IDC_GETCODE = 1120,
        IDC_ORGNAME = 1116,
        IDC_NAME = 1163,
        IDC_EMAIL = 1526,
        IDC_PASSWORD = 1121,
        IDC_CONFIRM = 1301,
        IDC_MESSAGE = 1146,
        IDC_COMBO = 1117,
        IDC_SUBMIT = 1122,
        IDC_CANCEL = 1123,
    };

    explicit CDlgLoginRegisterUser(QWidget* parent = nullptr);

    QString m_strSid;

public slots:
    void OnBnClickedGetCode();
    void OnEnChangeCode();
    void OnBnClickedSubmit();

private:
    bool CheckSmsCode();

    QPushButton* m_btnGetCode;
    CSmsCountdown* m_countdown;
    // The mobile number whose SMS code the service confirmed; activation needs it.
    QString m_strCheckedMobile;
};
