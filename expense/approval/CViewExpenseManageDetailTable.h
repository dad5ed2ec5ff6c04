/*
 * Declares the approval pane that shows a form's details through a CPageBillinputReimDetail page,
 * which it creates as its child and exposes through DetailPage.
 */
#pragma once

#include "expense/approval/ApprovalTablePane.h"

class CPageBillinputReimDetail;

// The approver's detail table of the selected form.
class CViewExpenseManageDetailTable : public ApprovalTablePane {
    Q_OBJECT
public:
    CViewExpenseManageDetailTable(CDlgExpenseMgrWorkArea* area, QWidget* parent = nullptr);
    CPageBillinputReimDetail* DetailPage() const { return m_pageDetail; }

protected:
    void ShowOnPage(const ReimbBillRecord& record) override;

private:
    CPageBillinputReimDetail* m_pageDetail;
};
