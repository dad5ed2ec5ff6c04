#pragma once

#include "admin/pages/CSettingsPage.h"
#include "core/config/InvoiceTypeFields.h"
#include "core/records/ExportTemplateInfo.h"

#include <QList>
#include <QMap>
#include <QStringList>

class CGdipButton;
class CListCtrlCl;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

// The tab "导出": the organisation's export templates (invoice types, ordered columns, goods-name
// filter, one row per invoice or per goods line) and the naming of exported files. Every change
// goes to the cloud service; the page then shows the settings object's reloaded copies.
class CPageSysManageFieldExportSet : public CSettingsPage {
    Q_OBJECT
public:
    enum TemplateEditState { None = 0, New = 1, Edit = 2, AfterDelete = 3 };
    // The goods-name list's menu commands, as object names of the menu's actions.
    static constexpr int kCmdGoodsAdd = 32781, kCmdGoodsModify = 32782, kCmdGoodsDelete = 32783;

    explicit CPageSysManageFieldExportSet(QWidget* parent = nullptr);

    void ReloadPage() override;

    TemplateEditState EditState() const { return m_state; }
    int CurrentTemplateId() const { return m_nCurTemplateId; }
    int CurrentTemplateIndex() const { return m_nCurTemplateIndex; }
    const QList<InvoiceFieldItem>& CandidateFields() const { return m_vecCandidateFields; }
    const QList<InvoiceTypeFields>& CheckedTypes() const { return m_vecCheckedTypes; }

    // The candidates offered for the checked types: the extra fields, then each type's fields
    // (list fields by their sub-fields, each (key, label) once, never "companySeal"), then the tax
    // fields when a checked type has a tax rate.
    static QList<InvoiceFieldItem> BuildCandidates(const QList<InvoiceFieldItem>& extras,
                                                   const QList<InvoiceTypeFields>& checkedTypes);

public slots:
    void OnBnClickedAddField();
    void OnBnClickedRemoveField();
    void OnBnClickedMoveUp();
    void OnBnClickedMoveDown();
    void OnNMClickTypeList(int row, int column);
    void OnHdnItemclickTypeList(int column);
    void OnBnClickedNew();
    void OnBnClickedEdit();
    void OnBnClickedDelete();
    void OnCbnSelchangeTemplate(int index);
    void OnBnClickedSave();
    // The goods-name list's context menu for a click at `pos` (viewport coordinates); none
    // when the shown template may not be changed. The caller runs and deletes it.
    QMenu* OnNMRClickGoodsList(const QPoint& pos);
    void OnGoodsNameAdd();
    void OnGoodsNameModify();
    void OnGoodsNameDelete();
    void OnBnClickedEditNaming();
    void OnBnClickedNamingCustom();
    void OnBnClickedNamingDefault();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void LayoutControls();
    void SetUpLists();
    void InitNamingRadios();
    void FillTemplateCombo();
    void ShowFirstTemplate();
    void LoadExtraFields();
    void FillInvoiceTypeList();
    void LoadTemplateTypes();
    void RebuildCandidateFields();
    void FillSelectedFields();
    void FillGoodsNameList();
    void ShowTemplateContent();
    void SetExportRadios(const ExportTemplateInfo* shown);
    void UpdateCheckAllBox();
    void SetComboEditable(bool editable);
    void ApplyEditingRule();
    void SetEditingEnabled(bool enabled);
    void ApplyRights();
    bool SaveNamingMode(int flag);
    void SelectSelectedRow(int row);
    void MoveSelectedField(int step);
    bool ReadGoodsWord(QString& word, const QString& start);

    int ShownTemplateId() const;
    const ExportTemplateInfo* TemplateAtIndex() const;
    const ExportTemplateInfo* TemplateNamed(const QString& name) const;
    static QString WithoutSpaces(const QString& text);

    QGroupBox* m_groupNaming;       // 1720
    QRadioButton* m_radioDefault;   // 1719
    QRadioButton* m_radioCustom;    // 1718
    QPushButton* m_btnEditNaming;   // 1698
    QGroupBox* m_groupTemplate;     // 1562
    QLabel* m_labelName;            // 1563
    QComboBox* m_comboTemplate;     // 1498
    QPushButton* m_btnNew;          // 1501
    QPushButton* m_btnEdit;         // 1502
    QPushButton* m_btnDelete;       // 1503
    QLabel* m_labelTypes;           // 1565
    CListCtrlCl* m_listTypes;       // 1500
    QLabel* m_labelCandidates;      // 1566
    CListCtrlCl* m_listCandidates;  // 1081
    QList<QPushButton*> m_btnMoves; // 1066 → 1067 ← 1068 ↑ 1069 ↓
    QLabel* m_labelSelected;        // 1567
    CListCtrlCl* m_listSelected;    // 1076
    QLabel* m_labelGoods;           // 1569
    CListCtrlCl* m_listGoods;       // 1568
    QRadioButton* m_radioByGoods;   // 1559
    QRadioButton* m_radioByInvoice; // 1560
    CGdipButton* m_btnSave;         // 1133

    QStringList m_vecExtraKeys;
    QStringList m_vecExtraLabels;
    QMap<QString, QString> m_mapCustomFields;
    int m_nCurTemplateId = 0;
    int m_nCurTemplateIndex = 0;
    QList<InvoiceTypeFields> m_vecCheckedTypes;
    QList<InvoiceFieldItem> m_vecCandidateFields;
    TemplateEditState m_state = None;
};
