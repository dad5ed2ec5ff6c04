/*
 * Registers the two reimbursement sections with SectionFactory, each with create, refresh and
 * beforeHide hooks that cast the window back to its work area. Before that it plugs in the list
 * factory of the my-forms area, the print action of the show-table view and the approval pane
 * factory.
 */
#include "expense/ExpenseSections.h"

#include "expense/approval/ApprovalPanes.h"
#include "expense/mine/CViewExpenseList.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/print/ReimbFormPrinter.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"
#include "expense/workarea/CDlgExpenseWorkArea.h"
#include "expense/workarea/WaitBadge.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/SectionFactory.h"

namespace {

// New bank details of the signed-in user show on the drawn form at once.
void RedrawOnUserInfoChange(CQuorvaneDoc* doc, CDlgExpenseWorkArea* area)
{
    // Without a document there is no toolbar to follow, so the form is not redrawn on user
    // changes.
    if (!doc)
        return;
    // Only the first toolbar among the document's views is connected.
    for (QWidget* view : doc->Views())
        if (auto* toolbar = qobject_cast<CViewToolBar*>(view)) {
            // The area is the context object, so the connection ends with it.
            QObject::connect(toolbar, &CViewToolBar::UserInfoChanged, area, [area] {
                const ExpenseSectionPanes& panes = area->Panes();
                // Only a CViewExpenseList carries the form and its rows; any other list, or none,
                // skips the redraw.
                auto* list = panes.list ? dynamic_cast<CViewExpenseList*>(panes.list) : nullptr;
                if (panes.tables && list)
                    panes.tables->RefreshReimTables(true, list->Form(), list->AllRows());
            });
            return;
        }
}

} // namespace

void RegisterExpenseSections()
{
    CDlgExpenseWorkArea::SetListFactory([](ExpenseSectionPanes* panes, CQuorvaneDoc*, QWidget* parent) {
        return static_cast<IExpenseFormList*>(new CViewExpenseList(panes, parent));
    });
    CViewExpenseShowTable::SetPrintAction([](CViewExpenseShowTable& view) {
        ReimbFormPrinter(view.Record(), view.Rows(), view.Record().invoices).Run(&view);
    });
    SectionHooks mine;
    mine.create = [](CQuorvaneDoc* doc, QWidget* parent) -> QWidget* {
        auto* area = new CDlgExpenseWorkArea(doc, parent);
        area->Panes().tables->SetBadgeRefresh([doc] { RefreshWaitBadgeOf(doc); });
        RedrawOnUserInfoChange(doc, area);
        return area;
    };
    mine.refresh = [](QWidget* window) { static_cast<CDlgExpenseWorkArea*>(window)->Refresh(); };
    mine.beforeHide = [](QWidget* window) { static_cast<CDlgExpenseWorkArea*>(window)->HideStatePopup(); };
    SectionFactory::Instance().Register(SectionKind::MyReimbursements, std::move(mine));

    // The approval pane factory is set here, before the create hook below can build any approver
    // area.
    RegisterApprovalPanes();
    SectionHooks approval;
    approval.create = [](CQuorvaneDoc* doc, QWidget* parent) -> QWidget* {
        return new CDlgExpenseMgrWorkArea(doc, parent);
    };
    approval.refresh = [](QWidget* window) { static_cast<CDlgExpenseMgrWorkArea*>(window)->Refresh(); };
    approval.beforeHide = [](QWidget* window) { static_cast<CDlgExpenseMgrWorkArea*>(window)->HidePanes(); };
    SectionFactory::Instance().Register(SectionKind::Approval, std::move(approval));
}
