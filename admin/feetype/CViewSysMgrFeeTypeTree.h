#pragma once

#include "core/config/FeeTypeInfo.h"

#include <QWidget>

class CGdipButton;
class CViewSysMgrFeeTypeList;
class QTreeWidget;
class QTreeWidgetItem;

// The left pane of the fee-type page: the tree "费用类型" of the organisation's fee types with the
// add, rename and delete buttons. Every change sends the whole fee-type list and, once the cloud
// took it, reloads the organisation's invoice settings; nothing changes here before that.
class CViewSysMgrFeeTypeTree : public QWidget {
    Q_OBJECT
public:
    explicit CViewSysMgrFeeTypeTree(QWidget* parent = nullptr);

    // The rule list of the same page, which shows the selected fee type.
    void SetRuleList(CViewSysMgrFeeTypeList* list) { m_pRuleList = list; }

    void ReloadTree();
    // Saves edited rules of one fee type (the rule list's apply).
    void ApplyFeeTypeRules(const FeeTypeInfo& feeType);
    QTreeWidget* Tree() const { return m_tree; }

public slots:
    void OnBnClickedAdd();
    void OnBnClickedModify();
    void OnBnClickedDelete();
    void OnTvnSelchangedTree();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    // Sends a changed list; on success reloads the settings and the tree, else shows why.
    bool SaveFeeTypes(const QList<FeeTypeInfo>& feeTypes);
    void SelectChildNamed(const QString& name);
    void EnableEditButtons(bool enable);

    CGdipButton* m_btnAdd;
    CGdipButton* m_btnModify;
    CGdipButton* m_btnDelete;
    QTreeWidget* m_tree;
    CViewSysMgrFeeTypeList* m_pRuleList = nullptr;
};
