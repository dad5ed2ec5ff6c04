#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QWidget>

class CDlgExpenseMgrWorkArea;

// What the approver's two table panes share: one hosted page kept 5 pixels inside the pane,
// hidden without a form, and Ctrl+Enter from the page passed on to the result pane.
class ApprovalTablePane : public QWidget {
    Q_OBJECT
public:
    // Shows a form, or hides the page for a record without a userName.
    void SetBill(ReimbBillRecord record);
    const ReimbBillRecord& Bill() const { return m_record; }
    QWidget* Page() const { return m_page; }
    void LayoutPage();

protected:
    ApprovalTablePane(CDlgExpenseMgrWorkArea* area, QWidget* parent, const char* name);
    // Called by the derived pane's constructor with its page.
    void SetPage(QWidget* page);
    virtual void ShowOnPage(const ReimbBillRecord& record) = 0;
    virtual void PageMoved() {}

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgExpenseMgrWorkArea* m_area;
    QWidget* m_page = nullptr;
    ReimbBillRecord m_record;
};
