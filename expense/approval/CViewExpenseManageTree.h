#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QMap>
#include <QWidget>

class CDlgExpenseMgrWorkArea;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The approver's forms of the organisation by month and kind: time nodes from the service, each
// loaded on a worker when it is selected, and a search by form name. Selecting a form shows it in
// the section's other panes; an approved form can be reversed from its context menu.
class CViewExpenseManageTree : public QWidget {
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
    void Reload();
    void BuildTree(const QString& timeLinked);
    void BuildSearchTree();
    void UpdateFolderIcons(QTreeWidgetItem* item);
    // After the result pane decided the selected form: reloads its time node (selecting it again
    // when reselect is set) or repeats the search, then refreshes the node marks.
    void RefreshAfterDecision(bool reselect);

    QTreeWidget* MainTree() const { return m_tree; }
    QTreeWidget* SearchTree() const { return m_searchTree; }
    QLineEdit* SearchEdit() const { return m_searchEdit; }
    bool InSearchMode() const { return m_bSearchMode; }
    const QList<ReimbBillRecord>& LoadedForms() const { return m_forms; }
    QTreeWidgetItem* FindTimeNode(const QString& text) const;
    // The "反审" menu for an item, or null when the item offers none (tests inspect it).
    class QMenu* ContextMenuFor(QTreeWidgetItem* item);

public slots:
    void OnBnClickedSearch();
    void OnBnClickedExitSearch();
    void OnTvnSelchangedTree();
    void OnTvnSelchangedSearchTree();
    void OnMenuDeApprove();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void ShowActiveTree();
    void FetchTimeNodes();
    void AddKindNodes(QTreeWidgetItem* node, int image, int selectedImage);
    void StartLoad(QTreeWidgetItem* node);
    void FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched);
    QTreeWidgetItem* FindNodeByKey(int key) const;
    void ShowForm(ReimbBillRecord& form, const QString& title);
    void ClearPanes();
    bool RunSearch();
    void OnContextMenu(const QPoint& pos);

    CDlgExpenseMgrWorkArea* m_area;
    QTreeWidget* m_tree;
    QTreeWidget* m_searchTree;
    QLineEdit* m_searchEdit;
    QPushButton* m_btnSearch;
    QPushButton* m_btnExitSearch;

    bool m_bSearchMode = false;
    QString m_strSearchText;
    int m_nSearchSelection = -1;
    QList<ReimbBillRecord> m_forms;
    QList<ReimbBillGroup> m_searchResults;
    int m_nReselectBid = -1;
    QMap<QString, int> m_loading; // time node -> the key of the node whose load runs
    QMap<QString, int> m_timeNodeStates;
    QString m_strTimeLinked;
    int m_nextNodeKey = 1;
};
