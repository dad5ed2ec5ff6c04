#pragma once

#include "admin/pages/CSettingsPage.h"

class CGdipButton;
class CListCtrlCl;
class QCheckBox;
class QLabel;
class QPushButton;
class Restrict_Edit;
struct TitleFieldInfo;

// The tab "自定义字段": up to five custom fields of the organisation, each with a key the cloud
// hands out ("mome" and a number) and a name. Edits stay on the page until the save, which sends
// the switch and the names and then brings the custom list columns into step.
class CPageSysManageCustomField : public CSettingsPage {
    Q_OBJECT
public:
    static constexpr int kMaxFields = 5;
    static constexpr int kMaxNameLength = 10;

    explicit CPageSysManageCustomField(QWidget* parent = nullptr);

    void ReloadPage() override;

    // The number after "mome" in a key; 0 for a key without "mome".
    static int KeyNumber(const QString& key);
    // The custom list column of a new field.
    static TitleFieldInfo NewCustomColumn(const QString& key, const QString& name);

public slots:
    void OnBnClickedSwitch();
    void OnBnClickedAdd();
    void OnBnClickedModify();
    void OnBnClickedDelete();
    void OnBnClickedSave();
    void OnNMDblclkList(int row, int column);
    void OnEnChangeEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetControlStates(bool on);
    void FillList();
    void EditCell(int row);
    void EndEdit(bool byEnter);
    QString NameCheckFailure(bool checkNames) const;
    void ApplyRights();
    int SetIdOfOrganisation() const;

    QCheckBox* m_checkSwitch;  // 1721
    QLabel* m_labelTemplate;   // 1722
    Restrict_Edit* m_editNew;  // 1726
    QPushButton* m_btnAdd;     // 1723
    QPushButton* m_btnModify;  // 1724
    QPushButton* m_btnDelete;  // 1725
    CListCtrlCl* m_listFields; // 1727
    Restrict_Edit* m_editName; // 1729, over the edited cell
    CGdipButton* m_btnSave;    // 1728
    int m_nEditRow = -1;
};
