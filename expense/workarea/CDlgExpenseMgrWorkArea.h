#pragma once

#include <QWidget>
#include <functional>

class CQuorvaneDoc;
class CViewExpenseManageTitle;
class QSplitter;

// The panes of the approver's section, each null until it exists.
struct ApprovalSectionPanes {
    QWidget* tree = nullptr;
    CViewExpenseManageTitle* title = nullptr;
    QWidget* list = nullptr;
    QWidget* result = nullptr;
    QWidget* mainTable = nullptr;
    QWidget* detailTable = nullptr;
};

class CDlgExpenseMgrWorkArea;

// How the approval screens fill the section. A missing pane maker leaves an empty pane; the tree's
// maker runs last, after every other pane exists.
struct ApprovalPaneFactory {
    using Maker = std::function<QWidget*(CDlgExpenseMgrWorkArea& area, QWidget* parent)>;
    Maker tree, list, result, mainTable, detailTable;
    std::function<void(CDlgExpenseMgrWorkArea& area)> reload;     // the tree's reload
    std::function<void(CDlgExpenseMgrWorkArea& area)> hideReview; // the review popup of the list
    std::function<void(CDlgExpenseMgrWorkArea& area)> pass;       // Ctrl+Enter
    std::function<void(CDlgExpenseMgrWorkArea& area)> printStrip; // the strip's print link
};

// The approver's section: the approval tree on the left; on the right the title strip above the
// invoice list and result pane (left column) and the two table panes (right column).
class CDlgExpenseMgrWorkArea : public QWidget {
    Q_OBJECT
public:
    static void SetPaneFactory(ApprovalPaneFactory factory);

    CDlgExpenseMgrWorkArea(CQuorvaneDoc* doc, QWidget* parent = nullptr);
    ~CDlgExpenseMgrWorkArea() override;

    void Refresh();
    // Hides the windows of their own: the state picture and the review popup.
    void HidePanes();

    CQuorvaneDoc* Document() const { return m_doc; }
    ApprovalSectionPanes& Panes() { return m_panes; }
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* RightSplitter() const { return m_right; }
    QSplitter* LowerSplitter() const { return m_lower; }
    QSplitter* LowerLeftSplitter() const { return m_lowerLeft; }
    QSplitter* LowerRightSplitter() const { return m_lowerRight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* MakePane(const ApprovalPaneFactory::Maker& maker, QSplitter* splitter, const char* name);

    CQuorvaneDoc* m_doc;
    ApprovalSectionPanes m_panes;
    QSplitter* m_outer;
    QSplitter* m_right;
    QSplitter* m_lower;
    QSplitter* m_lowerLeft;
    QSplitter* m_lowerRight;
    bool m_sized = false;
};
