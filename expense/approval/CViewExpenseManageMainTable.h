/*
 * Declares the pane that owns one form page, created in its constructor and installed with
 * SetPage; FormPage exposes that page, and the two overrides fill and scroll it.
 */
#pragma once

#include "expense/approval/ApprovalTablePane.h"

class CPageBillinputReimMain;

// The approver's drawn reimbursement form of the selected form.
class CViewExpenseManageMainTable : public ApprovalTablePane {
    Q_OBJECT
public:
    CViewExpenseManageMainTable(CDlgExpenseMgrWorkArea* area, QWidget* parent = nullptr);
    CPageBillinputReimMain* FormPage() const { return m_pageMain; }

protected:
    void ShowOnPage(const ReimbBillRecord& record) override;
    void PageMoved() override;

private:
    CPageBillinputReimMain* m_pageMain;
};
