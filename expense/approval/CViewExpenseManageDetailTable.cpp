/*
 * Wraps a reimbursement detail page in the approval table pane. The page is created as a child of
 * the pane and handed to SetPage, and ShowOnPage passes each form record straight to the page's
 * SetData.
 */
#include "expense/approval/CViewExpenseManageDetailTable.h"

#include "expense/pages/CPageBillinputReimDetail.h"

CViewExpenseManageDetailTable::CViewExpenseManageDetailTable(CDlgExpenseMgrWorkArea* area, QWidget* parent)
    : ApprovalTablePane(area, parent, "CViewExpenseManageDetailTable"),
      m_pageDetail(new CPageBillinputReimDetail(this))
{
    SetPage(m_pageDetail);
}

void CViewExpenseManageDetailTable::ShowOnPage(const ReimbBillRecord& record)
{
    m_pageDetail->SetData(record);
}
