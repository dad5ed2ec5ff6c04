#pragma once

#include "expense/tree/ReimbTreeView.h"

class CDlgExpenseMgrWorkArea;
class QMenu;

// The approver's forms of the organisation by month and kind: time nodes from the service, each
// loaded on a worker when it is selected, and a search by form name. Selecting a form shows it in
// the section's other panes; an approved form can be reversed from its context menu.
class CViewExpenseManageTree : public ReimbTreeView {
    Q_OBJECT
public:
    enum {
        IDC_TREE = 1279,
        IDC_SEARCH_EDIT = 1591,
        IDC_SEARCH = 1592,
        IDC_SEARCH_TREE = 1593,
        IDC_EXIT_SEARCH = 1595,
        ID_DEAPPROVE = 32784,
    };
    static const QString kExpenseKind;
    static const QString kTravelKind;

    CViewExpenseManageTree(CDlgExpenseMgrWorkArea* area, QWidget* parent = nullptr);

    // Builds the tree and selects (and so loads) the first time node.
    void OnInitialUpdate();
    void Reload() override;
    void BuildTree(const QString& timeLinked);
    void UpdateFolderIcons(QTreeWidgetItem* item);
    // After the result pane decided form bid: reloads its time node (selecting it again when
    // reselect is set) or repeats the search, then refreshes the node marks.
    void RefreshAfterDecision(int bid, bool reselect);

    // The "反审" menu for an item, or null when the item offers none (tests inspect it).
    QMenu* ContextMenuFor(QTreeWidgetItem* item);

public slots:
    void OnTvnSelchangedTree();
    void OnTvnSelchangedSearchTree();
    void OnMenuDeApprove();

protected:
    std::function<SearchAnswer()> MakeSearch(const QString& text) const override;
    TimeNodeLoader::Fetch MakeFetch(const QString& year, const QString& month) const override;
    void FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid) override;
    void LayoutControls() override;

private:
    void BuildControls();
    // The time-node states (and, with withNodes, the nodes) waited for off the UI thread; false
    // when the wait ended early.
    bool FetchTimeNodes(bool withNodes);
    void AddKindNodes(QTreeWidgetItem* node, int image, int selectedImage);
    // Completes a loaded (or searched) form from the service and shows it in the other panes,
    // unless another selection came meanwhile; false when the wait ended early.
    bool ShowForm(int bid, const QString& title, bool searched);
    ReimbBillRecord* FindSearchedForm(int bid);
    void ShowPanes(const ReimbBillRecord& shown, const QList<InvoiceRecord>& rows, const QString& title);
    QTreeWidgetItem* FormNode(int bid) const;
    void ClearPanes();
    void OnContextMenu(const QPoint& pos);

    CDlgExpenseMgrWorkArea* m_area;
    int m_nFormRequest = 0; // the latest form shown or cleared; an older answer is dropped
};
