/*
 * A horizontal splitter holding the fee-type tree and the rule list. The constructor wires each to
 * the other, so a selection in the tree loads rules and applied rules return to the tree for
 * saving. Each resize resets the split.
 */
#include "admin/feetype/CPageSysManageFeeType.h"

#include "admin/feetype/CViewSysMgrFeeTypeList.h"
#include "admin/feetype/CViewSysMgrFeeTypeTree.h"

CPageSysManageFeeType::CPageSysManageFeeType(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_pTree(new CViewSysMgrFeeTypeTree(this)),
      m_pList(new CViewSysMgrFeeTypeList(this))
{
    m_pTree->SetRuleList(m_pList);
    m_pList->SetTree(m_pTree);
    setChildrenCollapsible(false);
}

void CPageSysManageFeeType::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // A 20/80 split: at width 1000 with a 5-pixel handle, the sizes are 200 and 795.
    const int left = std::max(0, int(width() * 0.2));
    setSizes({left, std::max(0, width() - left - handleWidth())});
}
