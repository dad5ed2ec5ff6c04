/*
 * Sets up and tears down the process-wide client: libcurl, the log path, the cancel flag, and the
 * server-time fetcher that the clock calls.
 */
#include "cloud/HttpsCommonGlobals.h"

#include "cloud/CurlTransfer.h"
#include "cloud/requests/SessionRequests.h"
#include "core/Folders.h"
#include "core/ServerClock.h"

#include <curl/curl.h>
#include <mutex>

CHttpsCommonGlobal g_HttpsCommon;

namespace {
std::once_flag g_initOnce;
}

void InitHttpsCommonGlobals()
{
    // call_once stops a second call from reinitialising libcurl or resetting the cancel flag.
    std::call_once(g_initOnce, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        g_HttpsCommon.g_strHttpsLogPath = GetLogFilePath();
        g_HttpsCommon.g_bCancelDownload = false;
        SetServerTimeFetcher([](QString& timeText, qint64& clockMark) {
            return CHttpsCommon::GetServerTime(timeText, clockMark);
        });
    });
}

void DestroyHttpsCommonGlobals()
{
    // The fetcher is cleared first, so the clock stops reaching the client before libcurl is
    // cleaned up.
    SetServerTimeFetcher(nullptr);
    g_HttpsCommon.g_strHttpsLogPath.clear();
    CurlTransfer::ReleaseThreadHandle();
    curl_global_cleanup();
}
