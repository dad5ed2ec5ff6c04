/*
 * Serves the update server's three public paths from one process-wide state: the version query,
 * the release notes and the installer download, each reading the state under its lock.
 */
#include "standin/paths/UpdatePaths.h"

#include "core/Conversions.h"
#include "standin/StandinRouter.h"
#include "standin/paths/PathFamilies.h"

UpdateServletState& StandinUpdateState()
{
    // A function-local static, built once on first call and shared by every request and test.
    static UpdateServletState state;
    return state;
}

std::string UpdateAnswerText()
{
    UpdateServletState& state = StandinUpdateState();
    std::lock_guard guard(state.lock);
    const long long size =
        static_cast<long long>(state.installer.size()) / 1024 / 1024 + state.announcedExtraMb;
    return "V" + state.announcedVersion + "_" + (state.forced ? "1" : "0") + "#" + std::to_string(size);
}

namespace {

StandinReply ReleaseText()
{
    UpdateServletState& state = StandinUpdateState();
    std::string notes;
    {
        // The notes are copied under the lock so the encoding runs without holding it.
        std::lock_guard guard(state.lock);
        notes = state.releaseNotes;
    }
    // Base64 of the GBK text, broken into lines as the real server sends it.
    const std::string base64 = Base64Encode(CStringToGbk(UTF8ToUni(notes)));
    std::string body;
    // A 100-character encoding becomes one 76-character line and one 24-character line, each
    // ending in CRLF.
    for (size_t i = 0; i < base64.size(); i += 76)
        body += base64.substr(i, 76) + "\r\n";
    return StandinReply::Raw(body, "text/plain");
}

StandinReply Installer()
{
    UpdateServletState& state = StandinUpdateState();
    std::lock_guard guard(state.lock);
    // Every request is counted, including those answered with a failing status.
    ++state.downloads;
    if (state.installerStatus == 200)
        return StandinReply::Raw(state.installer);
    StandinReply reply = StandinReply::NotFound();
    reply.status = state.installerStatus;
    return reply;
}

} // namespace

void RegisterUpdatePaths(StandinRouter& router)
{
    router.Add(kUpdateQueryPath, StandinAccess::Public, [](const StandinRequest&, StandinState&) {
        return StandinReply::Raw(UpdateAnswerText(), "text/plain");
    });
    router.Add(kUpdateReleaseTextPath, StandinAccess::Public,
               [](const StandinRequest&, StandinState&) { return ReleaseText(); });
    router.Add(kUpdateInstallerPath, StandinAccess::Public,
               [](const StandinRequest&, StandinState&) { return Installer(); });
}
