/*
 * Base of the approver's table panes: SetBill stores the form and shows or hides the hosted page,
 * leaving the drawing to ShowOnPage. LayoutPage keeps the page 5 pixels inside on every resize and
 * tells the derived pane through PageMoved; event passes a forwarded Ctrl+Enter to the result
 * pane.
 */
#include "expense/approval/ApprovalTablePane.h"

#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/workarea/SectionWidgets.h"
#include "shell/WindowMessages.h"

ApprovalTablePane::ApprovalTablePane(CDlgExpenseMgrWorkArea* area, QWidget* parent, const char* name)
    : QWidget(parent), m_area(area)
{
    setObjectName(QLatin1String(name));
    MakeWhite(this);
}

void ApprovalTablePane::SetPage(QWidget* page)
{
    m_page = page;
    m_page->show();
    LayoutPage();
}

void ApprovalTablePane::SetBill(ReimbBillRecord record)
{
    m_record = std::move(record);
    // The record is kept even before a page exists, so Bill() returns it.
    if (!m_page)
        return;
    if (m_record.userName.isEmpty()) {
        m_page->hide();
        return;
    }
    m_page->show();
    ShowOnPage(m_record);
}

void ApprovalTablePane::LayoutPage()
{
    if (!m_page)
        return;
    m_page->setGeometry(rect().adjusted(5, 5, -5, -5));
    PageMoved();
    m_page->update();
}

void ApprovalTablePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

bool ApprovalTablePane::event(QEvent* event)
{
    if (event->type() != WM_FORWARD_SHORTCUT)
        return QWidget::event(event);
    const auto* message = static_cast<AppMessageEvent*>(event);
    if (message->WParam() == Qt::Key_Control && message->LParam() == Qt::Key_Return)
        if (CViewExpenseManageCheckResult* result = ApprovalResult(m_area))
            result->PassFromShortcut();
    // Any forwarded shortcut is taken as handled, acted on or not.
    return true;
}
