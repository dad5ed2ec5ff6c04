/*
 * Records scanner reports, hands out new custom-field names, and serves a sample download. Scan
 * reports are appended to the reimbursement store under its mutex. Field numbers come from the
 * organisation's settings, under the settings lock.
 */
#include "core/JsonAccess.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

namespace {

// Each call appends one report, with no check for duplicates; the uid comes from the session
// rather than from the request.
StandinReply SaveScanInfo(const StandinRequest& request, StandinState& state)
{
    Json::Value report;
    report["orgId"] = request.Field("orgId");
    report["scanModel"] = request.Field("scanModel");
    report["scanSerial"] = request.Field("scanSerial");
    report["uid"] = request.user->uid;
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    store.scanReports.push_back(report);
    return StandinReply::Success();
}

// A custom-field number never handed out or saved before, so two adds before one save differ.
StandinReply GetMomeNum(const StandinRequest& request, StandinState& state)
{
    // Only callers whose policy lets them change organisation settings get a number.
    if (!CallerPolicy(request).CanChangeOrgSettings())
        return NotAllowed();
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    Json::Value fields;
    int highest = 0;
    // Members named "mome" followed by digits count. A name whose tail does not parse, such as a
    // bare "mome", makes stoi throw and is skipped.
    if (JsonParseString(settings.invoiceSetups["mome"].asString(), fields) && fields.isObject())
        for (const std::string& name : fields.getMemberNames())
            if (name.rfind("mome", 0) == 0)
                try {
                    highest = std::max(highest, std::stoi(name.substr(4)));
                } catch (const std::exception&) {
                }
    // With stored fields "mome3" and "mome7" and a last number of 5, the answer is "mome8"; a
    // second call before any save gives "mome9".
    settings.lastMomeNumber = std::max(highest, settings.lastMomeNumber) + 1;
    return StandinReply::Success("mome" + std::to_string(settings.lastMomeNumber));
}

// The sample package: a zip archive with one text file.
StandinReply PushDemoDownload(const StandinRequest&, StandinState& state)
{
    const auto sample = state.GetFile("pushDemo.zip");
    if (sample)
        return StandinReply::Raw(*sample, "application/zip");
    // Without a stored sample the reply is a 22-byte body, the four leading bytes followed by 18
    // zero bytes, still sent as application/zip.
    std::string empty = "PK\x05\x06";
    empty.append(18, '\0');
    return StandinReply::Raw(empty, "application/zip");
}

} // namespace

void RegisterScanReportPaths(StandinRouter& router)
{
    router.Add("/common/saveScanInfo", StandinAccess::Session, SaveScanInfo);
    router.Add("/setups/getMomeNum", StandinAccess::Session, GetMomeNum);
    router.Add("/download/pushDemoDownload", StandinAccess::Session, PushDemoDownload);
}
