/*
 * Registers the update server's three handlers on an httplib server. Each handler reads the shared
 * UpdateServletState under its lock, so tests can change that state between requests. The state is
 * captured by reference, so it must outlive the server.
 */
#include "standin/UpdateServlets.h"

#include "core/Conversions.h"

#include <httplib.h>

namespace {
const char kQueryPath[] = "/qv_update/servlet/velqFarrowenQuery";
const char kReleaseTextPath[] = "/qv_update/servlet/velqFarrowenGetTxt";
const char kInstallerPath[] = "/qv_update/servlet/velqFarrowenDownISO";
} // namespace

std::string UpdateAnswerText(UpdateServletState& state)
{
    std::lock_guard guard(state.lock);
    const long long size = static_cast<long long>(state.installer.size()) + state.announcedExtra;
    return "V" + state.announcedVersion + "_" + (state.forced ? "1" : "0") + "#" + std::to_string(size);
}

void RegisterUpdateServlets(httplib::Server& server, UpdateServletState& state)
{
    server.Post(kQueryPath, [&state](const httplib::Request&, httplib::Response& res) {
        res.set_content(UpdateAnswerText(state), "text/plain");
    });

    server.Post(kReleaseTextPath, [&state](const httplib::Request&, httplib::Response& res) {
        std::string notes;
        {
            // The notes are copied under the lock and encoded after it is released.
            std::lock_guard guard(state.lock);
            notes = state.releaseNotes;
        }
        // Base64 of the GBK text, broken into lines as the real server sends it.
        const std::string base64 = Base64Encode(CStringToGbk(UTF8ToUni(notes)));
        std::string body;
        // Each line holds at most 76 characters and ends in CRLF, the last line too: 100
        // characters become lines of 76 and 24.
        for (size_t i = 0; i < base64.size(); i += 76)
            body += base64.substr(i, 76) + "\r\n";
        res.set_content(body, "text/plain");
    });

    server.Get(kInstallerPath, [&state](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(state.lock);
        // Counted before the status check, so refused downloads count too; a status other than 200
        // goes out with an empty body.
        ++state.downloads;
        res.status = state.installerStatus;
        if (state.installerStatus != 200)
            return;
        if (!state.truncateDownload) {
            res.set_content(state.installer, "application/octet-stream");
            return;
        }
        // Announce the whole file, send half of it and drop the connection.
        const std::string half = state.installer.substr(0, state.installer.size() / 2);
        res.set_content_provider(state.installer.size(), "application/octet-stream",
                                 [half](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Returning false once offset reaches half ends the transfer,
                                     // so a 100-byte installer announces 100 bytes and sends 50.
                                     // half is captured by value, so it stays alive after the
                                     // handler returns.
                                     if (offset < half.size())
                                         sink.write(half.data() + offset, half.size() - offset);
                                     return offset < half.size();
                                 });
    });
}
