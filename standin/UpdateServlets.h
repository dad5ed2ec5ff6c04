#pragma once

#include <mutex>
#include <string>

namespace httplib {
class Server;
}

// The update server's three servlets: the version query, the release text and the installer.
// The state says what they announce and serve; tests change it between requests.
struct UpdateServletState {
    std::mutex lock;
    std::string announcedVersion = "2.0.5.7";                     // the version the query names
    bool forced = false;                                          // the query's flag
    std::string releaseNotes = "修复了若干问题&&&提升了识别速度"; // UTF-8, lines joined by "&&&"
    std::string installer = "#!/bin/sh\necho 'Quorvane installer'\n";
    int installerStatus = 200;     // the download's HTTP status
    long long announcedExtra = 0;  // announced size minus the real size
    bool truncateDownload = false; // break the transfer half-way
    int downloads = 0;             // how many downloads were answered
};

// The update answer for the current state: "V<version>_<flag>#<size in bytes>".
std::string UpdateAnswerText(UpdateServletState& state);

void RegisterUpdateServlets(httplib::Server& server, UpdateServletState& state);
