#pragma once

#include "core/config/FeeTypeInfo.h"

#include <QList>
#include <QScrollArea>

class CViewSysMgrFeeTypeTree;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The right pane of the fee-type page: the rules of the selected fee type, one group per rule
// stacked in a scrolling area, with the strip below the last group that adds and removes rules
// and applies the edits (the tree saves them). The rule "发票类型" lists invoice types as check
// boxes; every other rule lists the accepted values of its field as comma-separated text.
class CViewSysMgrFeeTypeList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kFirstRowId = 17024;
    static constexpr int kFirstCheckCounter = 500;

    explicit CViewSysMgrFeeTypeList(QWidget* parent = nullptr);

    void SetTree(CViewSysMgrFeeTypeTree* tree) { m_pTree = tree; }
    void LoadFeeType(FeeTypeInfo feeType);
    const FeeTypeInfo& FeeType() const { return m_feeType; }
    // The number of grid rows of the invoice-type boxes for a number of types.
    static int TypeGridRows(int typeCount) { return typeCount / 5 + 1; }

public slots:
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnBnClickedApply();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // The controls of one rule's group.
    struct RuleRow {
        QList<QWidget*> controls;
        QList<QCheckBox*> typeChecks; // the rule "发票类型"
        QLineEdit* values = nullptr;  // any other rule
    };

    void ClearRuleRows();
    void AddRuleRow(const FeeTypeRule& rule);
    void LayoutEditStrip();
    void UpdateScrollSizes();
    QWidget* NextRowControl(QWidget* control);
    void ApplyRights();
    QList<QWidget*> StripControls() const;

    QWidget* m_content;
    FeeTypeInfo m_feeType;
    QList<RuleRow> m_rows;
    int m_nRowTop = 20;
    int m_nContentBottom = 0;
    int m_nRowCounter = 0;
    int m_nCheckCounter = kFirstCheckCounter;
    QPushButton* m_btnApply;  // 1416
    QGroupBox* m_groupStrip;  // 1417
    QLabel* m_labelField;     // 1418
    QComboBox* m_comboField;  // 1419
    QPushButton* m_btnAdd;    // 1420
    QPushButton* m_btnDelete; // 1421
    CViewSysMgrFeeTypeTree* m_pTree = nullptr;
};
