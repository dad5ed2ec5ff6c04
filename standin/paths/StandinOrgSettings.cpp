#include "standin/paths/StandinOrgSettings.h"

#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"

namespace {
struct Loaded {
    std::once_flag once;
};
} // namespace

StandinOrgSettings& OrgSettings(StandinState& state)
{
    StandinOrgSettings& settings = state.Extension<StandinOrgSettings>();
    std::call_once(state.Extension<Loaded>().once, [&] {
        const Json::Value seed = LoadSeedJson(state, "organisation-settings.json");
        std::lock_guard lock(settings.mutex);
        settings.seed = seed;
        settings.companies = seed["companies"];
        settings.invoiceSetups = seed["invoiceSetups"];
        settings.quotaKeys = seed["quotaKeys"];
        for (const std::string& uid : seed["quotas"].getMemberNames())
            settings.quotas[std::atoi(uid.c_str())] = seed["quotas"][uid].asString();
        settings.departments = seed["departments"];
        settings.templates = seed["templates"];
    });
    return settings;
}
