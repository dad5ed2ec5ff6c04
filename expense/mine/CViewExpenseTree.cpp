/*
 * Shows the signed-in employee's forms as a root, month nodes and forms, and feeds the section's
 * other panes from it. Every service call runs off the UI thread through WaitOffUi, and each
 * result is checked again afterwards, because the tree, m_forms or the search results may have
 * changed during the wait. BuildTree makes the month nodes from the time-node text. Selecting a
 * month starts a load that returns through FinishLoad, and selecting a form fetches its rows for
 * ShowPanes. New and modify run the base-info dialog, then rebuild the month or repeat the search.
 */
#include "expense/mine/CViewExpenseTree.h"

#include "cloud/CHttpsCommon.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/CDlgReimburseBaseInfo.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/IExpenseFormList.h"
#include "expense/mine/ReimbFetch.h"
#include "expense/titles/CViewExpenseTitle.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "expense/tree/ReimbTreeItems.h"
#include "expense/tree/TimeNodeLoader.h"
#include "expense/workarea/ExpenseSectionPanes.h"
#include "expense/workarea/SectionWidgets.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace ReimbTreeIcons;

namespace {

const QString kChooseForm = QStringLiteral("请选择报销单！");

// A time-node reply: a state for each node text, and the node texts joined by '#', which BuildTree
// splits into months.
struct TimeNodes {
    QMap<QString, int> states;
    QString linked; // the text of the last successful request when this one fails
};

// Off the UI thread.
TimeNodes FetchTimeNodes(int uid, const QString& linked)
{
    TimeNodes nodes;
    // The text comes from the lambda's own copy, so the worker never reads the view's member.
    nodes.linked = linked;
    CHttpsCommon::GetTimeNode(uid, nodes.states, nodes.linked);
    return nodes;
}

// The rows go to the panes, while invoices replaces the form's own list in the loaded records.
struct FormRecords {
    QList<InvoiceRecord> rows;     // every record of the form, attachments after their invoices
    QList<InvoiceRecord> invoices; // the form's own invoice list (the old one when the request fails)
};

// Off the UI thread.
FormRecords FetchFormRecords(int bid, const QList<InvoiceRecord>& invoices)
{
    FormRecords records;
    records.invoices = invoices;
    CHttpsCommon::GetReim(bid, records.rows, records.invoices);
    return records;
}

// One runner is shared by every tree view; while it is empty, RunBaseInfo falls back to the
// dialog's own Run.
CViewExpenseTree::DialogRunner& Runner()
{
    static CViewExpenseTree::DialogRunner runner;
    return runner;
}

} // namespace

void CViewExpenseTree::SetDialogRunner(DialogRunner runner)
{
    Runner() = std::move(runner);
}

QString CViewExpenseTree::CurrentMonthNode()
{
    const QDate today = QDate::currentDate();
    // The year and month are joined by a hyphen with no zero padding, so month 3 gives year-3;
    // BuildTree compares this with each time-node text as a plain string.
    return QStringLiteral("%1-%2").arg(today.year()).arg(today.month());
}

CViewExpenseTree::CViewExpenseTree(ExpenseSectionPanes* panes, QWidget* parent)
    : ReimbTreeView(parent, "CViewExpenseTree",
                    {IDC_TREE, IDC_SEARCH_EDIT, IDC_SEARCH, IDC_SEARCH_TREE, IDC_EXIT_SEARCH},
                    QStringLiteral("我的报销单(查询)")),
      m_panes(panes)
{
    // BuildControls connects to the search edit and both trees of the base view, so those must
    // exist once the base constructor returns.
    BuildControls();
}

void CViewExpenseTree::BuildControls()
{
    m_btnNew = MakePictureButton(this, IDC_NEW, 427, QStringLiteral("新建"));
    m_btnModify = MakePictureButton(this, IDC_MODIFY, 429, QStringLiteral("修改"));
    m_btnDelete = MakePictureButton(this, IDC_DELETE, 428, QStringLiteral("删除"));

    connect(m_btnNew, &QAbstractButton::clicked, this, &CViewExpenseTree::OnBnClickedNew);
    connect(m_btnModify, &QAbstractButton::clicked, this, &CViewExpenseTree::OnBnClickedModify);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewExpenseTree::OnBnClickedDelete);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &CViewExpenseTree::OnBnClickedSearch);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewExpenseTree::OnTvnSelchangedTree);
    connect(m_searchTree, &QTreeWidget::currentItemChanged, this,
            &CViewExpenseTree::OnTvnSelchangedSearchTree);
    // Opening a node, by mouse or keyboard, selects and so loads that node.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The view also opens the parents of an item it selects: those stay as they are.
        if (!IsWithinNode(m_tree->currentItem(), item))
            m_tree->setCurrentItem(item);
        // Icons follow the current item, so they are refreshed even when the selection stayed
        // where it was.
        UpdateNodeIcons(m_tree->currentItem());
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem*) { UpdateNodeIcons(m_tree->currentItem()); });
}

void CViewExpenseTree::LayoutControls()
{
    const QRect r = ContentRect();
    const int H = r.height();
    // The 80 × 35 pictures grow with the pane's height, but shrink to keep all three side by side
    // inside a narrow pane.
    const int bw = qMin(static_cast<int>(H * 80 * 0.05 / 35 * 0.8), (r.width() - 10) / 3);
    // For example, height 700 and width 250 give bw = min(64, 80) = 64 and bh = min(28, 28) = 28.
    // At width 130 they give bw = min(64, 40) = 40 and bh = min(28, 17) = 17, which keeps the 80 :
    // 35 shape.
    const int bh = qMin(static_cast<int>(H * 0.05 * 0.8), bw * 35 / 80);
    m_nButtonHeight = bh;
    m_btnNew->setGeometry(r.left(), r.top(), bw, bh);
    m_btnModify->setGeometry(r.left() + bw + 5, r.top(), bw, bh);
    m_btnDelete->setGeometry(r.left() + 2 * bw + 10, r.top(), bw, bh);
    const int y2 = r.top() + bh + 10;
    // The search row starts 10 px below the buttons, and the trees take the rest of the height.
    const int treesTop = y2 + LayoutSearchRow(r, y2) + 10;
    PlaceTrees(QRect(r.left(), treesTop, r.width(), r.top() + r.height() - treesTop));
}

void CViewExpenseTree::OnInitialUpdate()
{
    Q_INIT_RESOURCE(expense);
    ResetSearch();
    LayoutControls();
    // The section's start waits for the time nodes as every later showing does, so that input
    // given meanwhile is discarded; the month's forms then load on a worker.
    if (AwaitTimeNodes())
        BuildTree(m_strTimeLinked, CurrentMonthNode());
}

bool CViewExpenseTree::AwaitTimeNodes(bool keepText)
{
    // The uid and the current text are copied into the worker lambda.
    const std::optional<TimeNodes> nodes = WaitOffUi(
        this, [uid = g_CurUser.uid, linked = m_strTimeLinked] { return FetchTimeNodes(uid, linked); });
    // No value means the wait was abandoned, and the caller leaves the tree as it was.
    if (!nodes)
        return false;
    m_timeNodeStates = nodes->states;
    // With keepText false the old node list stays and only the states change, which lets
    // ReloadAfterStateChange update the marks without rebuilding.
    if (keepText)
        m_strTimeLinked = nodes->linked;
    return true;
}

void CViewExpenseTree::Reload()
{
    ResetSearch();
    if (!AwaitTimeNodes())
        return;
    // The rebuild selects the current month, so the selection made before the reload is not kept.
    BuildTree(m_strTimeLinked, CurrentMonthNode());
}

QTreeWidgetItem* CViewExpenseTree::AddTimeNode(const QString& text, bool first)
{
    // A node whose state is 3 gets the marked folder pictures.
    const bool marked = m_timeNodeStates.value(text, 0) == 3;
    const int image = marked ? MarkedClosed : ClosedFolder;
    const int selected = marked ? MarkedOpen : OpenFolder;
    QTreeWidgetItem* node = AddTreeChild(m_tree->topLevelItem(0), text, image, selected, first);
    // Each node made gets a fresh key. A load that finishes after a rebuild therefore finds no
    // node by its old key, and FinishLoad only merges its forms.
    node->setData(0, kNodeKeyRole, m_nextNodeKey++);
    // OnTvnSelchangedTree ignores items with empty text, so selecting this placeholder does
    // nothing; FinishLoad deletes it with the node's other children.
    AddTreeChild(node, QString(), image, selected); // gives the node its expand button
    return node;
}

void CViewExpenseTree::BuildTree(const QString& timeLinked, const QString& wanted)
{
    QTreeWidgetItem* wantedNode = nullptr;
    {
        // Signals stay blocked while the tree is cleared and filled, so no passing current item
        // starts a load. Only the later setCurrentItem gets through, and as a level-2 item it
        // starts the month's load.
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
        auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("我的报销单")});
        m_tree->addTopLevelItem(root);
        Set(root, ClosedFolder, OpenFolder);
        for (const QString& piece : SplitString(QStringLiteral("#"), timeLinked)) {
            QTreeWidgetItem* node = AddTimeNode(piece, false);
            if (piece == wanted)
                wantedNode = node;
        }
        // A wanted month missing from the service's list is added anyway, with first set, so there
        // is always a node to select. For example, text A#B with wanted C gives three month nodes.
        if (!wantedNode)
            wantedNode = AddTimeNode(wanted, true);
        root->setExpanded(true);
    }
    m_tree->setCurrentItem(wantedNode);
    {
        // The expansion is silenced so the itemExpanded handler does not run; the icons are then
        // updated from the root directly.
        const QSignalBlocker quiet(m_tree);
        wantedNode->setExpanded(true);
    }
    UpdateNodeIcons(m_tree->topLevelItem(0));
}

int CViewExpenseTree::ItemLevel(const QTreeWidgetItem* item) const
{
    return TreeItemLevel(item);
}

void CViewExpenseTree::UpdateButtons(int state)
{
    // Modify and delete are usable only while the state equals ReimbBillNotSubmitted. Both the Qt
    // enabled flag and the button's own m_bDisabled are set, and then the button repaints.
    const bool editable = state == ReimbBillNotSubmitted;
    for (CGdipButton* button : {m_btnModify, m_btnDelete}) {
        button->setEnabled(editable);
        button->m_bDisabled = !editable;
        button->update();
    }
}

void CViewExpenseTree::ShowPanes(const ReimbBillRecord& form, const QList<InvoiceRecord>& rows,
                                 const QString& title)
{
    if (m_panes->title) {
        m_panes->title->SetTitle(title);
        // A form with no uid and no user name, such as the empty form of ClearPanes, shows state
        // -1 instead of its own.
        m_panes->title->ShowStatePicture(form.uid > 0 || !form.userName.isEmpty() ? form.reimbursementState
                                                                                  : -1);
    }
    if (m_panes->list)
        m_panes->list->ShowBill(form, rows);
    if (m_panes->tables)
        m_panes->tables->RefreshReimTables(!form.userName.isEmpty(), form, rows);
}

void CViewExpenseTree::ClearPanes()
{
    // Bumping the counter makes any ShowFetchedForm still waiting drop its result, so an older
    // request cannot refill a cleared pane.
    ++m_formShows;
    ShowPanes(EmptyReimbForm(), {}, QString());
}

void CViewExpenseTree::OnTvnSelchangedTree()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // Level 1 is the root. Level 2 is a month, whose forms load on a worker and arrive in
    // FinishLoad. Anything deeper is a form, shown by its bid.
    switch (ItemLevel(item)) {
    case 1:
        UpdateButtons(0);
        ClearPanes();
        break;
    case 2:
        UpdateButtons(0);
        StartLoad(item);
        ClearPanes();
        break;
    default:
        ShowForm(item->data(0, kBidRole).toInt(), item->text(0));
        break;
    }
}

TimeNodeLoader::Fetch CViewExpenseTree::MakeFetch(const QString& year, const QString& month) const
{
    // The uid is read when the fetch is made, not when it runs.
    return [uid = g_CurUser.uid, year, month] { return FetchMonthForms(uid, year, month); };
}

void CViewExpenseTree::FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid)
{
    // Forms are merged even when the node has gone, so FindLoaded still knows them.
    MergeLoadedForms(m_forms, fetched);
    QTreeWidgetItem* node = FindNodeByKey(nodeKey);
    if (!node)
        return;
    DeleteChildItems(m_tree, node);
    QTreeWidgetItem* reselect = nullptr;
    {
        // Adding is silent. Only the reselected form, if there is one, raises a selection signal
        // and so reaches ShowForm.
        const QSignalBlocker quiet(m_tree);
        for (const ReimbBillRecord& form : ReverseStateRuns(fetched)) {
            QTreeWidgetItem* item = AddFormNode(node, form);
            if (form.bid == reselectBid)
                reselect = item;
        }
    }
    if (reselect)
        m_tree->setCurrentItem(reselect);
}

ReimbBillRecord* CViewExpenseTree::FindLoaded(int bid)
{
    return FindLoadedForm(m_forms, bid);
}

ReimbBillGroup* CViewExpenseTree::GroupOf(int bid)
{
    // The first group that holds the bid wins; the result is null when no search result has it.
    for (ReimbBillGroup& group : m_searchResults)
        for (const ReimbBillRecord& form : group.bills)
            if (form.bid == bid)
                return &group;
    return nullptr;
}

void CViewExpenseTree::ShowForm(int bid, const QString& text)
{
    if (FindLoaded(bid))
        ShowFetchedForm(bid, text, false);
}

void CViewExpenseTree::ShowFetchedForm(int bid, const QString& text, bool searchResult)
{
    // The form is looked up again at each call, because a search or a merge during the wait can
    // replace the lists and leave an older pointer dangling.
    const auto form = [this, bid, searchResult]() -> ReimbBillRecord* {
        ReimbBillGroup* group = searchResult ? GroupOf(bid) : nullptr;
        return searchResult ? (group ? FindLoadedForm(group->bills, bid) : nullptr) : FindLoaded(bid);
    };
    // This number marks the current show. Any later show or ClearPanes increments m_formShows and
    // so outdates it.
    const quint64 show = ++m_formShows;
    const std::optional<FormRecords> records =
        WaitOffUi(this, [bid, invoices = form()->invoices] { return FetchFormRecords(bid, invoices); });
    // Loads and searches may have replaced the records meanwhile: the form is found again by bid.
    if (!records || show != m_formShows || !form())
        return;
    ReimbBillRecord* shown = form();
    // The invoice list from the reply is stored on the form before the panes show it.
    shown->invoices = records->invoices;
    ShowPanes(*shown, records->rows, text);
    UpdateButtons(shown->reimbursementState);
}

void CViewExpenseTree::UpdateNodeIcons(QTreeWidgetItem* item)
{
    UpdateFolderIcons(item, m_timeNodeStates, 3, 3);
}

QTreeWidgetItem* CViewExpenseTree::SelectedFormItem()
{
    QTreeWidgetItem* item = (m_bSearchMode ? m_searchTree : m_tree)->currentItem();
    // Level 3 is a form item in either tree. Anything else shows the choose-a-form message and
    // returns null.
    if (!item || ItemLevel(item) != 3) {
        ShowMessageBox(this, kChooseForm, QMessageBox::Ok, QMessageBox::Critical);
        return nullptr;
    }
    return item;
}

std::function<ReimbTreeView::SearchAnswer()> CViewExpenseTree::MakeSearch(const QString& text) const
{
    return [uid = g_CurUser.uid, text] {
        SearchAnswer answer;
        answer.code = CHttpsCommon::GetMyBillByBillName(uid, answer.msg, text, answer.groups);
        return answer;
    };
}

static int RunBaseInfo(CDlgReimburseBaseInfo& dialog)
{
    // When no runner is set, the dialog runs itself.
    return CViewExpenseTree::DialogRunner(Runner()) ? Runner()(dialog) : dialog.Run();
}

void CViewExpenseTree::OnBnClickedNew()
{
    const QDate today = QDate::currentDate();
    // This month's forms are fetched first and handed to the dialog as m_existing; no dialog opens
    // if the wait was abandoned.
    const std::optional<QList<ReimbBillRecord>> existing = WaitOffUi(
        this, [uid = g_CurUser.uid, year = QString::number(today.year()),
               month = QString::number(today.month())] { return FetchMonthForms(uid, year, month); });
    if (!existing)
        return;
    CDlgReimburseBaseInfo dialog(this);
    dialog.m_existing = *existing;
    dialog.m_company.orgName = g_CurUser.orgName;
    dialog.m_department.department = g_CurUser.department;
    dialog.m_claimant.name = g_CurUser.name;
    dialog.m_strKind = QStringLiteral("费用报销单");
    // Bid 0 starts a new form. After acceptance, the dialog's m_nBid and m_strTimeNode decide what
    // is shown next.
    dialog.m_nBid = 0;
    if (RunBaseInfo(dialog) == QDialog::Accepted)
        ShowChangedForm(dialog.m_nBid, dialog.m_strTimeNode, true);
}

void CViewExpenseTree::ShowChangedForm(int bid, const QString& timeNode, bool selectInSearch)
{
    // In search mode the search runs again, and a new form becomes the search selection. Otherwise
    // the bid is set for reselection, and the tree is rebuilt with timeNode as the wanted month.
    if (m_bSearchMode) {
        if (selectInSearch)
            m_nSearchSelection = bid;
        RunSearch();
        return;
    }
    SetReselection(bid);
    if (AwaitTimeNodes())
        BuildTree(m_strTimeLinked, timeNode);
}

ReimbBillRecord* CViewExpenseTree::ModifiableForm(int bid)
{
    if (!m_bSearchMode)
        return FindLoaded(bid);
    ReimbBillGroup* group = GroupOf(bid);
    return group ? FindLoadedForm(group->bills, bid) : nullptr;
}

void CViewExpenseTree::OnBnClickedModify()
{
    QTreeWidgetItem* item = SelectedFormItem();
    if (!item)
        return;
    const int bid = item->data(0, kBidRole).toInt();
    // Bids of zero or less, and forms no longer known, are ignored.
    if (bid <= 0 || !ModifiableForm(bid))
        return;
    struct Fetched {
        FormRecords records;
        QList<CompanyInfo> companies;
    };
    // The records and the organisation list come in one worker call, and the form is then found
    // again, since the lists may have changed during the wait.
    const std::optional<Fetched> fetched =
        WaitOffUi(this, [bid, invoices = ModifiableForm(bid)->invoices, orgId = g_CurUser.orgId] {
            Fetched f{FetchFormRecords(bid, invoices), {}};
            CHttpsCommon::GetOrganizations(f.companies, orgId);
            return f;
        });
    ReimbBillRecord* form = fetched ? ModifiableForm(bid) : nullptr;
    if (!form)
        return;
    form->invoices = fetched->records.invoices;

    CDlgReimburseBaseInfo dialog(this);
    dialog.m_nMode = 1;
    // GroupOf cannot be null here, because in search mode ModifiableForm found the form through it
    // just before.
    dialog.m_existing = m_bSearchMode ? GroupOf(bid)->bills : m_forms;
    // The company name comes from the organisation whose orgId matches. With several matches the
    // last one wins; with none, the name is left as the dialog had it.
    for (const CompanyInfo& company : fetched->companies)
        if (company.orgId == form->orgId)
            dialog.m_company.orgName = company.orgName;
    dialog.m_department.department = form->department;
    dialog.m_claimant.name = form->userName;
    dialog.m_strKind = form->reimbursementTypeName;
    dialog.m_nBid = bid;
    dialog.m_strLabel = form->billName;
    dialog.m_strBillTime = form->billTime;
    dialog.m_strCreateTime = form->createTime;
    QStringList ids;
    for (const InvoiceRecord& invoice : form->invoices)
        ids << QString::number(invoice.id);
    // The invoice ids are joined by commas; for example, ids 7 and 12 give "7,12".
    dialog.m_strInvIds = ids.join(QLatin1Char(','));
    if (RunBaseInfo(dialog) == QDialog::Accepted)
        ShowChangedForm(dialog.m_nBid, dialog.m_strTimeNode, false);
}

QTreeWidgetItem* CViewExpenseTree::FindFormItem(int bid) const
{
    const QTreeWidgetItem* root = m_tree->topLevelItem(0);
    // Only the forms directly under each month node are searched, and the first item with the bid
    // is returned.
    for (int n = 0; root && n < root->childCount(); ++n)
        for (int f = 0; f < root->child(n)->childCount(); ++f)
            if (QTreeWidgetItem* item = root->child(n)->child(f); item->data(0, kBidRole).toInt() == bid)
                return item;
    return nullptr;
}

void CViewExpenseTree::OnBnClickedDelete()
{
    QTreeWidgetItem* item = SelectedFormItem();
    if (!item)
        return;
    if (ShowMessageBox(this, QStringLiteral("确定删除所选报销单?"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Warning) != QMessageBox::Ok)
        return;
    const int bid = item->data(0, kBidRole).toInt();
    // The delete request runs off the UI thread. A result of 0 means success; any other code is
    // shown as the server's error text.
    const std::optional<int> result = WaitOffUi(this, [bid] { return CHttpsCommon::DeleteBill(bid); });
    if (!result)
        return;
    if (*result != 0) {
        ShowMessageBox(this, GetServerErrorText(*result), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    if (m_bSearchMode) {
        RunSearch();
        return;
    }
    m_forms.removeIf([bid](const ReimbBillRecord& form) { return form.bid == bid; });
    // A load may have rebuilt the month while the service deleted: the form's node is found again.
    item = FindFormItem(bid);
    if (!item)
        return;
    QTreeWidgetItem* node = item->parent();
    // When other forms are left, selecting the month makes it load again, and the reloaded list no
    // longer has the deleted form.
    if (node->childCount() > 1) {
        m_tree->setCurrentItem(node);
        return;
    }
    {
        const QSignalBlocker quiet(m_tree);
        delete item;
        delete node;
        // The tree would quietly make a neighbouring month current, which then opens without
        // loading: the root is current instead, as after a click on it.
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
    // UpdateButtons and ClearPanes run directly because the selection change above was silenced.
    UpdateButtons(0);
    ClearPanes();
}

void CViewExpenseTree::OnTvnSelchangedSearchTree()
{
    QTreeWidgetItem* item = m_searchTree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    if (ItemLevel(item) != 3) {
        UpdateButtons(0);
        ClearPanes();
        return;
    }
    const int bid = item->data(0, kBidRole).toInt();
    // The selection is remembered even when no search group holds the bid.
    m_nSearchSelection = bid;
    if (GroupOf(bid))
        ShowFetchedForm(bid, item->text(0), true);
}

void CViewExpenseTree::RefreshSelectedForm()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent())
        return;
    QString year, month;
    // A root item, or a parent whose text does not split into a year and a month, ends the refresh
    // here.
    if (!SplitTimeNode(item->parent()->text(0), year, month))
        return;
    const int bid = item->data(0, kBidRole).toInt();
    const std::optional<QList<ReimbBillRecord>> fetched =
        WaitOffUi(this, [uid = g_CurUser.uid, year, month] { return FetchMonthForms(uid, year, month); });
    if (!fetched)
        return;
    // The panes take the fresh form only while it is still the one selected.
    item = m_tree->currentItem();
    const bool stillShown = item && item->data(0, kBidRole).toInt() == bid && ItemLevel(item) == 3;
    // Every loaded copy whose bid was fetched takes the month's data but keeps its invoice list.
    // Only the bid that is still selected after the wait reaches the panes.
    for (ReimbBillRecord& loaded : m_forms)
        for (const ReimbBillRecord& form : *fetched) {
            if (form.bid != loaded.bid)
                continue;
            const QList<InvoiceRecord> invoices = loaded.invoices;
            loaded = form;
            loaded.invoices = invoices; // the month's list carries no invoices
            if (form.bid != bid || !stillShown)
                continue;
            // The list pane, when present, takes the header and keeps its rows. Otherwise the
            // tables are redrawn with the rows they already hold.
            if (m_panes->list)
                m_panes->list->SetBillHeader(loaded);
            else if (m_panes->tables)
                m_panes->tables->RefreshReimTables(true, loaded, m_panes->tables->Rows());
        }
}

bool CViewExpenseTree::ReloadAfterStateChange(int bid)
{
    if (!m_bSearchMode) {
        SetReselection(bid);
        QTreeWidgetItem* current = m_tree->currentItem();
        // When the current item is a form, moving to its month is a level-2 selection, which loads
        // that month again.
        if (current && current->parent())
            m_tree->setCurrentItem(current->parent());
    } else if (!RunSearch()) {
        return false;
    }
    // The time nodes come back with keepText false, so only the node states, and with them the
    // marks, change.
    if (!AwaitTimeNodes(false))
        return false;
    UpdateNodeIcons(m_tree->topLevelItem(0));
    return true;
}
