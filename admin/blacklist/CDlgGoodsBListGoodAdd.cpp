/*
 * Sets up the shared blacklist-entry dialog for goods: ids 1110, 1111, 1108 and 1109 for the name,
 * status, OK and cancel controls, reading goodsBlacklist and saving through UpdGoodsBlacklist.
 */
#include "admin/blacklist/CDlgGoodsBListGoodAdd.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"

CDlgGoodsBListGoodAdd::CDlgGoodsBListGoodAdd(QWidget* parent)
    : CDlgBlacklistEntry(
          {1110, 1111, 1108, 1109, QStringLiteral("货物黑名单"), QStringLiteral("货物名称:"),
           QStringLiteral("请输入货物名称..."), QStringLiteral("请输入货物名称!"),
           QStringLiteral("该货物已添加!")},
          [] { return g_SystemSetting.invoiceSetups.goodsBlacklist; }, &CHttpsCommon::UpdGoodsBlacklist,
          parent)
{
}
