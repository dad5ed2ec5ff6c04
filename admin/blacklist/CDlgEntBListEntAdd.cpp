/*
 * Sets up the shared blacklist-entry dialog for enterprises: ids 1114, 1115, 1112 and 1113 for the
 * name, status, OK and cancel controls, reading orgBlacklist and saving through UpdOrgBlacklist.
 */
#include "admin/blacklist/CDlgEntBListEntAdd.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"

CDlgEntBListEntAdd::CDlgEntBListEntAdd(QWidget* parent)
    : CDlgBlacklistEntry(
          {1114, 1115, 1112, 1113, QStringLiteral("企业黑名单"), QStringLiteral("企业名称:"),
           QStringLiteral("请输入企业名称..."), QStringLiteral("请输入企业名称!"),
           QStringLiteral("该企业已存在!")},
          [] { return g_SystemSetting.invoiceSetups.orgBlacklist; }, &CHttpsCommon::UpdOrgBlacklist, parent)
{
}
