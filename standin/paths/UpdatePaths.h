#pragma once

#include <mutex>
#include <string>

// What the update server's three servlets announce and serve (one per process; tests change it
// between requests, the stand-in's command line sets the announced version).
struct UpdateServletState {
    std::mutex lock;
    std::string announcedVersion = "2.0.5.7";                     // the version the query names
    bool forced = false;                                          // the query's flag
    std::string releaseNotes = "修复了若干问题&&&提升了识别速度"; // UTF-8, lines joined by "&&&"
    std::string installer = "#!/bin/sh\necho 'Quorvane installer'\n";
    int installerStatus = 200;    // the download's HTTP status
    long long announcedExtraMb = 0; // announced megabytes minus the real ones
    int downloads = 0;            // how many downloads were answered
};

UpdateServletState& StandinUpdateState();

// The update answer for the current state: "V<version>_<flag>#<size in megabytes>", the
// megabytes being whole kilobytes over 1024, truncated.
std::string UpdateAnswerText();

// The servlets' paths below the stand-in's "/update" prefix.
inline constexpr const char* kUpdateQueryPath = "/update/qv_update/servlet/velqFarrowenQuery";
inline constexpr const char* kUpdateReleaseTextPath = "/update/qv_update/servlet/velqFarrowenGetTxt";
inline constexpr const char* kUpdateInstallerPath = "/update/qv_update/servlet/velqFarrowenDownISO";
