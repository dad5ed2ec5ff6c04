#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"

namespace {

// One field definition element of the answers.
Json::Value FieldElement(const Json::Value& pair, const std::string& parent, int sort)
{
    Json::Value f(Json::objectValue);
    f["field"] = pair[0];
    f["fieldCn"] = pair[1];
    f["isShow"] = true;
    f["imperSort"] = sort;
    f["parentField"] = parent;
    return f;
}

// The sort key of a field, above 0 for a required one: its rank in the type's "required" list
// when it has one (the other fields 0), else its place in the list.
int RequiredRank(const Json::Value& type, const std::string& key, int place)
{
    if (!type.isMember("required"))
        return place;
    const Json::Value& required = type["required"];
    for (Json::ArrayIndex i = 0; i < required.size(); ++i)
        if (required[i].asString() == key)
            return static_cast<int>(i) + 1;
    return 0;
}

// The seed's compact type list ("fields" a list of [key, label] or the name of a shared list;
// list fields followed by their sub-fields) in the answer's form.
Json::Value TypeList(const Json::Value& seed, const char* listKey, const char* fieldsKey)
{
    Json::Value types(Json::arrayValue);
    for (const Json::Value& type : seed[listKey]) {
        Json::Value t(Json::objectValue);
        t["invoiceType"] = type["invoiceType"];
        t["invoiceTypeCn"] = type["invoiceTypeCn"];
        const Json::Value& fields =
            type["fields"].isString() ? seed[type["fields"].asString()] : type["fields"];
        Json::Value list(Json::arrayValue);
        int sort = 0;
        for (const Json::Value& pair : fields) {
            list.append(FieldElement(pair, "", RequiredRank(type, pair[0].asString(), ++sort)));
            const std::string key = pair[0].asString();
            for (const Json::Value& sub : seed["lists"][key])
                list.append(FieldElement(sub, key, 0));
        }
        t[fieldsKey] = list;
        types.append(t);
    }
    return types;
}

StandinHandler FieldDefinitions(const char* listKey, const char* answerKey, const char* fieldsKey)
{
    return [=](const StandinRequest&, StandinState& state) {
        const Json::Value seed = LoadSeedJson(state, "invoice-fields.json");
        Json::Value data(Json::objectValue);
        data["version"] = seed["version"];
        data[answerKey] = TypeList(seed, listKey, fieldsKey);
        return StandinReply::Success(data);
    };
}

// A member of the organisation settings seed as the answer's data.
StandinHandler SeedSection(const char* key)
{
    return [key](const StandinRequest& request, StandinState& state) {
        StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
        std::lock_guard lock(settings.mutex);
        return StandinReply::Success(settings.seed[key]);
    };
}

} // namespace

void RegisterFieldDefinitionPaths(StandinRouter& router)
{
    router.Add("/common/gettitle", StandinAccess::Session, SeedSection("titleFields"));
    router.Add("/common/getInvoiceField", StandinAccess::Session,
               FieldDefinitions("invoices", "invoices", "invoiceFields"));
    router.Add("/common/getAnnexField", StandinAccess::Session,
               FieldDefinitions("annex", "annex", "annexeFields"));
    router.Add("/common/getTaxRate", StandinAccess::Session, SeedSection("taxRates"));
    router.Add("/common/getDeduct", StandinAccess::Session, SeedSection("deductions"));
}
