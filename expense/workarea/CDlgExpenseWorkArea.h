#pragma once

#include "expense/workarea/ExpenseSectionPanes.h"

#include <QWidget>
#include <functional>

class CQuorvaneDoc;
class QSplitter;

// The employee's reimbursement section: the my-forms tree on the left; on the right the title
// strip above the form's invoice list and its tables.
class CDlgExpenseWorkArea : public QWidget {
    Q_OBJECT
public:
    // Makes the invoice list pane; without one the pane stays empty.
    using ListFactory =
        std::function<IExpenseFormList*(ExpenseSectionPanes* panes, CQuorvaneDoc* doc, QWidget* parent)>;
    static void SetListFactory(ListFactory factory);

    CDlgExpenseWorkArea(CQuorvaneDoc* doc, QWidget* parent = nullptr);
    ~CDlgExpenseWorkArea() override;

    // Every later showing: the tree reloads, the state picture shows again.
    void Refresh();
    // Before the section hides: the state picture is a window of its own.
    void HideStatePopup();

    ExpenseSectionPanes& Panes() { return m_panes; }
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* RightSplitter() const { return m_right; }
    QSplitter* LowerSplitter() const { return m_lower; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddShortcuts();

    ExpenseSectionPanes m_panes;
    QSplitter* m_outer;
    QSplitter* m_right;
    QSplitter* m_lower;
    bool m_sized = false;
};
