#pragma once

#include "cloud/UserInfo.h"
#include "cloud/records/ReimbBillRecord.h"
#include "core/records/CompanyInfo.h"
#include "core/records/DepartmentInfo.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

// Creates a reimbursement form or changes its claimant, kind, month and label. The caller sets
// the inputs, runs it, and on OK reads the bid and the time-node text ("year-month").
class CDlgReimburseBaseInfo : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_INPUT_COMPANY = 1175,
        IDC_INPUT_DEPARTMENT = 1176,
        IDC_INPUT_NAME = 1177,
        IDC_COMPANY = 1178,
        IDC_DEPARTMENT = 1179,
        IDC_CLAIMANT = 1180,
        IDC_KIND = 1181,
        IDC_MONTH = 1298,
        IDC_LABEL = 1554,
        IDC_EXISTS = 1572,
        IDOK_BUTTON = 1183,
        IDCANCEL_BUTTON = 1184,
    };
    explicit CDlgReimburseBaseInfo(QWidget* parent = nullptr);

    // Fills the lists from the service, waiting off the UI thread; the caller runs it once after
    // setting the inputs. False when the wait ended early (the program ends).
    bool OnInitDialog();
    // OnInitDialog, then the modal run (Rejected when the lists never came).
    int Run();

    // Inputs (and, on OK, the chosen records).
    CompanyInfo m_company;       // orgName set by the caller
    UserInfo m_claimant;         // name set by the caller
    DepartmentInfo m_department; // department set by the caller
    QString m_strKind;           // "差旅费报销单" or "费用报销单"
    QString m_strLabel;          // modify: the form's label
    QString m_strBillTime;       // modify: the form's month ("2024-5"), empty for search results
    QString m_strCreateTime;     // modify: the form's creation time, for its year
    int m_nMode = 0;             // 0 create, else modify
    int m_nBid = 0;              // modify: the form; after a create, the new form
    QString m_strInvIds;         // modify: the form's invoice ids joined by ","
    QList<ReimbBillRecord> m_existing;
    // Output: the form's time node.
    QString m_strTimeNode;

    QComboBox* CompanyList() const { return m_cbCompany; }
    QComboBox* DepartmentList() const { return m_cbDepartment; }
    QComboBox* ClaimantList() const { return m_cbClaimant; }
    QComboBox* KindList() const { return m_cbKind; }
    QComboBox* MonthList() const { return m_cbMonth; }
    QLineEdit* LabelEdit() const { return m_editLabel; }
    bool ExistsShown() const;

public slots:
    void OnBnClickedOk();
    void OnCbnSelchangeCompany();
    void OnCbnSelchangeDepartment();
    void OnCbnSelchangeClaimantOrType();
    void OnCbnSelchangeMonth();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FillCompanies(const QList<CompanyInfo>& companies);
    void FillDepartments(const QList<DepartmentInfo>& departments, const QString& given);
    void FillClaimants(const QList<UserInfo>& claimants, const QString& wanted);
    void MakeLabel();
    // The year the form keeps: create mode the current one, modify mode the form's own.
    QString FormYear() const;
    int SelectedOrgId() const;
    int SelectedDepId() const;
    bool Refuse(bool exists, const QString& text = QString());

    QList<CompanyInfo> m_companies;
    QList<DepartmentInfo> m_departments;
    QList<UserInfo> m_claimants;
    QString m_firstCompany, m_firstDepartment, m_firstClaimant, m_firstKind;

    QLabel* m_lblInputCompany;
    QLabel* m_lblInputDepartment;
    QLabel* m_lblInputName;
    QComboBox* m_cbCompany;
    QComboBox* m_cbDepartment;
    QComboBox* m_cbClaimant;
    QComboBox* m_cbKind;
    QComboBox* m_cbMonth;
    QLineEdit* m_editLabel;
    QLabel* m_lblExists;
};
