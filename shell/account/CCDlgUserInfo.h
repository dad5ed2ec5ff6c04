#pragma once

#include "shell/account/CAccountDialog.h"

// "个人信息": the signed-in user's account data; changes the e-mail (the reimbursement bank
// account is kept hidden and sent back unchanged). Accepted only when the service took the change.
class CCDlgUserInfo : public CAccountDialog {
    Q_OBJECT
public:
    enum {
        IDC_NAME = 1477,
        IDC_EMAIL = 1525,
        IDC_ORGNAME = 1474,
        IDC_DEPARTMENT = 1475,
        IDC_PAYEE = 1468,
        IDC_BANK = 1469,
        IDC_ACCOUNTNO = 1470,
        IDC_MESSAGE = 1471,
        IDC_BANKGROUP = 1682,
        IDC_OK = 1, // the standard confirm and cancel ids
        IDC_CANCEL = 2,
    };

    explicit CCDlgUserInfo(QWidget* parent = nullptr);

public slots:
    void OnBnClickedOK();
};
