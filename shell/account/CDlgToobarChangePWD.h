#pragma once

#include "shell/account/CAccountDialog.h"

// "修改密码": changes the signed-in user's password. Accepted only when the service took the
// change; the caller then restarts the program so that the user signs in again.
class CDlgToobarChangePWD : public CAccountDialog {
    Q_OBJECT
public:
    enum {
        IDC_ACCOUNT = 1142,
        IDC_OLDPWD = 1143,
        IDC_NEWPWD = 1144,
        IDC_CONFIRM = 1405,
        IDC_MESSAGE = 1145,
        IDC_OK = 1140,
        IDC_CANCEL = 1141,
    };

    explicit CDlgToobarChangePWD(QWidget* parent = nullptr);

    QString m_strAccount; // the signed-in user's mobile number; set before exec()
    QString m_strOldPwd;
    QString m_strNewPwd;

    int exec() override;

public slots:
    void OnBnClickedOK();
};
