/*
 * Builds and fills the list control that shows a form's invoices. InitReimbList rebuilds the
 * columns and returns the data columns: check boxes at 0, the attachment marker at 1, then the
 * layout's shown columns and the list's own ones. FillReimbRow expects that list and writes entry
 * i into list column i + 2, taking each text from ReimbCellText. The other helpers size columns,
 * keep the header's check-all mark and hit-test the check cell.
 */
#include "expense/mine/ReimbListRows.h"

#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/SettingsLookups.h"
#include "shell/controls/CListCtrlCl.h"

#include <algorithm>

namespace {

const QColor kMarkerColour(255, 100, 0);
const QColor kRed(255, 0, 0);
constexpr int kRejected = 3;

// The DPI factor, never below 1, so the metrics below only grow: at 1.5 the header is 26 + 0.8 *
// 26 * 0.5 = 36.4 px high and rows 24 + 9.6 = 33 px after truncation.
double Scale()
{
    return g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
}

// Keys whose cells stay empty in an attachment row.
bool EmptyForAttachment(const QString& key)
{
    // True for every key but type, reject info, reason and state, so an attachment row shows only
    // those four.
    return key != u"invoiceType" && key != u"rejectInfo" && key != u"cause" && key != u"reimbursementState";
}

// The fee type, amount, reason and state columns are the list's own (the column files never keep
// them): they follow the configured columns unless those hold them already.
void AppendListBuiltColumns(QList<TitleFieldInfo>& columns)
{
    // Matched by English key, so a layout that already holds, say, "cause" keeps its own position
    // and heading for it; only the missing ones are appended, shown and visible, in this order.
    static const std::pair<const char16_t*, const char16_t*> kOwn[] = {{u"costType", u"费用类型"},
                                                                       {u"trueAmount", u"实报金额"},
                                                                       {u"cause", u"事由"},
                                                                       {u"reimbursementState", u"报销状态"}};
    for (const auto& [key, title] : kOwn) {
        const QString name = QString::fromUtf16(key);
        if (std::any_of(columns.cbegin(), columns.cend(),
                        [&name](const TitleFieldInfo& c) { return c.FieldNameEN == name; }))
            continue;
        TitleFieldInfo column;
        column.FieldNameEN = name;
        column.FieldNameCN = QString::fromUtf16(title);
        column.bShow = 1;
        column.bVisible = 1;
        columns.append(column);
    }
}

// The record's own member for the standard keys that the cloud rows carry outside their items.
QString MemberText(const InvoiceRecord& record, const QString& key)
{
    // Reached only when no item of the record has a non-empty value for the key; an unknown key
    // gives an empty cell.
    if (key == u"invoiceCode")
        return record.invoiceCode;
    if (key == u"invoiceNumber")
        return record.invoiceNumber;
    if (key == u"billingDate")
        return record.billingDate;
    if (key == u"amountTax")
        return record.amountTax;
    if (key == u"checkCode")
        return record.checkCode;
    if (key == u"salesName")
        return record.salesName;
    if (key == u"purchaserName")
        return record.purchaserName;
    if (key == u"commodityName")
        return record.commodityName;
    if (key == u"inputer")
        return record.inputer;
    if (key == u"createTime")
        return record.createTime;
    if (key == u"origFileName")
        return record.origFileName;
    return {};
}

} // namespace

QList<TitleFieldInfo> InitReimbList(CListCtrlCl& list, int& maxShownPosition)
{
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP |
                          LVS_EX_FULLROWSELECT);
    const double s = Scale();
    CHeaderCtrlCl* header = list.GetHeaderCtrl();
    header->m_fHeight = static_cast<float>(26 + 0.8 * 26 * (s - 1));
    header->m_nTextHeight = static_cast<int>(14 + 0.8 * 14 * (s - 1));
    header->m_nTextWidth = 0;
    list.m_nRowHeight = static_cast<int>(24 + 0.8 * 24 * (s - 1));
    list.m_nFontHeight = list.m_nRowHeight > 0 ? static_cast<int>(14 + 0.8 * 14 * (s - 1)) : 12;
    list.m_nFontWidth = 0;
    list.ApplyMetrics();

    // Rows and every column go, last first, so a repeated call starts from an empty control
    // instead of stacking columns.
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(list.GetColumnCount() - 1);
    maxShownPosition = 0;
    // maxShownPosition is reset before the lookup fills it; columns the layout marks as not shown
    // are dropped before the list's own columns are added.
    QList<TitleFieldInfo> columns = GetVisibleTitleFields(kReimbListLayout, maxShownPosition);
    columns.erase(
        std::remove_if(columns.begin(), columns.end(), [](const TitleFieldInfo& c) { return !c.bShow; }),
        columns.end());
    AppendListBuiltColumns(columns);
    // The two leading columns get a DPI-scaled fixed width and data columns a provisional 100 px,
    // which AutoSizeReimbColumns then replaces for all but column 0.
    const int fixed = static_cast<int>(24 * s);
    list.InsertColumn(0, QString(), LVCFMT_LEFT, fixed);
    list.InsertColumn(1, QStringLiteral("☄"), LVCFMT_LEFT, fixed);
    int at = 2;
    for (const TitleFieldInfo& column : columns)
        list.InsertColumn(at++, column.FieldNameCN, LVCFMT_LEFT, 100);
    AutoSizeReimbColumns(list);
    return columns;
}

QString ReimbCellText(const InvoiceRecord& record, const QString& key, int row)
{
    // The attachment test comes first, so an attachment row stays empty even where its record
    // holds a value; for other rows the named keys win over items, and "index" shows the 1-based
    // row, so row 0 reads "1".
    if (record.invoiceType == kAttachmentRowType && EmptyForAttachment(key))
        return {};
    if (key == u"invoiceType")
        return GetInvoiceTypeName(record.invoiceType);
    if (key == u"index")
        return QString::number(row + 1);
    if (key == u"rejectInfo")
        return record.rejectInfo;
    if (key == u"rejectInfoOld")
        return record.rejectInfoOld;
    if (key == u"examineState")
        return GetExamineStateText(record.examineState);
    if (key == u"costType")
        return record.costType;
    if (key == u"totalAmount")
        return record.totalAmount;
    if (key == u"trueAmount")
        return record.trueAmount;
    if (key == u"cause")
        return record.cause;
    if (key == u"reimbursementState")
        return record.reimbursementStateDesc;
    if (key == u"collectionType")
        return record.collectionTypeDesc;
    // The first item with the key and a non-empty value wins; an empty item lets a later one or
    // the record's member fill the cell.
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == key && !field.value.isEmpty())
            return field.value;
    return MemberText(record, key);
}

int FillReimbRow(CListCtrlCl& list, const QList<TitleFieldInfo>& columns, const InvoiceRecord& record,
                 bool insert, int row)
{
    if (insert) {
        row = list.InsertItem(list.GetItemCount(), QString());
    } else {
        // Overwriting clears every cell and the row colour first, so text or red left by the
        // previous record does not carry over.
        for (int column = 0; column < list.GetColumnCount(); ++column)
            list.SetItemText(row, column, QString());
        list.SetRowTextColor(row, list.m_clrDefaultText);
    }
    list.SetItemData(row, record.id); // ticks and actions name the record the row shows
    const bool attachment = record.invoiceType == kAttachmentRowType;
    // The marker shows when the record lists attachments, never on an attachment row itself.
    list.SetItemText(row, 1, !record.annexid.isEmpty() && !attachment ? QStringLiteral("☄") : QString());
    list.SetItemTextColor(row, 1, kMarkerColour);
    for (int i = 0; i < columns.size(); ++i) {
        const QString& key = columns[i].FieldNameEN;
        list.SetItemText(row, i + 2, ReimbCellText(record, key, row));
        // A failed examination reddens only that cell; reimbursement state 3 reddens the whole
        // row.
        if (key == u"examineState" && !attachment && record.examineState == kExamineFailed)
            list.SetItemTextColor(row, i + 2, kRed);
        if (key == u"reimbursementState" && record.reimbursementState == kRejected)
            list.SetRowTextColor(row, kRed);
    }
    return row;
}

void AutoSizeReimbColumns(CListCtrlCl& list)
{
    // Repaints are held off while each column is set three times: content width, heading width,
    // then the larger.
    list.setUpdatesEnabled(false);
    for (int column = 1; column < list.GetColumnCount(); ++column) {
        list.SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int content = list.GetColumnWidth(column);
        list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        const int heading = list.GetColumnWidth(column);
        list.SetColumnWidth(column, std::max(content, heading));
    }
    list.setUpdatesEnabled(true);
}

void UpdateReimbHeaderCheck(CListCtrlCl& list)
{
    // Starts false on an empty list, so no rows means no mark; the loop stops at the first
    // unchecked row.
    bool all = list.GetItemCount() > 0;
    for (int row = 0; all && row < list.GetItemCount(); ++row)
        all = list.GetCheck(row) != 0;
    list.SetHeaderCheckState(all);
    list.GetHeaderCtrl()->viewport()->update();
}

int ReimbRowAtCheckCell(CListCtrlCl& list, const QPoint& pos)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QRect cell = list.GetSubItemRect(row, 1);
        // Column 1's box stretched left by column 0's width covers both the check box and the
        // marker; rows are scanned in order and the first hit wins.
        cell.setLeft(cell.left() - list.GetColumnWidth(0));
        if (cell.contains(pos))
            return row;
    }
    return -1;
}
