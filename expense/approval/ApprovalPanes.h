#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <functional>

class CDlgExpenseMgrWorkArea;
class CViewExpenseManageCheckResult;
class CViewExpenseManageDetailTable;
class CViewExpenseManageList;
class CViewExpenseManageMainTable;
class CViewExpenseManageTree;
class QWidget;

// The panes of the approver's section reach each other through its work area; each is null while
// it does not exist.
CViewExpenseManageTree* ApprovalTree(CDlgExpenseMgrWorkArea* area);
CViewExpenseManageList* ApprovalList(CDlgExpenseMgrWorkArea* area);
CViewExpenseManageCheckResult* ApprovalResult(CDlgExpenseMgrWorkArea* area);
CViewExpenseManageMainTable* ApprovalMainTable(CDlgExpenseMgrWorkArea* area);
CViewExpenseManageDetailTable* ApprovalDetailTable(CDlgExpenseMgrWorkArea* area);

// What the approval section borrows from screens it cannot link (the invoice details viewer), and
// the badge refresh tests replace.
struct ApprovalHooks {
    // Runs the details viewer on an invoice of a form: the invoice, every row of the form (for its
    // attachments) and the form's invoices (for paging).
    std::function<void(QWidget* parent, const InvoiceRecord& invoice, const QList<InvoiceRecord>& rows,
                       const QList<InvoiceRecord>& invoices)>
        showDetails;
    // Refreshes the toolbar's pending-approval badge; unset, the document's toolbar does.
    std::function<void(CDlgExpenseMgrWorkArea& area)> refreshBadge;
};
void SetApprovalHooks(ApprovalHooks hooks);
const ApprovalHooks& GetApprovalHooks();

// Fills the approval section's pane factory with the panes above.
void RegisterApprovalPanes();
