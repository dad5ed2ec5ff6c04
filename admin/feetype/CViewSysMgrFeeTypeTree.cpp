/*
 * The left pane of the fee-type page: a tree with one root and one child per fee type in the
 * global settings, plus add, modify and delete picture buttons. Each edit copies the global
 * fee-type list, changes the copy and sends it through SaveFeeTypes. SaveFeeTypes stores the list
 * and reloads the organisation's settings off the UI thread, then publishes them and rebuilds the
 * tree. Selecting a child loads its rules into the rule list, whose Apply returns through
 * ApplyFeeTypeRules. Role rights gate every change.
 */
#include "admin/feetype/CViewSysMgrFeeTypeTree.h"

#include "admin/feetype/CDlgSysMgrFeeTypeFeeAdd.h"
#include "admin/feetype/CViewSysMgrFeeTypeList.h"
#include "admin/pages/CSettingsPage.h"
#include "cloud/CHttpsCommon.h"
#include "core/CodeTables.h"
#include "core/RolePolicy.h"
#include "core/config/FeeTypeListJson.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QTreeWidget>

namespace {

const QString kRootText = QStringLiteral("费用类型");

// Selecting either of these fixed fee types disables modify and delete.
bool IsFixedFeeType(const QString& name)
{
    return name == QStringLiteral("异地交通费") || name == QStringLiteral("差旅补贴");
}

bool MayChange()
{
    return RolePolicy(g_CurUser.userRole).CanChangeOrgSettings();
}

} // namespace

CViewSysMgrFeeTypeTree::CViewSysMgrFeeTypeTree(QWidget* parent)
    : QWidget(parent), m_btnAdd(MakePictureButton(this, 1412, 502, QStringLiteral("添加"))),
      m_btnModify(MakePictureButton(this, 1413, 503, QStringLiteral("修改"))),
      m_btnDelete(MakePictureButton(this, 1414, 501, QStringLiteral("删除"))), m_tree(new QTreeWidget(this))
{
    FillWhite(this);
    m_tree->setObjectName(QStringLiteral("1415"));
    m_tree->setHeaderHidden(true);
    connect(m_btnAdd, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnBnClickedAdd);
    connect(m_btnModify, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnBnClickedModify);
    connect(m_btnDelete, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnBnClickedDelete);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewSysMgrFeeTypeTree::OnTvnSelchangedTree);
    m_btnAdd->setEnabled(MayChange());
    // m_bDisabled is kept as the opposite of the enabled state, here and in EnableEditButtons.
    m_btnAdd->m_bDisabled = !MayChange();
    // Modify and delete start out enabled by role alone, before any selection; their handlers
    // check that an item is current.
    EnableEditButtons(true);
    ReloadTree();
}

void CViewSysMgrFeeTypeTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CViewSysMgrFeeTypeTree::LayoutControls()
{
    const QRect area = rect().adjusted(10, 10, -10, -10);
    const int h = area.height();
    // For an area 500 pixels high the buttons are 20 high and (500 * 80 / 35) / 25 = 45 wide, and
    // the tree starts 30 pixels below the top.
    const int bh = h / 25;
    const int bw = (h * 80 / 35) / 25;
    m_btnAdd->setGeometry(area.left(), area.top(), bw, bh);
    m_btnModify->setGeometry(area.left() + bw + 10, area.top(), bw, bh);
    m_btnDelete->setGeometry(area.left() + 2 * bw + 20, area.top(), bw, bh);
    m_tree->setGeometry(area.left(), area.top() + bh + 10, area.width(), area.height() - bh - 10);
}

void CViewSysMgrFeeTypeTree::ReloadTree()
{
    m_tree->clear();
    // Clearing drops the selection and the rebuild selects nothing; callers reselect through
    // SelectChildNamed.
    auto* root = new QTreeWidgetItem(m_tree, QStringList{kRootText});
    for (const FeeTypeInfo& fee : g_SystemSetting.invoiceSetups.feeTypelist)
        new QTreeWidgetItem(root, QStringList{fee.key});
    root->setExpanded(true);
}

void CViewSysMgrFeeTypeTree::SelectChildNamed(const QString& name)
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name) {
            m_tree->setCurrentItem(root->child(i));
            return;
        }
}

void CViewSysMgrFeeTypeTree::EnableEditButtons(bool enable)
{
    for (CGdipButton* button : {m_btnModify, m_btnDelete}) {
        button->setEnabled(enable && MayChange());
        button->m_bDisabled = !button->isEnabled();
        button->update();
    }
}

bool CViewSysMgrFeeTypeTree::SaveFeeTypes(const QList<FeeTypeInfo>& feeTypes)
{
    // -1 marks a step that has not run.
    struct Answer {
        int result = -1;
        int reloaded = -1;
        OrgInvoiceSetups setups;
    };
    // The settings come back whole after the list was stored: both wait off the UI thread.
    const auto answer = WaitOffUi(this, [setups = g_SystemSetting.invoiceSetups, uid = g_CurUser.uid,
                                         orgId = g_CurUser.orgId, json = FeeTypeListToJson(feeTypes)] {
        // The worker starts from a copy of the settings; SelInvoiceSetups fills a.setups only
        // after the store succeeded.
        Answer a{-1, -1, setups};
        a.result = CHttpsCommon::UpdFeeTypelist(setups.setId, uid, json);
        if (a.result == 0)
            a.reloaded = CHttpsCommon::SelInvoiceSetups(orgId, a.setups);
        return a;
    });
    if (!answer)
        return false;
    // A failed store shows a critical box; the globals and the tree stay as they were.
    if (answer->result != 0) {
        ShowMessageBox(this, GetServerErrorText(answer->result), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // When the store succeeded but the reload failed, the globals stay as they were and the tree
    // is rebuilt from them.
    if (answer->reloaded == 0) {
        g_SystemSetting.invoiceSetups = answer->setups;
        PublishSystemSetting();
    }
    ReloadTree();
    return true;
}

void CViewSysMgrFeeTypeTree::OnBnClickedAdd()
{
    if (!MayChange())
        return;
    CDlgSysMgrFeeTypeFeeAdd dialog(this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    QList<FeeTypeInfo> feeTypes = g_SystemSetting.invoiceSetups.feeTypelist;
    // A new fee type starts with no rules.
    feeTypes.append({dialog.m_strName, {}});
    if (SaveFeeTypes(feeTypes))
        SelectChildNamed(dialog.m_strName);
}

void CViewSysMgrFeeTypeTree::OnBnClickedModify()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !MayChange())
        return;
    const QString oldName = item->text(0);
    CDlgSysMgrFeeTypeFeeAdd dialog(this);
    dialog.m_strName = oldName;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    QList<FeeTypeInfo> feeTypes = g_SystemSetting.invoiceSetups.feeTypelist;
    // Every entry with the old name takes the new one.
    for (FeeTypeInfo& fee : feeTypes)
        if (fee.key == oldName)
            fee.key = dialog.m_strName;
    if (!SaveFeeTypes(feeTypes))
        return;
    SelectChildNamed(dialog.m_strName);
    // The service renames the type where it is used only once the list holds the new name.
    WaitOffUi(this, [uid = g_CurUser.uid, oldName, newName = dialog.m_strName] {
        CHttpsCommon::UpdateFeeType(uid, oldName, newName);
    });
}

void CViewSysMgrFeeTypeTree::OnBnClickedDelete()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !MayChange())
        return;
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString name = item->text(0);
    QList<FeeTypeInfo> feeTypes = g_SystemSetting.invoiceSetups.feeTypelist;
    // Removes every entry with the selected name.
    feeTypes.removeIf([&](const FeeTypeInfo& fee) { return fee.key == name; });
    SaveFeeTypes(feeTypes);
}

void CViewSysMgrFeeTypeTree::OnTvnSelchangedTree()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Clearing the tree reports a null item, which is ignored here.
    if (!item || item->text(0).isEmpty())
        return;
    // The root also enables modify and delete, since it is not a fixed type.
    EnableEditButtons(!IsFixedFeeType(item->text(0)));
    if (!item->parent() || !m_pRuleList)
        return; // the root
    // Loads a copy of the settings entry, so rule edits do not touch the globals until Apply.
    for (const FeeTypeInfo& fee : g_SystemSetting.invoiceSetups.feeTypelist)
        if (fee.key == item->text(0))
            m_pRuleList->LoadFeeType(fee);
}

// Changes the rules of every entry whose key matches and saves the list. Reselecting the child
// then fires OnTvnSelchangedTree, which reloads the rule list from the saved settings.
void CViewSysMgrFeeTypeTree::ApplyFeeTypeRules(const FeeTypeInfo& feeType)
{
    if (!MayChange())
        return;
    QList<FeeTypeInfo> feeTypes = g_SystemSetting.invoiceSetups.feeTypelist;
    for (FeeTypeInfo& fee : feeTypes)
        if (fee.key == feeType.key)
            fee.value = feeType.value;
    if (!SaveFeeTypes(feeTypes))
        return;
    SelectChildNamed(feeType.key);
    ShowMessageBox(this, QStringLiteral("更新已完成！"));
}
