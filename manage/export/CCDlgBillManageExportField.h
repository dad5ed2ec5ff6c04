#pragma once

#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceFieldItem.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class CListCtrlCl;
class QComboBox;

// "选择命名字段": for each invoice type, which fields make up an exported file's name and in which
// order (the organisation's naming template). Edits go straight into the settings object; Save
// stores the template on the cloud service, Cancel reloads the stored one.
class CCDlgBillManageExportField : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdType = 1272, kIdCandidate = 1273, kIdSelected = 1274, kIdAdd = 1275,
                         kIdRemove = 1276, kIdUp = 1277, kIdDown = 1278, kIdSave = 1, kIdCancel = 2;

    explicit CCDlgBillManageExportField(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    CListCtrlCl* m_listCandidate;
    CListCtrlCl* m_listSelected;
    QComboBox* m_comboType;
    QStringList m_vecExtraKeys;
    QStringList m_vecExtraLabels;
    QList<InvoiceFieldItem> m_vecCandidateFields;
    int m_nNamingMode = 0; // sent on Save: 0 custom naming, 1 default naming; set by the opener

public slots:
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedAdd();
    void OnBnClickedRemove();
    void OnBnClickedUp();
    void OnBnClickedDown();
    void OnCbnSelchangeType();

protected:
    void reject() override;

private:
    void OnInitDialog();
    void InitList(CListCtrlCl* list);
    void FillTypeCombo();
    void BuildCandidateFields();
    void BuildSelectedFields();
    static void FillList(CListCtrlCl* list, const QList<InvoiceFieldItem>& fields);
    // Copies the chosen fields into the naming template's item of the type shown.
    void WriteBack();
    void MoveSelected(int step);
    static void Select(CListCtrlCl* list, int row);

    // The naming template as it was at opening, restored by Cancel.
    QList<ExportTemplateInfo> m_savedNaming;
    QList<InvoiceFieldItem> m_savedNamingFields;
};
