#pragma once

#include "cloud/CHttpsCommon.h"

#include <QString>
#include <atomic>

// The process-wide client object.
class CHttpsCommonGlobal : public CHttpsCommon {
public:
    QString g_strHttpsLogPath;                  // the client's log file, the program's "log.txt"
    std::atomic<bool> g_bCancelDownload{false}; // set when the update dialog ends unconfirmed
};

extern CHttpsCommonGlobal g_HttpsCommon;

// Run once in main before the application object: initialises libcurl and the client object.
void InitHttpsCommonGlobals();
// Run once at exit.
void DestroyHttpsCommonGlobals();
