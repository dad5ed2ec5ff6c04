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
    if (m_bStoreOpen && !m_bImageMigrationDue)
        SaveStoreDataVersion(m_dbManage, GetAppVersion());
}

void CQuorvaneDoc::NoteImageMigrationDone()
{
    m_bImageMigrationDue = false;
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
    const int upgraded = RunStoreStartupUpgrade(m_dbManage, GetAppVersion());
    // An older store keeps its version until the capture view has moved its images, so that a
    // run that ends before they all moved moves them again at the next start; the repairs note
    // that they ran. Otherwise the version is stored at once, so the repairs do not run again
    // even when this run ends abnormally.
    IsDataVersionOutdated(m_dbManage, GetAppVersion(), m_bImageMigrationDue);
    if (upgraded == 0 && !m_bImageMigrationDue)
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
