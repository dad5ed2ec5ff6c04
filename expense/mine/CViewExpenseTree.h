#pragma once

#include "expense/tree/ReimbTreeItems.h"
#include "expense/tree/ReimbTreeView.h"

#include <functional>

class CDlgReimburseBaseInfo;
class CGdipButton;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ExpenseSectionPanes;

// The employee's forms by month: time nodes from the service, each loaded on a worker when it is
// selected; new, modify, delete and search. Selecting a form shows it in the section's other panes.
class CViewExpenseTree : public ReimbTreeView {
    Q_OBJECT
public:
    enum {
        IDC_NEW = 1215,
        IDC_MODIFY = 1216,
        IDC_DELETE = 1217,
        IDC_TREE = 1218,
        IDC_SEARCH_EDIT = 1588,
        IDC_SEARCH = 1589,
        IDC_SEARCH_TREE = 1590,
        IDC_EXIT_SEARCH = 1594,
    };
    // Item data of form nodes: the bid; of time nodes: the node's own key for its loads.
    static constexpr int kBidRole = kReimbBidRole;

    CViewExpenseTree(ExpenseSectionPanes* panes, QWidget* parent = nullptr);

    // Builds the tree and selects (and so loads) the current month.
    void OnInitialUpdate();
    void Reload() override;
    void BuildTree(const QString& timeLinked, const QString& wanted);
    void UpdateNodeIcons(QTreeWidgetItem* item);
    void RefreshSelectedForm();
    // After a submission or withdrawal: reselects the form through a reload, refreshes the
    // node marks. False when the repeated search failed.
    bool ReloadAfterStateChange(int bid);

    // How the new and modify buttons run the base-info dialog (tests answer it).
    using DialogRunner = std::function<int(CDlgReimburseBaseInfo& dialog)>;
    static void SetDialogRunner(DialogRunner runner);

    // The local month as a time-node text ("%d-%d"); tests may pin it.
    static QString CurrentMonthNode();

    CGdipButton* NewButton() const { return m_btnNew; }
    CGdipButton* ModifyButton() const { return m_btnModify; }
    CGdipButton* DeleteButton() const { return m_btnDelete; }
    int ItemLevel(const QTreeWidgetItem* item) const;

public slots:
    void OnBnClickedNew();
    void OnBnClickedModify();
    void OnBnClickedDelete();
    void OnTvnSelchangedTree();
    void OnTvnSelchangedSearchTree();

protected:
    std::function<SearchAnswer()> MakeSearch(const QString& text) const override;
    TimeNodeLoader::Fetch MakeFetch(const QString& year, const QString& month) const override;
    void FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid) override;
    void LayoutControls() override;

private:
    void BuildControls();
    QTreeWidgetItem* AddTimeNode(const QString& text, bool first);
    void UpdateButtons(int state);
    void ClearPanes();
    void ShowPanes(const ReimbBillRecord& form, const QList<InvoiceRecord>& rows, const QString& title);
    void ShowForm(int bid, const QString& text);
    // The selected form of the active tree (null and a message when none).
    QTreeWidgetItem* SelectedFormItem();
    ReimbBillRecord* FindLoaded(int bid);
    ReimbBillGroup* GroupOf(int bid);
    // The form the modify button works on: the loaded one, or in search mode the first of its
    // search group.
    ReimbBillRecord* ModifiableForm(int bid);
    QTreeWidgetItem* FindFormItem(int bid) const;
    // Fetches the time nodes off the UI thread and takes them (the text only when keepText);
    // false when the view went or the program ends during the wait.
    bool AwaitTimeNodes(bool keepText = true);
    // Shows the form of a search result or a loaded one once its records arrived; nothing when
    // another selection came meanwhile.
    void ShowFetchedForm(int bid, const QString& text, bool searchResult);
    // After the base-info dialog created or changed a form: its month (or the search) again.
    void ShowChangedForm(int bid, const QString& timeNode, bool selectInSearch);

    ExpenseSectionPanes* m_panes;
    CGdipButton* m_btnNew;
    CGdipButton* m_btnModify;
    CGdipButton* m_btnDelete;

    int m_nButtonHeight = 0;
    quint64 m_formShows = 0; // a form's records land only when no later selection came
};
