#include "expense/approval/CViewExpenseManageTree.h"

#include "cloud/CHttpsCommon.h"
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

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace ReimbTreeIcons;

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
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewExpenseManageTree::OnTvnSelchangedTree);
    connect(m_searchTree, &QTreeWidget::currentItemChanged, this,
            &CViewExpenseManageTree::OnTvnSelchangedSearchTree);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CViewExpenseManageTree::OnContextMenu);
    // Opening a node, by mouse or keyboard, selects and so loads that node.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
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
    const int bh = LayoutSearchRow(r, r.top());
    PlaceTrees(r.adjusted(0, bh + 5, 0, 0));
}

void CViewExpenseManageTree::OnInitialUpdate()
{
    Q_INIT_RESOURCE(expense);
    m_bSearchMode = false;
    ShowActiveTree();
    LayoutControls();
    FetchTimeNodes();
    BuildTree(m_strTimeLinked);
}

void CViewExpenseManageTree::FetchTimeNodes()
{
    m_strTimeLinked.clear();
    CHttpsCommon::GetBillTimeNode(g_CurUser.orgId, m_timeNodeStates, m_strTimeLinked);
}

void CViewExpenseManageTree::Reload()
{
    ResetSearch();
    FetchTimeNodes();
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
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
        root = new QTreeWidgetItem(QStringList{QStringLiteral("员工报销单")});
        m_tree->addTopLevelItem(root);
        Set(root, ClosedFolder, OpenFolder);
        for (const QString& piece : SplitString(QStringLiteral("#"), timeLinked)) {
            const bool marked = m_timeNodeStates.value(piece, 0) == ReimbBillWaiting;
            const int image = marked ? MarkedClosed : ClosedFolder;
            const int selected = marked ? MarkedOpen : OpenFolder;
            QTreeWidgetItem* node = AddTreeChild(root, piece, image, selected);
            node->setData(0, kNodeKeyRole, m_nextNodeKey++);
            AddKindNodes(node, image, selected);
            if (!first)
                first = node;
        }
        root->setExpanded(true);
    }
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
        StartLoad(item);
        ClearPanes();
        break;
    case 4:
        if (ReimbBillRecord* form = FindLoadedForm(m_forms, item->data(0, kReimbBidRole).toInt()))
            ShowForm(*form, item->text(0));
        break;
    default:
        ClearPanes();
        break;
    }
    UpdateFolderIcons(m_tree->topLevelItem(0));
}

TimeNodeLoader::Fetch CViewExpenseManageTree::MakeFetch(const QString& year, const QString& month) const
{
    return [orgId = g_CurUser.orgId, year, month] {
        QList<ReimbBillRecord> forms;
        CHttpsCommon::GetBillTimeNodeDetail(orgId, year, month, forms);
        return forms;
    };
}

void CViewExpenseManageTree::FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid)
{
    MergeLoadedForms(m_forms, fetched);
    QTreeWidgetItem* node = FindNodeByKey(nodeKey);
    if (!node)
        return;
    QTreeWidgetItem* reselect = nullptr;
    QTreeWidgetItem* expense = nullptr;
    QTreeWidgetItem* travel = nullptr;
    {
        const QSignalBlocker quiet(m_tree);
        m_tree->setUpdatesEnabled(false);
        DeleteChildItems(m_tree, node);
        AddKindNodes(node, ClosedFolder, OpenFolder);
        expense = node->child(0);
        travel = node->child(1);
        for (const ReimbBillRecord& form : ReverseStateRuns(fetched)) {
            QTreeWidgetItem* kind = form.reimbursementType == ReimbTravelForm    ? travel
                                    : form.reimbursementType == ReimbExpenseForm ? expense
                                                                                 : nullptr;
            if (!kind)
                continue;
            QTreeWidgetItem* item = AddFormNode(kind, form);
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

void CViewExpenseManageTree::ShowForm(ReimbBillRecord& form, const QString& title)
{
    QList<InvoiceRecord> rows;
    CHttpsCommon::GetReimByBid(form, rows, form.bid);
    const ReimbBillRecord shown = form;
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
        result->LockForm(shown.reimbursementState != ReimbBillWaiting);
    }
    if (CViewExpenseManageDetailTable* detail = ApprovalDetailTable(m_area))
        detail->SetBill(shown);
    if (CViewExpenseManageMainTable* main = ApprovalMainTable(m_area))
        main->SetBill(shown);
}

void CViewExpenseManageTree::ClearPanes()
{
    const ReimbBillRecord none = EmptyReimbForm();
    if (CViewExpenseManageTitle* strip = m_area->Panes().title) {
        strip->SetTitle(QString());
        strip->ShowStatePicture(-1);
        strip->SetExamineCount(0);
    }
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

void CViewExpenseManageTree::UpdateFolderIcons(QTreeWidgetItem* item)
{
    ::UpdateFolderIcons(item, m_timeNodeStates, ReimbBillWaiting, 4);
}

QMenu* CViewExpenseManageTree::ContextMenuFor(QTreeWidgetItem* item)
{
    if (!item || TreeItemLevel(item) != 4)
        return nullptr;
    const ReimbBillRecord* form = FindLoadedForm(m_forms, item->data(0, kReimbBidRole).toInt());
    if (!form || form->reimbursementState != ReimbBillApproved)
        return nullptr;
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
    QString msg;
    if (CHttpsCommon::DeApprove(form->bid, g_CurUser.uid, g_CurUser.name, msg) != 0) {
        ShowMessageBox(this, msg, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    m_tree->setCurrentItem(item->parent()->parent());
}

std::function<ReimbTreeView::SearchAnswer()> CViewExpenseManageTree::MakeSearch(const QString& text) const
{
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
    if (TreeItemLevel(item) != 3) {
        ClearPanes();
    } else {
        const int bid = item->data(0, kReimbBidRole).toInt();
        for (ReimbBillGroup& group : m_searchResults)
            if (ReimbBillRecord* form = FindLoadedForm(group.bills, bid)) {
                ShowForm(*form, item->text(0));
                break;
            }
    }
    UpdateFolderIcons(m_tree->topLevelItem(0));
}

void CViewExpenseManageTree::RefreshAfterDecision(bool reselect)
{
    if (!m_bSearchMode) {
        QTreeWidgetItem* current = m_tree->currentItem();
        if (reselect && current)
            SetReselection(current->data(0, kReimbBidRole).toInt());
        if (current && TreeItemLevel(current) == 4)
            m_tree->setCurrentItem(current->parent()->parent());
    } else {
        QTreeWidgetItem* current = m_searchTree->currentItem();
        m_nSearchSelection = current ? current->data(0, kReimbBidRole).toInt() : -1;
        if (!RunSearch())
            return;
    }
    QString ignored;
    CHttpsCommon::GetBillTimeNode(g_CurUser.orgId, m_timeNodeStates, ignored);
    UpdateFolderIcons(m_tree->topLevelItem(0));
}
