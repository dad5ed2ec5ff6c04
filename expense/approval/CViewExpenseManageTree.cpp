/*
 * Drives the approver's form tree. Time nodes and their waiting marks come from the service
 * through a worker wait, and each time node holds an expense kind node and a travel kind node.
 * Selecting a time node starts its load, and FinishLoad then fills the forms under the two kinds.
 * Selecting a form, in the tree or in the search results, fetches its invoices off the UI thread
 * and hands the completed form to the title, list, result, detail and main panes. ShowForm and
 * ClearPanes share m_nFormRequest so that only the latest selection reaches the panes. Node keys,
 * not item pointers, identify nodes across waits, because the tree can be rebuilt during any of
 * them.
 */
#include "expense/approval/CViewExpenseManageTree.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudReply.h"
#include "core/TextUtils.h"
#include "core/widgets/MessageBox.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/approval/CViewExpenseManageDetailTable.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/CViewExpenseManageMainTable.h"
#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "expense/tree/ReimbTreeItems.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"
#include "expense/workarea/SectionWidgets.h"
#include "shell/controls/OffUiCall.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace ReimbTreeIcons;

// These are the labels of the two kind nodes under every time node. AddKindNodes adds expense
// first and travel second, and FinishLoad reads them back in that order as child 0 and child 1.
const QString CViewExpenseManageTree::kExpenseKind = QStringLiteral("费用报销单");
const QString CViewExpenseManageTree::kTravelKind = QStringLiteral("差旅报销单");

CViewExpenseManageTree::CViewExpenseManageTree(CDlgExpenseMgrWorkArea* area, QWidget* parent)
    : ReimbTreeView(parent, "CViewExpenseManageTree",
                    {IDC_TREE, IDC_SEARCH_EDIT, IDC_SEARCH, IDC_SEARCH_TREE, IDC_EXIT_SEARCH},
                    QStringLiteral("员工报销单(查询)")),
      m_area(area)
{
    BuildControls();
}

void CViewExpenseManageTree::BuildControls()
{
    // The custom policy sends right clicks to OnContextMenu, which selects the item before asking
    // ContextMenuFor for its menu.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewExpenseManageTree::OnTvnSelchangedTree);
    connect(m_searchTree, &QTreeWidget::currentItemChanged, this,
            &CViewExpenseManageTree::OnTvnSelchangedSearchTree);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CViewExpenseManageTree::OnContextMenu);
    // Opening a node, by mouse or keyboard, selects and so loads that node.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Selecting emits currentItemChanged, so OnTvnSelchangedTree starts the node's load. The
        // selection is left alone when IsWithinNode holds for the current item and the expanded
        // node.
        if (!IsWithinNode(m_tree->currentItem(), item))
            m_tree->setCurrentItem(item);
        UpdateFolderIcons(m_tree->topLevelItem(0));
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem*) { UpdateFolderIcons(m_tree->topLevelItem(0)); });
}

void CViewExpenseManageTree::LayoutControls()
{
    const QRect r = ContentRect();
    // LayoutSearchRow places the search controls at the top and returns their height; the trees
    // fill the rest of the area, starting 5 pixels lower.
    const int bh = LayoutSearchRow(r, r.top());
    PlaceTrees(r.adjusted(0, bh + 5, 0, 0));
}

void CViewExpenseManageTree::OnInitialUpdate()
{
    // Registers the expense resource collection so that its files can be loaded by path.
    Q_INIT_RESOURCE(expense);
    m_bSearchMode = false;
    ShowActiveTree();
    LayoutControls();
    // The tree is built only when the wait finished; otherwise it stays as it was.
    if (FetchTimeNodes(true))
        BuildTree(m_strTimeLinked);
}

bool CViewExpenseManageTree::FetchTimeNodes(bool withNodes)
{
    struct TimeNodes {
        QMap<QString, int> states;
        QString linked; // empty when the request failed
    };
    // The organisation id is captured by value so that the worker never reads g_CurUser. WaitOffUi
    // yields an empty result when the wait ends early, and in that case neither member changes.
    const auto nodes = WaitOffUi(this, [orgId = g_CurUser.orgId] {
        TimeNodes fetched;
        CHttpsCommon::GetBillTimeNode(orgId, fetched.states, fetched.linked);
        return fetched;
    });
    if (!nodes)
        return false;
    m_timeNodeStates = nodes->states;
    // The node texts change only when withNodes is set. RefreshAfterDecision passes false, so a
    // refresh updates the marks of the existing nodes without replacing the list that BuildTree
    // used.
    if (withNodes)
        m_strTimeLinked = nodes->linked;
    return true;
}

void CViewExpenseManageTree::Reload()
{
    ResetSearch();
    if (FetchTimeNodes(true))
        BuildTree(m_strTimeLinked);
}

void CViewExpenseManageTree::AddKindNodes(QTreeWidgetItem* node, int image, int selectedImage)
{
    AddTreeChild(node, kExpenseKind, image, selectedImage);
    AddTreeChild(node, kTravelKind, image, selectedImage);
}

void CViewExpenseManageTree::BuildTree(const QString& timeLinked)
{
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* root = nullptr;
    {
        // Signals stay blocked while the tree is cleared and filled, so currentItemChanged does
        // not fire for each intermediate item and start loads of half-built nodes.
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
        root = new QTreeWidgetItem(QStringList{QStringLiteral("员工报销单")});
        m_tree->addTopLevelItem(root);
        Set(root, ClosedFolder, OpenFolder);
        // timeLinked holds the node texts separated by '#': for "A#B" the root gets node A and
        // then node B. A node is marked when its state in m_timeNodeStates equals
        // ReimbBillWaiting; a text with no state counts as 0.
        for (const QString& piece : SplitString(QStringLiteral("#"), timeLinked)) {
            const bool marked = m_timeNodeStates.value(piece, 0) == ReimbBillWaiting;
            const int image = marked ? MarkedClosed : ClosedFolder;
            const int selected = marked ? MarkedOpen : OpenFolder;
            QTreeWidgetItem* node = AddTreeChild(root, piece, image, selected);
            // BuildTree never resets this counter, so a key kept from an earlier tree finds no
            // node in FindNodeByKey after a rebuild.
            node->setData(0, kNodeKeyRole, m_nextNodeKey++);
            AddKindNodes(node, image, selected);
            if (!first)
                first = node;
        }
        root->setExpanded(true);
    }
    // The selection is made with signals on, so OnTvnSelchangedTree loads the first time node.
    // When timeLinked gave no nodes, the root is selected instead, which clears the panes. The
    // expansion that follows is silenced so the itemExpanded handler does not run for it.
    QTreeWidgetItem* wanted = first ? first : root;
    m_tree->setCurrentItem(wanted);
    const QSignalBlocker quiet(m_tree);
    wanted->setExpanded(true);
}

void CViewExpenseManageTree::OnTvnSelchangedTree()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    switch (TreeItemLevel(item)) {
    case 2:
        // Level 2 is a time node: its load starts and the panes are cleared. Clearing also raises
        // m_nFormRequest, so a form answer still on its way is dropped.
        StartLoad(item);
        ClearPanes();
        break;
    case 4:
        // Level 4 is a form. When the wait ended early, the method returns before touching the
        // icons.
        if (!ShowForm(item->data(0, kReimbBidRole).toInt(), item->text(0), false))
            return;
        break;
    default:
        ClearPanes();
        break;
    }
    UpdateFolderIcons(m_tree->topLevelItem(0));
}

TimeNodeLoader::Fetch CViewExpenseManageTree::MakeFetch(const QString& year, const QString& month) const
{
    // Only copies reach the worker: the organisation id read at this point, plus the year and
    // month texts.
    return [orgId = g_CurUser.orgId, year, month] {
        QList<ReimbBillRecord> forms;
        CHttpsCommon::GetBillTimeNodeDetail(orgId, year, month, forms);
        return forms;
    };
}

void CViewExpenseManageTree::FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid)
{
    // Fetched forms are merged first, so they are kept even when a rebuild removed the node during
    // the load.
    MergeLoadedForms(m_forms, fetched);
    QTreeWidgetItem* node = FindNodeByKey(nodeKey);
    if (!node)
        return;
    QTreeWidgetItem* reselect = nullptr;
    QTreeWidgetItem* expense = nullptr;
    QTreeWidgetItem* travel = nullptr;
    {
        const QSignalBlocker quiet(m_tree);
        // Painting is suspended while the kind nodes are recreated and filled. Signals are blocked
        // so that deleting a selected child fires no selection handler.
        m_tree->setUpdatesEnabled(false);
        DeleteChildItems(m_tree, node);
        AddKindNodes(node, ClosedFolder, OpenFolder);
        expense = node->child(0);
        travel = node->child(1);
        for (const ReimbBillRecord& form : ReverseStateRuns(fetched)) {
            // Forms whose type is neither travel nor expense get no node.
            QTreeWidgetItem* kind = form.reimbursementType == ReimbTravelForm    ? travel
                                    : form.reimbursementType == ReimbExpenseForm ? expense
                                                                                 : nullptr;
            if (!kind)
                continue;
            QTreeWidgetItem* item = AddFormNode(kind, form);
            // The matching form is remembered and selected only after the blocker ends. That
            // selection therefore emits currentItemChanged and shows the form.
            if (form.bid == reselectBid)
                reselect = item;
        }
        expense->setExpanded(true);
        travel->setExpanded(true);
        m_tree->setUpdatesEnabled(true);
    }
    if (reselect)
        m_tree->setCurrentItem(reselect);
    UpdateFolderIcons(m_tree->topLevelItem(0));
}

bool CViewExpenseManageTree::ShowForm(int bid, const QString& title, bool searched)
{
    // searched picks where the listed form lives: in the search groups, or in the forms loaded by
    // time node.
    ReimbBillRecord* loaded = searched ? FindSearchedForm(bid) : FindLoadedForm(m_forms, bid);
    // An unknown bid shows nothing but counts as handled, so the caller still refreshes the icons.
    if (!loaded)
        return true;
    // Each call takes a new request number, and ClearPanes raises it too. The check after the wait
    // drops this answer when either of these happened in the meantime.
    const int request = ++m_nFormRequest;
    struct FormAnswer {
        ReimbBillRecord form;
        QList<InvoiceRecord> rows;
    };
    // The worker gets a copy of the listed form; GetReimByBid completes that copy and fills the
    // invoice rows for its bid.
    const auto answer = WaitOffUi(this, [form = *loaded] {
        FormAnswer fetched{form, {}};
        CHttpsCommon::GetReimByBid(fetched.form, fetched.rows, form.bid);
        return fetched;
    });
    if (!answer)
        return false;
    if (request != m_nFormRequest)
        return true; // another form or none was chosen meanwhile
    // The loaded entries are completed where they are now: a load may have replaced them meanwhile.
    if (searched) {
        // Every copy with this bid, in every search group, is replaced.
        for (ReimbBillGroup& group : m_searchResults)
            for (ReimbBillRecord& form : group.bills)
                if (form.bid == bid)
                    form = answer->form;
    } else if (ReimbBillRecord* form = FindLoadedForm(m_forms, bid)) {
        *form = answer->form;
    }
    // The panes get the answer's form and rows, not the stored entry.
    ShowPanes(answer->form, answer->rows, title);
    return true;
}

ReimbBillRecord* CViewExpenseManageTree::FindSearchedForm(int bid)
{
    for (ReimbBillGroup& group : m_searchResults)
        if (ReimbBillRecord* form = FindLoadedForm(group.bills, bid))
            return form;
    return nullptr;
}

void CViewExpenseManageTree::ShowPanes(const ReimbBillRecord& shown, const QList<InvoiceRecord>& rows,
                                       const QString& title)
{
    // Each pane is optional: a pane that the work area lacks is skipped.
    if (CViewExpenseManageTitle* strip = m_area->Panes().title) {
        strip->SetTitle(title);
        strip->ShowStatePicture(shown.reimbursementState);
        strip->SetExamineCount(shown.examineCount);
        strip->SetBill(shown, shown.invoices, rows);
    }
    if (CViewExpenseManageList* list = ApprovalList(m_area))
        list->SetBill(shown, rows);
    if (CViewExpenseManageCheckResult* result = ApprovalResult(m_area)) {
        result->SetBill(shown);
        // The result pane stays open only for a form in the waiting state; any other state locks
        // it.
        result->LockForm(shown.reimbursementState != ReimbBillWaiting);
    }
    if (CViewExpenseManageDetailTable* detail = ApprovalDetailTable(m_area))
        detail->SetBill(shown);
    if (CViewExpenseManageMainTable* main = ApprovalMainTable(m_area))
        main->SetBill(shown);
}

void CViewExpenseManageTree::ClearPanes()
{
    ++m_nFormRequest; // a form still on its way is not shown
    const ReimbBillRecord none = EmptyReimbForm();
    if (CViewExpenseManageTitle* strip = m_area->Panes().title) {
        strip->SetTitle(QString());
        // The title strip gets an empty title, state -1 and a count of 0 as its values for no
        // form.
        strip->ShowStatePicture(-1);
        strip->SetExamineCount(0);
    }
    // The list gets an empty form and no rows, which hides it.
    if (CViewExpenseManageList* list = ApprovalList(m_area))
        list->SetBill(none, {});
    if (CViewExpenseManageCheckResult* result = ApprovalResult(m_area)) {
        result->SetBill(none);
        result->LockForm(true);
    }
    if (CViewExpenseManageDetailTable* detail = ApprovalDetailTable(m_area))
        detail->SetBill(none);
    if (CViewExpenseManageMainTable* main = ApprovalMainTable(m_area))
        main->SetBill(none);
}

// Passes the states kept by the last FetchTimeNodes, together with the waiting state and the form
// level 4.
void CViewExpenseManageTree::UpdateFolderIcons(QTreeWidgetItem* item)
{
    ::UpdateFolderIcons(item, m_timeNodeStates, ReimbBillWaiting, 4);
}

QMenu* CViewExpenseManageTree::ContextMenuFor(QTreeWidgetItem* item)
{
    // Only a level-4 item whose form is among the loaded forms and is approved gets a menu; every
    // other item returns null.
    if (!item || TreeItemLevel(item) != 4)
        return nullptr;
    const ReimbBillRecord* form = FindLoadedForm(m_forms, item->data(0, kReimbBidRole).toInt());
    if (!form || form->reimbursementState != ReimbBillApproved)
        return nullptr;
    // The menu is parented to the tree view, and its one action carries ID_DEAPPROVE and calls
    // OnMenuDeApprove. OnContextMenu runs the menu modally and then deletes it later.
    auto* menu = new QMenu(QStringLiteral("报销单审核"), this);
    QAction* action = menu->addAction(QStringLiteral("反审"));
    action->setData(static_cast<int>(ID_DEAPPROVE));
    connect(action, &QAction::triggered, this, &CViewExpenseManageTree::OnMenuDeApprove);
    return menu;
}

void CViewExpenseManageTree::OnContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item)
        return;
    // The item is selected first, which also loads or shows it. OnMenuDeApprove works on the
    // current item, so this selection comes first.
    m_tree->setCurrentItem(item);
    if (QMenu* menu = ContextMenuFor(item)) {
        menu->exec(m_tree->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    }
}

void CViewExpenseManageTree::OnMenuDeApprove()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || TreeItemLevel(item) != 4)
        return;
    const ReimbBillRecord* form = FindLoadedForm(m_forms, item->data(0, kReimbBidRole).toInt());
    if (!form)
        return;
    // The form's time node key is taken before the wait, because the item and its parents may be
    // deleted while the request runs.
    const int timeNode = item->parent()->parent()->data(0, kNodeKeyRole).toInt();
    // The bid and the user's id and name are copied into the worker; the reply carries the
    // service's code and message.
    const auto reply = WaitOffUi(this, [bid = form->bid, uid = g_CurUser.uid, name = g_CurUser.name] {
        CloudReply sent;
        sent.code = CHttpsCommon::DeApprove(bid, uid, name, sent.message);
        return sent;
    });
    if (!reply)
        return;
    // A refusal shows the service's message and leaves the tree as it is. On success, selecting
    // the time node below starts its load again.
    if (!reply->Succeeded()) {
        ShowMessageBox(this, reply->message, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The form's time node, found again: the tree may have been rebuilt meanwhile.
    if (QTreeWidgetItem* node = FindNodeByKey(timeNode))
        m_tree->setCurrentItem(node);
}

std::function<ReimbTreeView::SearchAnswer()> CViewExpenseManageTree::MakeSearch(const QString& text) const
{
    // Only copies reach the worker; the answer holds the code, the message and the result groups.
    return [orgId = g_CurUser.orgId, text] {
        SearchAnswer answer;
        answer.code = CHttpsCommon::GetBillByBillName(orgId, answer.msg, text, answer.groups);
        return answer;
    };
}

void CViewExpenseManageTree::OnTvnSelchangedSearchTree()
{
    QTreeWidgetItem* item = m_searchTree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // In the search tree, forms sit at level 3; any other item clears the panes.
    if (TreeItemLevel(item) != 3) {
        ClearPanes();
    } else if (!ShowForm(item->data(0, kReimbBidRole).toInt(), item->text(0), true)) {
        return;
    }
    // The main tree's icons are refreshed even when the selection is in the search tree.
    UpdateFolderIcons(m_tree->topLevelItem(0));
}

void CViewExpenseManageTree::RefreshAfterDecision(int bid, bool reselect)
{
    if (!m_bSearchMode) {
        // The decided form's node, found again by its bid: the tree may have changed meanwhile.
        QTreeWidgetItem* decided = FormNode(bid);
        if (reselect && decided)
            SetReselection(bid);
        // Selecting the form's time node starts its load again. If the form's node is gone,
        // nothing is selected and only the marks are refreshed.
        if (decided)
            m_tree->setCurrentItem(decided->parent()->parent());
    } else {
        // In search mode, the decided bid is kept as the search selection and the search runs
        // again. A search that did not finish skips the mark refresh.
        m_nSearchSelection = bid;
        if (!RunSearch())
            return;
    }
    // Only the states are fetched again, so the node list stays as BuildTree made it.
    if (FetchTimeNodes(false))
        UpdateFolderIcons(m_tree->topLevelItem(0));
}

QTreeWidgetItem* CViewExpenseManageTree::FormNode(int bid) const
{
    // Walks from the root through the time nodes and kind nodes to the forms, and returns the
    // first form item with the bid. It returns null when the tree has no root or no such form.
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int n = 0; root && n < root->childCount(); ++n)
        for (int k = 0; k < root->child(n)->childCount(); ++k) {
            QTreeWidgetItem* kind = root->child(n)->child(k);
            for (int i = 0; i < kind->childCount(); ++i)
                if (kind->child(i)->data(0, kReimbBidRole).toInt() == bid)
                    return kind->child(i);
        }
    return nullptr;
}
