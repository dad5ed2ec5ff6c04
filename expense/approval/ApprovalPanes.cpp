/*
 * Gives typed access to the approver's panes, holds the approval hooks and fills the work area's
 * pane factory. Each lookup reads one QWidget* member of the area's panes and qobject_casts it,
 * giving null for a null area, a missing pane or a pane of another type. The factory's action
 * hooks reach panes through these lookups and do nothing when the pane is missing.
 */
#include "expense/approval/ApprovalPanes.h"

#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageDetailTable.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/CViewExpenseManageMainTable.h"
#include "expense/approval/CViewExpenseManageTree.h"
#include "expense/print/ReimbFormPrinter.h"
#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"

namespace {

ApprovalHooks& Hooks()
{
    // A function-local static, made on first use by either the setter or the getter.
    static ApprovalHooks hooks;
    return hooks;
}

// member picks which of the panes' fields is read, e.g. &ApprovalSectionPanes::tree.
template <class Pane> Pane* PaneOf(CDlgExpenseMgrWorkArea* area, QWidget* ApprovalSectionPanes::*member)
{
    return area ? qobject_cast<Pane*>(area->Panes().*member) : nullptr;
}

} // namespace

CViewExpenseManageTree* ApprovalTree(CDlgExpenseMgrWorkArea* area)
{
    return PaneOf<CViewExpenseManageTree>(area, &ApprovalSectionPanes::tree);
}

CViewExpenseManageList* ApprovalList(CDlgExpenseMgrWorkArea* area)
{
    return PaneOf<CViewExpenseManageList>(area, &ApprovalSectionPanes::list);
}

CViewExpenseManageCheckResult* ApprovalResult(CDlgExpenseMgrWorkArea* area)
{
    return PaneOf<CViewExpenseManageCheckResult>(area, &ApprovalSectionPanes::result);
}

CViewExpenseManageMainTable* ApprovalMainTable(CDlgExpenseMgrWorkArea* area)
{
    return PaneOf<CViewExpenseManageMainTable>(area, &ApprovalSectionPanes::mainTable);
}

CViewExpenseManageDetailTable* ApprovalDetailTable(CDlgExpenseMgrWorkArea* area)
{
    return PaneOf<CViewExpenseManageDetailTable>(area, &ApprovalSectionPanes::detailTable);
}

void SetApprovalHooks(ApprovalHooks hooks)
{
    // Replaces every hook at once: a field left empty in hooks clears the one set before.
    Hooks() = std::move(hooks);
}

const ApprovalHooks& GetApprovalHooks()
{
    return Hooks();
}

void RegisterApprovalPanes()
{
    ApprovalPaneFactory factory;
    factory.list = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) -> QWidget* {
        return new CViewExpenseManageList(&area, parent);
    };
    factory.result = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) -> QWidget* {
        return new CViewExpenseManageCheckResult(&area, parent);
    };
    factory.mainTable = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) -> QWidget* {
        return new CViewExpenseManageMainTable(&area, parent);
    };
    factory.detailTable = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) -> QWidget* {
        return new CViewExpenseManageDetailTable(&area, parent);
    };
    factory.tree = [](CDlgExpenseMgrWorkArea& area, QWidget* parent) -> QWidget* {
        auto* tree = new CViewExpenseManageTree(&area, parent);
        // Only the tree gets its initial update at creation.
        tree->OnInitialUpdate();
        return tree;
    };
    factory.reload = [](CDlgExpenseMgrWorkArea& area) {
        if (CViewExpenseManageTree* tree = ApprovalTree(&area))
            tree->Reload();
    };
    factory.hideReview = [](CDlgExpenseMgrWorkArea& area) {
        if (CViewExpenseManageList* list = ApprovalList(&area))
            list->HideReview();
    };
    factory.pass = [](CDlgExpenseMgrWorkArea& area) {
        if (CViewExpenseManageCheckResult* result = ApprovalResult(&area))
            result->PassFromShortcut();
    };
    factory.printStrip = [](CDlgExpenseMgrWorkArea& area) {
        const CViewExpenseManageTitle* strip = area.Panes().title;
        // Prints only with a title strip holding a form that has a userName, the same test the
        // table panes use to show a form.
        if (strip && !strip->Bill().userName.isEmpty())
            ReimbFormPrinter(strip->Bill(), strip->Rows(), strip->Invoices()).Run(&area);
    };
    // Set on the work area class, so areas created afterwards build their panes with these
    // lambdas.
    CDlgExpenseMgrWorkArea::SetPaneFactory(std::move(factory));
}
