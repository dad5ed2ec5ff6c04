// The month tree of capture dates beside the list.
#include "capture/CViewGetImageScanPro.h"

#include "core/ServerClock.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "store/DatabaseManage_sqlite.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace CaptureIds;

namespace {

// Text of the single top-level node. Choosing it clears the date key, so the list covers every
// date.
const QString kRootText = QStringLiteral("全部数据");

// The year is zero-padded to four digits at positions 0–3 and the month to two digits at 5–6, with
// one character between them and one after. SetTreeKeyFrom and BuildMonthTree read these fixed
// positions back.
QString MonthText(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Counts a node's ancestors: 0 for the top-level node or a null item, 1 for a month, 2 for a day.
int Depth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

// With first set, a node goes to index 0, so nodes added later show above earlier ones.
QTreeWidgetItem* CViewGetImageScanPro::AddTreeNode(QTreeWidgetItem* parent, const QString& text, bool first)
{
    auto* node = new QTreeWidgetItem({text});
    node->setIcon(0, m_treeMonth->property("nodeIcon").value<QIcon>());
    if (!parent)
        m_treeMonth->addTopLevelItem(node);
    else if (first)
        parent->insertChild(0, node);
    else
        parent->addChild(node);
    return node;
}

// The list is cleared first, so it stays empty on failure. Returns -1 only when the off-thread
// read gave no result, and 0 otherwise, even when the store would not open and nothing was found.
int CViewGetImageScanPro::LoadMonthNodes()
{
    m_vecMonths.clear();
    if (!m_doc)
        return 0;
    // Every capture date of the store: read off the window's thread.
    const std::optional<QList<TimeNodeInfo>> months = WaitOffUi(this, [] {
        QList<TimeNodeInfo> found;
        DatabaseManage_sqlite store;
        if (store.ConnDataBase() == 0)
            store.GetCreateDates(found);
        return found;
    });
    if (!months)
        return -1;
    m_vecMonths = *months;
    return 0;
}

// Each month goes to index 0 under the root, and each day to index 0 under its month, so the last
// month and its last day end up on top. lastDay resets for each month: if the last month has no
// days, the root is selected.
void CViewGetImageScanPro::FillMonthTree()
{
    m_treeMonth->clear();
    QTreeWidgetItem* root = AddTreeNode(nullptr, kRootText, false);
    QTreeWidgetItem* lastDay = nullptr;
    QTreeWidgetItem* lastMonth = nullptr;
    for (const TimeNodeInfo& month : m_vecMonths) {
        lastMonth = AddTreeNode(root, MonthText(month.yeared, month.monthed), true);
        lastDay = nullptr;
        for (const QString& day : month.days)
            lastDay = AddTreeNode(
                lastMonth, QStringLiteral("%1.%2").arg(month.monthed, 2, 10, QLatin1Char('0')).arg(day),
                true);
    }
    root->setExpanded(true);
    QTreeWidgetItem* chosen = lastDay ? lastDay : root;
    if (lastDay)
        lastMonth->setExpanded(true);
    m_hSelectedNode = chosen;
    m_treeMonth->setCurrentItem(chosen);
    m_treeMonth->setFocus();
}

void CViewGetImageScanPro::SetTreeKeyFrom(const QTreeWidgetItem* node)
{
    // A month node gives its year from characters 0–3 and its month from character 5 with the last
    // character dropped. A day node takes its year from its parent and splits its own text at the
    // dot.
    switch (Depth(node)) {
    case 0:
        m_filter.year.clear();
        m_filter.month.clear();
        m_filter.day.clear();
        break;
    case 1:
        m_filter.year = node->text(0).left(4);
        m_filter.month = node->text(0).mid(5).chopped(1);
        m_filter.day.clear();
        break;
    default:
        m_filter.year = node->parent()->text(0).left(4);
        m_filter.month = node->text(0).section(u'.', 0, 0);
        m_filter.day = node->text(0).section(u'.', 1);
        break;
    }
}

void CViewGetImageScanPro::SnapTreeBack()
{
    // Blocking the tree's signals keeps the restored selection from reporting a change of its own.
    const QSignalBlocker block(m_treeMonth);
    m_treeMonth->setCurrentItem(m_hSelectedNode);
    m_treeMonth->setFocus();
}

void CViewGetImageScanPro::OnTvnSelchangedMonthTree()
{
    if (IsWorkerBusy() || !m_doc)
        return;
    m_doc->m_pWorkView = this;
    // While the recognition queue still has work, the tree returns to the node already loaded and
    // the list is left as it is.
    if (m_doc->m_queRecognition.HasWork() && m_hSelectedNode) {
        SnapTreeBack();
        return;
    }
    QTreeWidgetItem* node = m_treeMonth->currentItem();
    if (!node)
        return;
    m_bReloadClearsTicks = true;
    m_dlgWaitImport->m_bGoOn = 1;
    ReadFilterTexts();
    // The node and its date key are stored before the reload is requested, because the reload
    // reads them.
    m_hSelectedNode = node;
    SetTreeKeyFrom(node);
    m_dlgWaitImport->m_bBusy = 1;
    RequestReload();
    // A choice made while the wait shows (a worker selected today's node) is loaded by the
    // reload under way, which closes the wait.
    if (!m_dlgWaitImport->isVisible())
        m_dlgWaitImport->DoModal();
}

void CViewGetImageScanPro::BuildMonthTree()
{
    // Selects the server's current day, creating its month and day nodes on top when missing, and
    // sets the filter's date key without reloading. Returns early with no chosen node or when
    // today's day node is already chosen.
    if (!m_hSelectedNode)
        return;
    const QString year = FormatServerTime(0), month = FormatServerTime(1), day = FormatServerTime(2);
    if (Depth(m_hSelectedNode) == 2 && m_filter.year == year && m_filter.month == month &&
        m_filter.day == day)
        return;
    QTreeWidgetItem* root = m_treeMonth->topLevelItem(0);
    if (!root)
        return;
    QTreeWidgetItem* monthNode = nullptr;
    for (int i = 0; i < root->childCount() && !monthNode; ++i) {
        const QString text = root->child(i)->text(0);
        if (text.startsWith(year) && text.mid(5, 2) == month)
            monthNode = root->child(i);
    }
    if (!monthNode)
        monthNode = AddTreeNode(root, MonthText(year.toInt(), month.toInt()), true);
    QTreeWidgetItem* dayNode = nullptr;
    for (int i = 0; i < monthNode->childCount() && !dayNode; ++i) {
        const QString text = monthNode->child(i)->text(0);
        // Day nodes match on a month prefix and the day at positions 3–4.
        if (text.startsWith(month) && text.mid(3, 2) == day)
            dayNode = monthNode->child(i);
    }
    if (!dayNode)
        dayNode = AddTreeNode(monthNode, month + u'.' + day, true);
    m_hSelectedNode = dayNode;
    m_treeMonth->setCurrentItem(dayNode);
    monthNode->setExpanded(true);
    m_treeMonth->setFocus();
    m_filter.year = year;
    m_filter.month = month;
    m_filter.day = day;
}

void CViewGetImageScanPro::SelectMonthTreeTop()
{
    if (QTreeWidgetItem* top = m_treeMonth->topLevelItem(0))
        m_treeMonth->setCurrentItem(top);
}

// Returns an export menu for the node under pos, or nullptr off any node, on the root, or while
// recognition work holds the tree. A clicked root is made current but not stored as the chosen
// node.
QMenu* CViewGetImageScanPro::OnNMRClickMonthTree(const QPoint& pos)
{
    if (!m_doc)
        return nullptr;
    m_doc->m_pWorkView = this;
    if (m_doc->m_queRecognition.HasWork() && m_hSelectedNode) {
        SnapTreeBack();
        return nullptr;
    }
    QTreeWidgetItem* hit = m_treeMonth->itemAt(pos);
    if (!hit)
        return nullptr;
    m_treeMonth->setCurrentItem(hit);
    if (Depth(hit) == 0)
        return nullptr;
    m_hSelectedNode = hit;
    SetTreeKeyFrom(hit);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("treeMenu"));
    connect(menu->addAction(QStringLiteral("导出")), &QAction::triggered, this,
            &CViewGetImageScanPro::OnMenuExportNode);
    return menu;
}

void CViewGetImageScanPro::OnMenuExportNode()
{
    if (!m_doc)
        return;
    OnBnClickedReset();
    LockedClearRecords();
    // Every row of the node: read off the window's thread.
    struct NodeRows {
        bool opened = false;
        int result = 0;
        QList<InvoiceRecord> records;
        int totalRows = 0;
        int pageCount = 0;
    };
    // The filter is copied at this point, after the reset, and every matching row is read at once
    // with kAllPages.
    const std::optional<NodeRows> found = WaitOffUi(this, [filter = m_filter] {
        NodeRows rows;
        DatabaseManage_sqlite store;
        rows.opened = store.ConnDataBase() == 0;
        if (rows.opened)
            rows.result = QueryCapturePage(store, kQueryAllFilters, filter, rows.records, rows.totalRows,
                                           rows.pageCount, kAllPages);
        return rows;
    });
    // No result or no connection ends silently, skipping the second reset.
    if (!found || !found->opened)
        return;
    // The counts are kept even when the query then reports failure.
    m_nTotalRows = found->totalRows;
    m_nPageCount = found->pageCount;
    if (found->result != 1) {
        ShowMessageBox(this, QStringLiteral("数据获取失败，请重试！"));
        return;
    }
    QList<InvoiceRecord> records = found->records;
    // Export rows are numbered from 1 in query order.
    for (int i = 0; i < records.size(); ++i)
        records[i].rowIndex = i + 1;
    ExportTimeNode(records);
    OnBnClickedReset();
}
