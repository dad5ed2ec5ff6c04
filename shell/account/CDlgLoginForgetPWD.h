#pragma once

#include "shell/account/CAccountDialog.h"

class CSmsCountdown;
class QPushButton;

// "忘记密码": sets a new password after an SMS code sent to the mobile number.
class CDlgLoginForgetPWD : public CAccountDialog {
    Q_OBJECT
public:
    enum {
        IDC_MOBILE = 1124,
        IDC_CODE = 1125,
        IDC_GETCODE = 1126,
        IDC_PASSWORD = 1127,
        IDC_CONFIRM = 1130,
        IDC_MESSAGE = 1149,
        IDC_SUBMIT = 1128,
        IDC_CANCEL = 1129,
    };

    explicit CDlgLoginForgetPWD(QWidget* parent = nullptr);

    QString m_strSid;

public slots:
    void OnBnClickedGetCode();
    void OnBnClickedSubmit();

private:
    QPushButton* m_btnGetCode;
    CSmsCountdown* m_countdown;
};
