/*
 * Wraps a read-only reimbursement form page in an approval table pane, filling that page from each
 * record given to ShowOnPage and refreshing its scroll range whenever the pane reports that the
 * page moved.
 */
#include "expense/approval/CViewExpenseManageMainTable.h"

#include "expense/pages/CPageBillinputReimMain.h"

CViewExpenseManageMainTable::CViewExpenseManageMainTable(CDlgExpenseMgrWorkArea* area, QWidget* parent)
    : ApprovalTablePane(area, parent, "CViewExpenseManageMainTable"),
      m_pageMain(new CPageBillinputReimMain(this))
{
    m_pageMain->SetReadOnly(true);
    SetPage(m_pageMain);
}

void CViewExpenseManageMainTable::ShowOnPage(const ReimbBillRecord& record)
{
    m_pageMain->SetData(record);
}

void CViewExpenseManageMainTable::PageMoved()
{
    m_pageMain->UpdateScrollRange();
}
