#pragma once

#include "core/records/CompanyInfo.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// "新增企业信息": one company of the organisation. Checks the entries, stores the company on the
// cloud service itself and closes only once the service accepted it; failures stay in the red
// prompt line.
class CDlgCompanySetCompanyAdd : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_ORGNAME = 1096,
        IDC_DUTYNO = 1097,
        IDC_ADDRESS = 1098,
        IDC_MOBILE = 1099,
        IDC_BANK = 1100,
        IDC_ACCOUNT = 1101,
        IDC_OK = 1102,
        IDC_CANCEL = 1103,
        IDC_PROMPT = 1104,
    };

    explicit CDlgCompanySetCompanyAdd(QWidget* parent = nullptr);

    int DoModal();
    QString PromptText() const;
    // The company as entered (after IDOK: as stored), with that setId and an empty e-mail.
    CompanyInfo EnteredCompany(int setId) const;

    QString m_strOrgName;
    QString m_strDutyNo;
    QString m_strAddress;
    QString m_strMobile; // the company's telephone
    QString m_strOpeningBank;
    QString m_strAccountNo;
    int m_nSetId = 0;
    int m_nOrgId = -1; // -1: a new company

public slots:
    void OnBnClickedOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    QLineEdit* AddEdit(int id, const QString& cue);
    // The message of the first failed rule, or empty.
    QString FirstRefusal() const;

    QLineEdit* m_edits[6];
    QLabel* m_pPrompt;
    bool m_bInitialised = false;
};
