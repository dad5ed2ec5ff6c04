// The capture list: columns, rows, the page label, the header's column menu.
#include "capture/CViewGetImageScanPro.h"

#include "core/CodeTables.h"
#include "core/FlatJson.h"
#include "core/Folders.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SettingsLookups.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ColumnMenu.h"
#include "store/DatabaseManage_sqlite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

namespace {

constexpr int kPageRows = kCapturePageSize;

// A base size b at screen scale s: b + 0.8 b (s - 1).
double Scaled(double base, double s)
{
    // With base 24 at scale 1.5, this gives 24 + 0.8 × 24 × 0.5 = 33.6, which callers truncate to
    // 33.
    return base + 0.8 * base * (s - 1.0);
}

int MergeRowId(const InvoiceRecord& record)
{
    // pageText that is not a number gives 0, which the caller treats as no merged row.
    return record.pageText.toInt();
}

} // namespace

void CViewGetImageScanPro::GetVisibleColumns()
{
    m_vecVisibleFields = GetVisibleTitleFields(kListSlot, m_nMaxFieldOrder);
}

void CViewGetImageScanPro::BuildListColumns()
{
    m_listInvoice->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES |
                                    LVS_EX_GRIDLINES);
    m_listInvoice->SetHeaderCheckState(false);
    m_checkSelectAll->setChecked(false);

    // The scale is held at 1 or more, so small screens never shrink the list.
    const double s = g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
    CHeaderCtrlCl* header = m_listInvoice->GetHeaderCtrl();
    header->m_fHeight = static_cast<float>(Scaled(26, s));
    header->m_nTextHeight = static_cast<int>(Scaled(14, s));
    header->m_nTextWidth = 0;
    m_listInvoice->m_nRowHeight = static_cast<int>(Scaled(24, s));
    m_listInvoice->m_nFontHeight = static_cast<int>(Scaled(14, s));
    m_listInvoice->m_nFontWidth = 0;
    m_listInvoice->ApplyMetrics();

    // Every row and column is removed here, so a caller must refill the rows afterwards, as
    // OnHeaderMenuCommand does through UpdatePageLabel.
    m_listInvoice->DeleteAllItems();
    while (m_listInvoice->GetColumnCount() > 0)
        m_listInvoice->DeleteColumn(m_listInvoice->GetColumnCount() - 1);
    GetVisibleColumns();
    const int fixedWidth = static_cast<int>(Scaled(24, s));
    // Column 0 holds the checkbox, column 1 the marker, and the visible fields start at column 2.
    m_listInvoice->InsertColumn(0, QString(), LVCFMT_LEFT, fixedWidth);
    m_listInvoice->InsertColumn(1, QStringLiteral("☄"), LVCFMT_LEFT, fixedWidth);

    const QMap<QString, QString> memo = ParseJsonObject(g_SystemSetting.invoiceSetups.mome);
    int column = 2;
    for (const TitleFieldInfo& field : m_vecVisibleFields) {
        // A hidden field takes no column, so the columns after it shift down by one.
        if (!field.bShow)
            continue;
        // The index column and custom fields get a fixed width of 100; other fields fit their
        // caption.
        if (field.FieldNameEN == u"index" || memo.contains(field.FieldNameEN))
            m_listInvoice->InsertColumn(column, field.FieldNameCN, LVCFMT_LEFT, 100);
        else
            m_listInvoice->InsertColumnAutoWidth(column, field.FieldNameCN, 2);
        ++column;
    }
    AutoSizeColumns();
}

void CViewGetImageScanPro::AutoSizeColumns()
{
    m_listInvoice->AutoSizeColumnsFrom(1);
}

void CViewGetImageScanPro::FillInvoiceListRow(int row, bool insert, InvoiceRecord record)
{
    if (insert) {
        row = m_listInvoice->InsertItem(row, QString());
    } else {
        // Every cell is blanked before rewriting, so cells the formatter leaves out do not keep
        // old text.
        for (int column = 0; column < m_listInvoice->GetColumnCount(); ++column)
            m_listInvoice->SetItemText(row, column, QString());
    }
    // The row is selected whenever the formatter reports a state column.
    if (ShowRowCells(row, record).stateColumn >= 0)
        m_listInvoice->SelectItem(row);
}

CaptureRowView CViewGetImageScanPro::ShowRowCells(int row, const InvoiceRecord& record)
{
    // Numbering continues across pages: page 3 with page size 20 gives row 0 the number 41. If the
    // page-size text is not a number, it reads as 0 and numbering restarts on each page.
    const int number = (m_nCurPage - 1) * m_strPageSize.toInt() + row + 1;
    const CaptureRowView view = FormatCaptureRow(record, m_vecVisibleFields, number, g_SystemSetting);
    for (auto it = view.cells.cbegin(); it != view.cells.cend(); ++it)
        m_listInvoice->SetItemText(row, it.key(), it.value());
    if (view.color.isValid())
        m_listInvoice->SetRowTextColor(row, view.color);
    if (view.stateColumn >= 0)
        if (QTableWidgetItem* cell = m_listInvoice->item(row, view.stateColumn))
            cell->setToolTip(view.tip);
    return view;
}

void CViewGetImageScanPro::ShowLandedUploadStates(const std::map<int, QString>& states)
{
    // Stops at the first row whose record cannot be read and skips rows with id 0. Checked copies
    // are updated too, including those not on this page.
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row) {
        InvoiceRecord record;
        if (!LockedGetRecord(row, record))
            break;
        const auto landed = states.find(record.id);
        if (record.id == 0 || landed == states.end())
            continue;
        record.uploadState = landed->second;
        LockedSetRecord(row, record);
        ShowRowCells(row, record);
    }
    for (const auto& [id, state] : states)
        if (const auto checked = m_mapCheckedRecords.find(id); checked != m_mapCheckedRecords.end())
            checked->second.uploadState = state;
    RebuildCheckedVector();
}

void CViewGetImageScanPro::ShowPageTotals()
{
    m_labelPage->setText(QStringLiteral("共%1页  共%2条").arg(m_nPageCount).arg(m_nTotalRows));
}

// Runs on the export worker: a store connection of its own, not the document's.
QStringList CViewGetImageScanPro::AttachmentPaths(const QString& annexIds)
{
    QStringList names, paths;
    DatabaseManage_sqlite store;
    // If the connection fails, an empty list is returned.
    if (store.ConnDataBase() == 0)
        store.GetImagePathsByIDs(annexIds, names, paths);
    return paths;
}

void CViewGetImageScanPro::SetPageLabelText(const QString& text)
{
    m_labelPage->setText(text);
}

void CViewGetImageScanPro::UpdatePageLabel()
{
    // Rebuilds the whole page from the snapshot and clears both tick boxes. Callers that keep
    // ticks call RefreshCheckStates afterwards.
    m_checkSelectAll->setChecked(false);
    m_listInvoice->SetHeaderCheckState(false);
    m_listInvoice->DeleteAllItems();
    const QList<InvoiceRecord> records = m_state->pageRecords.Snapshot();
    for (int i = 0; i < records.size(); ++i)
        FillInvoiceListRow(i, true, records[i]);
    ShowPageTotals();
    m_editPage->setText(QString::number(m_nCurPage));
    AutoSizeColumns();
}

void CViewGetImageScanPro::RefreshListRow(InvoiceRecord record)
{
    const int rows = m_listInvoice->GetItemCount();
    // A row is appended only while the page holds fewer than kPageRows rows, but the total counts
    // the record either way.
    if (rows < kPageRows)
        FillInvoiceListRow(rows, true, record);
    // The appended row is stored: the pager counts it at once, as a reload would.
    ++m_nTotalRows;
    ShowRunningTotals();
}

void CViewGetImageScanPro::ShowRunningTotals()
{
    m_labelPage->setText(QStringLiteral("共%1页  共%2条").arg(PageCountOf(m_nTotalRows)).arg(m_nTotalRows));
}

void CViewGetImageScanPro::RefreshPageAfterCheck(bool remove, InvoiceRecord record)
{
    int merged = -1;
    bool removedMerged = false;
    // Rows change only while the last page is shown. The walk remembers a row whose id equals the
    // record's merge id and stops at the record's own row; when removing, it can also stop at the
    // first pending placeholder. That row is refilled, then deleted when removing. Otherwise, a
    // merge row found earlier in the walk is deleted.
    if (m_nCurPage == m_nPageCount && m_listInvoice->GetItemCount() > 0) {
        for (int i = 0; i < m_listInvoice->GetItemCount(); ++i) {
            InvoiceRecord listed;
            if (!LockedGetRecord(i, listed))
                break;
            const bool placeholder =
                listed.invoiceType == kInvoicePendingImage && listed.examineState == kExaminePending;
            if (listed.id == record.id || (remove && placeholder)) {
                FillInvoiceListRow(i, false, record);
                if (remove) {
                    m_listInvoice->DeleteItem(i);
                    m_state->pageRecords.Remove(i);
                    // After the delete, row i is the row that followed, so its colour is reset.
                    m_listInvoice->SetRowTextColor(i, kCaptureBlack);
                } else if (merged >= 0) {
                    m_listInvoice->DeleteItem(merged);
                    m_state->pageRecords.Remove(merged);
                    removedMerged = true;
                }
                break;
            }
            if (MergeRowId(record) != 0 && listed.id == MergeRowId(record))
                merged = i;
        }
    }
    // The recognised row was counted when its page was appended; a page merged into a listed row,
    // or a merged page set, takes a row away.
    if (removedMerged || remove)
        m_nTotalRows = std::max(0, m_nTotalRows - 1);
    ShowRunningTotals();
    m_editPage->setText(QString::number(m_nCurPage));
    AutoSizeColumns();
}

void CViewGetImageScanPro::FillStateCombos()
{
    m_comboInvoiceType->clear();
    m_comboInvoiceType->addItem(QStringLiteral("全部"));
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        m_comboInvoiceType->addItem(type.InvoiceTypeName);
    // Every invoice type is ticked in the multi-select combo, and each combo shows its first
    // entry.
    m_comboInvoiceType->SelectAll();
    m_comboInvoiceType->setCurrentIndex(0);
    m_comboExamineState->clear();
    m_comboExamineState->addItems({QStringLiteral("全部"), QStringLiteral("审核失败"),
                                   QStringLiteral("审核成功"), QStringLiteral("人工审核"),
                                   QStringLiteral("疑似错票"), QStringLiteral("重复录入")});
    m_comboExamineState->setCurrentIndex(0);
    m_comboUploadState->clear();
    m_comboUploadState->addItems(
        {QStringLiteral("全部"), QStringLiteral("成功"), QStringLiteral("失败"), QStringLiteral("未上传")});
    m_comboUploadState->setCurrentIndex(0);
}

QString CViewGetImageScanPro::ColumnCaption(int column) const
{
    // Headings fitted to their text carry trailing blanks.
    const QTableWidgetItem* item = m_listInvoice->horizontalHeaderItem(column);
    // A column with no header item gives an empty caption. The text is cut to 256 characters and
    // its trailing blanks removed, so it can match field names exactly.
    QString caption = item ? item->text().left(256) : QString();
    while (caption.endsWith(u' '))
        caption.chop(1);
    return caption;
}

void CViewGetImageScanPro::OnSaveColumnOrder()
{
    const QHeaderView* header = m_listInvoice->horizontalHeader();
    // Starts at visual position 1, so column 0's checkbox is never saved. Each position's caption
    // is saved into whichever field list holds that caption.
    for (int position = 1; position < m_listInvoice->GetColumnCount(); ++position) {
        const QString caption = ColumnCaption(header->logicalIndex(position));
        SaveColumnPosition(g_SystemSetting.vecTitleField, caption, kListSlot, position);
        SaveColumnPosition(g_SystemSetting.vecCustomTitleField, caption, kListSlot, position);
    }
    PublishSystemSetting();
}

QMenu* CViewGetImageScanPro::BuildHeaderMenu()
{
    m_vecMenuGroups.clear();
    AddColumnMenuGroups(m_vecMenuGroups, g_SystemSetting.vecTitleField, kListSlot);
    // Custom fields get menu entries only when the custom-field setting is on.
    if (g_SystemSetting.invoiceSetups.openMome)
        AddColumnMenuGroups(m_vecMenuGroups, g_SystemSetting.vecCustomTitleField, kListSlot);
    return BuildColumnMenu(this, m_vecMenuGroups, kListSlot, kFirstMenuCommand,
                           [this](int command) { OnHeaderMenuCommand(command); });
}

void CViewGetImageScanPro::OnHeaderMenuCommand(int id)
{
    // Command ids outside the menu's range are ignored.
    if (id < kFirstMenuCommand || id > kLastMenuCommand)
        return;
    const QString name = ColumnMenuCaption(m_vecMenuGroups, id - kFirstMenuCommand);
    if (name.isEmpty())
        return;
    for (QList<TitleFieldInfo>* columns :
         {&g_SystemSetting.vecTitleField, &g_SystemSetting.vecCustomTitleField}) {
        // Both field lists are tried; a list that reports 0 is skipped. Each list that does change
        // publishes the setting and rebuilds the list.
        if (ToggleColumnShown(*columns, name, kListSlot, m_nMaxFieldOrder) == 0)
            continue;
        PublishSystemSetting();
        BuildListColumns();
        UpdatePageLabel();
    }
}
