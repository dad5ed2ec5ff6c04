/*
 * Keeps one settings object per organisation and makes it the first time it is asked for. A single
 * table held by the state loads the seed file once and keeps each organisation's settings. The
 * state's own organisation gets the seed's lists. Any other organisation gets only the seed's
 * invoice settings, with its text lists emptied. The table lock is held only while the entry is
 * found or made, so callers must lock the returned settings' own mutex.
 */
#include "standin/paths/StandinOrgSettings.h"

#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"

#include <memory>

namespace {

// The table's mutex guards loaded, seed and byOrg. It does not guard the settings the table hands
// out.
struct OrgSettingsTable {
    std::mutex mutex;
    bool loaded = false;
    Json::Value seed;
    std::map<int, std::unique_ptr<StandinOrgSettings>> byOrg;
};

void FillFromSeed(StandinOrgSettings& settings, const Json::Value& seed)
{
    settings.companies = seed["companies"];
    settings.invoiceSetups = seed["invoiceSetups"];
    // Quota keys are parsed with atoi, so a key that is not a number is stored under uid 0.
    for (const std::string& uid : seed["quotas"].getMemberNames())
        settings.quotas[std::atoi(uid.c_str())] = seed["quotas"][uid].asString();
    settings.departments = seed["departments"];
    settings.templates = seed["templates"];
}

// A registered organisation keeps the service's switches but none of the demo's lists.
void FillDefaults(StandinOrgSettings& settings, const Json::Value& seed)
{
    settings.companies = Json::Value(Json::arrayValue);
    settings.invoiceSetups = seed["invoiceSetups"];
    // These four lists are blanked, so a new organisation keeps the seed's switches but none of
    // the demo's entries.
    for (const char* text : {"orgBlacklist", "goodsBlacklist", "mome", "feeTypelist"})
        settings.invoiceSetups[text] = "";
    settings.departments = Json::Value(Json::arrayValue);
    settings.templates = Json::Value(Json::arrayValue);
}

} // namespace

StandinOrgSettings& OrgSettings(StandinState& state, int orgId)
{
    OrgSettingsTable& table = state.Extension<OrgSettingsTable>();
    std::lock_guard lock(table.mutex);
    if (!table.loaded) {
        table.seed = LoadSeedJson(state, "organisation-settings.json");
        table.loaded = true;
    }
    // Each entry sits in a unique_ptr inside a map, so the returned reference stays valid after
    // the table lock is released and other organisations are added.
    std::unique_ptr<StandinOrgSettings>& slot = table.byOrg[orgId];
    if (!slot) {
        slot = std::make_unique<StandinOrgSettings>();
        slot->seed = table.seed;
        slot->quotaKeys = table.seed["quotaKeys"];
        if (orgId == state.OrgId())
            FillFromSeed(*slot, table.seed);
        else
            FillDefaults(*slot, table.seed);
    }
    return *slot;
}
