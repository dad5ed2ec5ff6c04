#include "expense/tree/ReimbTreeView.h"

#include "core/widgets/MessageBox.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "expense/tree/ReimbTreeItems.h"
#include "expense/workarea/SectionWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

ReimbTreeView::ReimbTreeView(QWidget* parent, const char* name, const Ids& ids, QString searchRootText)
    : QWidget(parent), m_searchRootText(std::move(searchRootText))
{
    setObjectName(QLatin1String(name));
    MakeWhite(this);
    m_tree = MakeReimbTree(this, ids.tree);
    m_searchTree = MakeReimbTree(this, ids.searchTree);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QString::number(ids.searchEdit));
    m_searchEdit->setPlaceholderText(QStringLiteral("空查询即退出查询"));
    m_btnSearch = new QPushButton(QStringLiteral("查询"), this);
    m_btnSearch->setObjectName(QString::number(ids.search));
    m_btnExitSearch = new QPushButton(QStringLiteral("退出"), this);
    m_btnExitSearch->setObjectName(QString::number(ids.exitSearch));
    connect(m_btnSearch, &QPushButton::clicked, this, &ReimbTreeView::OnBnClickedSearch);
    connect(m_btnExitSearch, &QPushButton::clicked, this, &ReimbTreeView::OnBnClickedExitSearch);
}

void ReimbTreeView::ShowActiveTree()
{
    m_searchTree->setVisible(m_bSearchMode);
    m_tree->setVisible(!m_bSearchMode);
}

void ReimbTreeView::ResetSearch()
{
    m_bSearchMode = false;
    m_strSearchText.clear();
    m_nSearchSelection = -1;
    m_searchEdit->clear();
    ShowActiveTree();
}

QTreeWidgetItem* ReimbTreeView::FindTimeNode(const QString& text) const
{
    return FindTimeNodeByText(m_tree, text);
}

QTreeWidgetItem* ReimbTreeView::FindNodeByKey(int key) const
{
    return FindTimeNodeByData(m_tree, kNodeKeyRole, key);
}

void ReimbTreeView::BuildSearchTree()
{
    FillSearchTree(m_searchTree, m_searchRootText, m_searchResults, m_nSearchSelection);
}

bool ReimbTreeView::RunSearch()
{
    m_searchResults.clear();
    QString msg;
    if (SearchRequest(msg, m_searchResults) != 0) {
        ShowMessageBox(this, msg, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    m_bSearchMode = true;
    ShowActiveTree();
    BuildSearchTree();
    return true;
}

void ReimbTreeView::OnBnClickedSearch()
{
    m_strSearchText = m_searchEdit->text();
    m_nSearchSelection = -1;
    if (m_strSearchText.isEmpty()) {
        Reload();
        return;
    }
    RunSearch();
}

void ReimbTreeView::OnBnClickedExitSearch()
{
    Reload();
}

void ReimbTreeView::SetReselection(int bid)
{
    m_nReselectBid = bid;
    m_reselectLoad = 0;
}

void ReimbTreeView::ClaimReselection(int load)
{
    if (m_nReselectBid != -1 && m_reselectLoad == 0)
        m_reselectLoad = load;
}

void ReimbTreeView::StartLoad(QTreeWidgetItem* node)
{
    const QString text = node->text(0);
    // One load per node at a time; a load of a node that a rebuild removed no longer counts.
    if (m_loading.contains(text) && FindNodeByKey(m_loading.value(text).nodeKey)) {
        ClaimReselection(m_loading.value(text).load);
        return;
    }
    const int key = node->data(0, kNodeKeyRole).toInt();
    const int load = ++m_lastLoad;
    m_loading[text] = {key, load};
    ClaimReselection(load);
    DeleteChildItems(m_tree, node);
    AddTreeChild(node, QStringLiteral("加载中..."), ReimbTreeIcons::ClosedFolder, ReimbTreeIcons::OpenFolder);
    QString year, month;
    const bool request = SplitTimeNode(text, year, month);
    TimeNodeLoader::Start(
        this, request ? MakeFetch(year, month) : [] { return QList<ReimbBillRecord>(); },
        [this, key, load, text, request](const QList<ReimbBillRecord>& forms) {
            const bool owner = m_reselectLoad == load;
            if (request)
                FinishLoad(key, forms, owner ? m_nReselectBid : -1);
            if (m_loading.value(text).load == load)
                m_loading.remove(text);
            if (owner)
                SetReselection(-1);
        });
}
