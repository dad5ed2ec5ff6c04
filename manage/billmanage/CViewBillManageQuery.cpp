// Query, paging, the list rows and the month tree of the management view.
#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/billmanage/InvoiceTypeFilter.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

const QColor kAnnexColour(255, 100, 0);
const QColor kRecheckColour(255, 0, 0);
const QString kRootText = QStringLiteral("全部数据");

QString CodeText(int code)
{
    // Code 0 means no code was found, and it becomes an empty filter.
    return code == 0 ? QString() : QString::number(code);
}

QString RecheckStateFilter(const QString& text)
{
    // The first label means no recheck filter. One label maps to code 2, and any other text is
    // sent as it stands.
    if (text == QStringLiteral("全部"))
        return {};
    return text == QStringLiteral("疑票") ? QStringLiteral("2") : text;
}

// The text of a list cell chosen by the column's field name.
QString CellText(const InvoiceRecord& record, const QString& name, int rowNumber)
{
    // The description fields and the four direct members return at once. inputType keeps only its
    // first two characters.
    if (name == QLatin1String("index"))
        return QString::number(rowNumber);
    if (name == QLatin1String("invoiceType"))
        return record.invoiceTypeDesc;
    if (name == QLatin1String("inputType"))
        return record.inputTypeDesc.left(2);
    if (name == QLatin1String("collectionType"))
        return record.collectionTypeDesc;
    const std::pair<const char*, const QString*> members[] = {{"createTime", &record.createTime},
                                                              {"billingDate", &record.billingDate},
                                                              {"totalAmount", &record.totalAmount},
                                                              {"amountTax", &record.amountTax}};
    for (const auto& [key, value] : members)
        if (name == QLatin1String(key))
            return *value;
    // Named members only set a fallback. A matching entry in record.fields wins over it, and an
    // unknown name yields an empty text.
    QString text;
    const std::pair<const char*, const QString*> named[] = {
        {"inputer", &record.inputer},   {"operator", &record.operator_},    {"userName", &record.userName},
        {"costType", &record.costType}, {"trueAmount", &record.trueAmount}, {"cause", &record.cause}};
    for (const auto& [key, value] : named)
        if (name == QLatin1String(key))
            text = *value;
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == name)
            return field.value;
    return text;
}

} // namespace

void CViewBillManage::ReadFilters()
{
    m_strInvoiceNumber = m_editInvoiceNumber->text();
    m_strInvoiceCode = m_editInvoiceCode->text();
    m_strAmountFrom = m_editAmountFrom->text();
    m_strAmountTo = m_editAmountTo->text();
    m_strSalesName = m_editSalesName->text();
    m_strPurchaserName = m_editPurchaserName->text();
    m_strCommodityName = m_editCommodityName->text();
    m_strInputer = m_editInputer->text();
    m_strRecheckState = RecheckStateFilter(m_comboRecheckState->currentText());
    m_strPurpose = CodeText(GetPurposeCode(m_comboPurpose->currentText()));
    m_strInputWay = CodeText(GetInputTypeCode(m_comboInputWay->currentText()));
    m_strInvoiceType = InvoiceTypeFilter(m_comboInvoiceType->GetWindowText());
    // An unset picker still reports the date it shows; both texts go together.
    m_strBillingDate = !m_dateFrom->HasDate() && !m_dateTo->HasDate()
                           ? QString()
                           : m_dateFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + u'#' +
                                 m_dateTo->date().toString(QStringLiteral("yyyy-MM-dd"));
}

InvoiceArchiveQuery CViewBillManage::BuildQuery(const QString& page, const QString& recheckState) const
{
    InvoiceArchiveQuery query;
    query.year = m_strYear;
    query.month = m_strMonth;
    query.day = m_strDay;
    query.name = m_strInputer;
    query.billingDate = m_strBillingDate;
    query.invoiceType = m_strInvoiceType;
    // The purpose filter goes out as inputType, and the input-way filter as collectionType.
    query.inputType = m_strPurpose;
    query.collectionType = m_strInputWay;
    query.invoiceCode = m_strInvoiceCode;
    query.invoiceNumber = m_strInvoiceNumber;
    query.amountTax = m_strAmountFrom;
    query.endamountTax = m_strAmountTo;
    query.salesName = m_strSalesName;
    query.purchaserName = m_strPurchaserName;
    query.commodityName = m_strCommodityName;
    query.page = page;
    query.length = m_strPageSize;
    query.veragainState = recheckState;
    return query;
}

std::function<CViewBillManage::PageAnswer()> CViewBillManage::PageRequest(const QString& page,
                                                                          const QString& recheckState) const
{
    // The answer starts from the current counts, so on failure the server may leave them
    // unchanged.
    PageAnswer start; // a failed request leaves the counts as they are
    start.total = m_nTotal;
    start.totalPage = m_nTotalPage;
    start.page = m_nPage;
    // The lambda captures the organisation and a built query by value, so it can run without
    // touching the view.
    return [orgId = g_CurUser.orgId, query = BuildQuery(page, recheckState), start] {
        PageAnswer answer = start;
        answer.code = CInvoiceManageRequests::GetInvoices(orgId, query, answer.records, answer.total,
                                                          answer.totalPage, answer.page);
        return answer;
    };
}

int CViewBillManage::TakeAnswer(const PageAnswer& answer)
{
    // Records and counters are taken whatever the code; the callers clear the rows when the code
    // is nonzero.
    m_vecPageRecords = answer.records;
    m_nTotal = answer.total;
    m_nTotalPage = answer.totalPage;
    m_nPage = answer.page;
    return answer.code;
}

std::optional<int> CViewBillManage::QueryPage(const QString& page, const QString& recheckState)
{
    ++m_nQuerySerial;
    // An empty optional means no answer arrived, and then no state is changed.
    const std::optional<PageAnswer> answer = Await(PageRequest(page, recheckState));
    if (!answer)
        return std::nullopt;
    return TakeAnswer(*answer);
}

void CViewBillManage::OnBnClickedQuery()
{
    if (m_bWaiting)
        return;
    ReadFilters();
    // The selection is cleared before the query, so it is gone even if the query fails.
    m_vecChecked.clear();
    const std::optional<int> code = QueryPage(QString(), m_strRecheckState);
    if (!code)
        return;
    if (*code != 0) {
        m_list->DeleteAllItems();
        m_vecPageRecords.clear();
    }
    ShowPage();
}

bool CViewBillManage::Refresh(const QString& year, const QString& month, const QString& day)
{
    if (m_bWaiting)
        return false;
    // The page size follows the rows the list can show at its current height.
    m_strPageSize = QString::number(m_list->GetRowsPerPage());
    m_strYear = year;
    m_strMonth = month;
    m_strDay = day;
    const int asked = m_nPage;
    // Refresh asks with an empty recheck state, not the stored one.
    if (!QueryPage(QString::number(asked), QString()))
        return false;
    // For example, when the view was on page 5 and deletions leave 4 pages, the query is sent
    // again with page 0.
    if (m_nTotalPage < asked) {
        m_nPage = 0; // the page shown went away with deletions: the server picks one
        if (!QueryPage(QStringLiteral("0"), QString()))
            return false;
    }
    // Unlike ShowPage, Refresh does not merge the list's ticks into the selection.
    FillList();
    UpdatePageInfo();
    return ReloadTimeNodes();
}

void CViewBillManage::ShowPage()
{
    FillList();
    UpdatePageInfo();
    // The sync runs after the fill, so the header and box reflect the rows just ticked from
    // m_vecChecked.
    SyncSelectionFromList();
}

void CViewBillManage::FillList()
{
    m_list->DeleteAllItems();
    int ticked = 0;
    for (int i = 0; i < m_vecPageRecords.size(); ++i) {
        InsertRecordRow(m_vecPageRecords[i], i);
        if (IsChecked(m_vecPageRecords[i].id)) {
            m_list->SetCheck(i, true);
            ++ticked;
        }
    }
    // The header is ticked only when the page has records and every one is in the selection.
    m_list->SetHeaderCheckState(!m_vecPageRecords.isEmpty() && ticked == m_vecPageRecords.size());
    m_list->GetHeaderCtrl()->update();
    UpdateSelectAllBox();
    AutoSizeColumns();
}

void CViewBillManage::InsertRecordRow(const InvoiceRecord& record, int row)
{
    m_list->InsertItem(row, QString());
    if (!record.annexid.isEmpty()) {
        // Column 1 marks records that have an annex id; data columns start at 2.
        m_list->SetItemText(row, 1, QStringLiteral("☄"));
        m_list->SetItemTextColor(row, 1, kAnnexColour);
    }
    // The row number counts across pages. With a page size of 20, page 3 and row 0, it is 20*2+0+1
    // = 41.
    const int rowNumber = m_strPageSize.toInt() * (m_nPage - 1) + row + 1;
    int column = 2;
    // Hidden columns take no list column, so the shown fields stay adjacent.
    for (const TitleFieldInfo& info : m_vecColumns) {
        if (!info.bShow)
            continue;
        // Records in recheck state 2 or 3 get every data cell coloured.
        if (record.veragainState == 2 || record.veragainState == 3)
            m_list->SetItemTextColor(row, column, kRecheckColour);
        m_list->SetItemText(row, column, CellText(record, info.FieldNameEN, rowNumber));
        ++column;
    }
}

void CViewBillManage::UpdatePageInfo()
{
    m_lblPageInfo->setText(QStringLiteral("共%1页  %2条").arg(m_nTotalPage).arg(m_nTotal));
    m_editPage->setText(QString::number(m_nPage));
}

void CViewBillManage::AutoSizeColumns()
{
    m_list->AutoSizeColumnsFrom(1);
}

bool CViewBillManage::ReloadTimeNodes()
{
    // The request captures only the organisation id, so it can run away from the view; an empty
    // optional means the tree is left as it was.
    std::optional<QList<TimeNodeInfo>> nodes = Await([orgId = g_CurUser.orgId] {
        QList<TimeNodeInfo> answered;
        CInvoiceManageRequests::GetSysTimeNode(orgId, answered); // a failure leaves the root alone
        return answered;
    });
    if (!nodes)
        return false;
    // An empty answer rebuilds the tree with just the root.
    m_vecTimeNodes = std::move(*nodes);
    BuildTimeNodeTree();
    return true;
}

void CViewBillManage::BuildTimeNodeTree()
{
    const QIcon normal(QStringLiteral(":/png/355.png")), selected(QStringLiteral(":/png/354.png"));
    QTreeWidgetItem* chosen = nullptr;
    {
        // Signals stay blocked while the tree is cleared and refilled, so no half-built item is
        // chosen.
        const QSignalBlocker block(m_tree); // the choice below is announced once, at the end
        m_tree->clear();
        auto* root = new QTreeWidgetItem(m_tree, {kRootText});
        const auto decorate = [&](QTreeWidgetItem* item) {
            QIcon icon;
            icon.addPixmap(normal.pixmap(24), QIcon::Normal, QIcon::Off);
            icon.addPixmap(selected.pixmap(24), QIcon::Selected, QIcon::Off);
            item->setIcon(0, icon);
        };
        decorate(root);
        for (int n = 0; n < m_vecTimeNodes.size(); ++n) {
            const TimeNodeInfo& node = m_vecTimeNodes[n];
            const QString year = QString::number(node.yeared), month = QString::number(node.monthed);
            auto* monthItem = new QTreeWidgetItem({QStringLiteral("%1年%2月").arg(year, month)});
            // Inserting each month and day at index 0 reverses the answer's order.
            root->insertChild(0, monthItem); // newest first: the answer lists the oldest first
            decorate(monthItem);
            // The month item is chosen when year and month match and no day is set; a matching day
            // item overrides it.
            if (m_strYear == year && m_strMonth == month && m_strDay.isEmpty())
                chosen = monthItem;
            for (const QString& day : node.days) {
                auto* dayItem = new QTreeWidgetItem({QStringLiteral("%1.%2").arg(month, day)});
                monthItem->insertChild(0, dayItem);
                decorate(dayItem);
                if (m_strYear == year && m_strMonth == month && m_strDay == day)
                    chosen = dayItem;
            }
            // The first node of the answer is expanded; after the reversal it sits last under the
            // root.
            if (n == 0)
                monthItem->setExpanded(true);
        }
        root->setExpanded(true);
        if (!chosen)
            chosen = root;
    }
    // The flag is raised around the choice, so OnTvnSelchangedTree returns before querying. It
    // still clears the selection.
    m_bTreeBuilding = true;
    m_tree->setCurrentItem(chosen);
    m_bTreeBuilding = false;
    m_tree->setFocus();
}
