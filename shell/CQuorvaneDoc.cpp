#include "shell/CQuorvaneDoc.h"

#include "core/widgets/MessageBox.h"
#include "shell/LegacyMigrationRunner.h"
#include "shell/update/UpdateState.h"
#include "store/StoreStartup.h"

CQuorvaneDoc::CQuorvaneDoc() = default;

CQuorvaneDoc::~CQuorvaneDoc()
{
    if (m_bBootstrapped)
        SaveColumnFiles();
    if (m_bStoreOpen)
        SaveStoreDataVersion(m_dbManage, GetAppVersion());
}

void CQuorvaneDoc::Bootstrap()
{
    LoadFieldDefinitions();
    m_bBootstrapped = true;
    OpenStore();
}

void CQuorvaneDoc::OpenStore()
{
    if (m_dbManage.ConnDataBase() != 0) {
        ShowMessageBox(nullptr, QStringLiteral("数据库缺失或异常，请联系客服！"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return;
    }
    m_bStoreOpen = true;
    m_dbManage.GetDataVersion(m_strFoundDataVersion);
    // Stored at once, so the upgrade repairs do not run again at the next start even when this
    // run ends abnormally.
    if (RunStoreStartupUpgrade(m_dbManage, GetAppVersion()) == 0)
        SaveStoreDataVersion(m_dbManage, GetAppVersion());
    RunLegacyMigrationIfPresent();
}

void CQuorvaneDoc::AddView(QWidget* view)
{
    if (view && !Views().contains(view))
        m_views.append(view);
}

QList<QWidget*> CQuorvaneDoc::Views() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& view : m_views)
        if (view)
            views.append(view.data());
    return views;
}
