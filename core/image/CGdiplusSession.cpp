/*
 * Keeps one lazily created session object in a global pointer, with a single mutex guarding both
 * the pointer and the image folder.
 */
#include "core/image/CGdiplusSession.h"

#include <mutex>

CGdiplusSession* g_pGdiplusSession = nullptr;

namespace {
std::mutex g_sessionMutex;
}

CGdiplusSession* CGdiplusSession::GetInstance()
{
    std::lock_guard lock(g_sessionMutex);
    if (!g_pGdiplusSession)
        g_pGdiplusSession = new CGdiplusSession;
    return g_pGdiplusSession;
}

CGdiplusSession::~CGdiplusSession()
{
    std::lock_guard lock(g_sessionMutex);
    // Only the registered instance clears the global, so deleting any other instance leaves it in
    // place.
    if (g_pGdiplusSession == this)
        g_pGdiplusSession = nullptr;
}

void CGdiplusSession::SetImageFolder(const QString& folder)
{
    std::lock_guard lock(g_sessionMutex);
    m_strImageFolder = folder;
}

QString CGdiplusSession::GetImageFolder() const
{
    std::lock_guard lock(g_sessionMutex);
    return m_strImageFolder;
}
