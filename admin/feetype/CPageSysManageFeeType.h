#pragma once

#include <QSplitter>

class CViewSysMgrFeeTypeList;
class CViewSysMgrFeeTypeTree;

// The fee types with their rules: the tree on the left (one fifth of the width) and the rule
// list on the right. The settings dialog keeps it without a tab in this edition.
class CPageSysManageFeeType : public QSplitter {
    Q_OBJECT
public:
    explicit CPageSysManageFeeType(QWidget* parent = nullptr);

    CViewSysMgrFeeTypeTree* Tree() const { return m_pTree; }
    CViewSysMgrFeeTypeList* RuleList() const { return m_pList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CViewSysMgrFeeTypeTree* m_pTree;
    CViewSysMgrFeeTypeList* m_pList;
};
