// The column chooser of the management list: the header's menu shows and hides the standard
// columns, and a header drag stores the new positions. The list shares its column settings with
// the capture list.
#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/billmanage/CViewBillManage.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ColumnMenu.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>

namespace {

constexpr int kListNumber = 2; // the list number of the column settings
constexpr int kFirstColumnCommand = 50000;
constexpr int kLastColumnCommand = 50500;

} // namespace

void CViewBillManage::ConnectColumnChooser()
{
    connect(m_list, &CListCtrlCl::columnOrderChanged, this,
            [this] { QCoreApplication::postEvent(this, new AppMessageEvent(WM_SAVE_COLUMN_ORDER)); });
    QHeaderView* header = m_list->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        QMenu* menu = BuildHeaderMenu();
        menu->exec(header->mapToGlobal(pos));
        menu->deleteLater();
    });
}

bool CViewBillManage::event(QEvent* event)
{
    if (event->type() == WM_SAVE_COLUMN_ORDER) {
        OnSaveColumnOrder();
        return true;
    }
    return QWidget::event(event);
}

QMenu* CViewBillManage::BuildHeaderMenu()
{
    m_vecColumnGroups.clear();
    AddColumnMenuGroups(m_vecColumnGroups, g_SystemSetting.vecTitleField, kListNumber);
    return BuildColumnMenu(this, m_vecColumnGroups, kListNumber, kFirstColumnCommand,
                           [this](int command) { OnHeaderMenuCommand(command); });
}

void CViewBillManage::OnHeaderMenuCommand(int id)
{
    if (id < kFirstColumnCommand || id > kLastColumnCommand)
        return;
    const QString name = ColumnMenuCaption(m_vecColumnGroups, id - kFirstColumnCommand);
    if (name.isEmpty() ||
        ToggleColumnShown(g_SystemSetting.vecTitleField, name, kListNumber, m_nMaxColumnOrder) == 0)
        return;
    PublishSystemSetting();
    InitListColumns();
    FillList();
    AutoSizeColumns();
}

void CViewBillManage::OnSaveColumnOrder()
{
    const QHeaderView* header = m_list->horizontalHeader();
    // Position 0 is the check column; the symbol column at 1 matches no definition.
    for (int position = 1; position < m_list->GetColumnCount(); ++position) {
        const QTableWidgetItem* item = m_list->horizontalHeaderItem(header->logicalIndex(position));
        if (item)
            SaveColumnPosition(g_SystemSetting.vecTitleField, item->text().left(256), kListNumber, position);
    }
    PublishSystemSetting();
}
