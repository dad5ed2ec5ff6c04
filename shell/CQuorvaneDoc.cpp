#include "shell/CQuorvaneDoc.h"

#include "core/ServerClock.h"
#include "shell/LegacyMigrationRunner.h"
#include "shell/StoreFailureMessage.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/UpdateState.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>

CQuorvaneDoc::CQuorvaneDoc() = default;

CQuorvaneDoc::~CQuorvaneDoc()
{
    SaveOnClose();
}

void CQuorvaneDoc::SaveOnClose()
{
    if (m_bBootstrapped)
        SaveColumnFiles();
    if (m_bStoreOpen)
        SaveStoreDataVersion(m_dbManage, GetAppVersion());
}

bool CQuorvaneDoc::Bootstrap()
{
    // The definitions come from the service and the store's upgrade may read every row: both run
    // off the UI thread, in their order. Nothing else uses the document meanwhile, and the wait
    // returns only once the work has ended.
    const std::optional<bool> opened = WaitOffUi(QCoreApplication::instance(), [this] {
        LoadFieldDefinitions();
        GetServerSystemTime(); // the first reading fetches the server's clock, here rather than in a window
        m_bBootstrapped = true;
        return OpenStore();
    });
    if (!opened)
        return false; // the program quits
    if (!*opened) {
        ShowStoreFailure(nullptr);
        return true;
    }
    RunLegacyMigrationIfPresent();
    return true;
}

bool CQuorvaneDoc::OpenStore()
{
    if (m_dbManage.ConnDataBase() != 0)
        return false;
    m_bStoreOpen = true;
    m_dbManage.GetDataVersion(m_strFoundDataVersion);
    // Stored at once, so the upgrade repairs do not run again at the next start even when this
    // run ends abnormally.
    if (RunStoreStartupUpgrade(m_dbManage, GetAppVersion()) == 0)
        SaveStoreDataVersion(m_dbManage, GetAppVersion());
    return true;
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
