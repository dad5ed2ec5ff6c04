/*
 * Serves the template paths: listing, saving and deleting the templates kept in an organisation's
 * settings, beside the shared templates of its seed. Each handler first checks that the requested
 * orgId is a company of the caller's organisation, and the changing ones also check that the
 * caller may change organisation settings. The template list is read or changed only while the
 * settings' mutex is held. Shared templates are listed to everyone but are never saved or deleted.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"

namespace {

// Failure codes of the template paths: no such template or company, a bad kind, and a change aimed
// at a shared template.
constexpr int kNoTemplate = 4;
constexpr int kBadTemplate = 5;
constexpr int kSharedTemplate = 6;

// True when id is one of the seed's shared templates; a save or delete of such an id is refused
// before the organisation's own list is searched.
bool IsShared(const StandinOrgSettings& settings, int id)
{
    for (const Json::Value& t : settings.seed["sharedTemplates"])
        if (t["id"].asInt() == id)
            return true;
    return false;
}

// A template id, or an "orgId" that names no company of the caller's organisation.
StandinReply NoTemplate()
{
    return StandinReply::Failure(kNoTemplate, "模板不存在");
}

// The organisation's templates, then the shared ones (orgId 0) that every organisation sees.
StandinReply GetTemplates(const StandinRequest& request, StandinState& state)
{
    // isWhat 0 asks for every kind; any other value keeps only templates of that kind.
    const int kind = request.IntField("isWhat");
    Json::Value list(Json::arrayValue);
    // A company outside the caller's organisation gets an empty success list, not a failure.
    if (!IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return StandinReply::Success(list);
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    const auto add = [&list, kind](const Json::Value& templates) {
        for (const Json::Value& t : templates)
            if (kind == 0 || t["isWhat"].asInt() == kind)
                list.append(t);
    };
    // Every template of the organisation is listed whatever company it was saved for; the shared
    // ones follow.
    add(settings.templates);
    add(settings.seed["sharedTemplates"]);
    return StandinReply::Success(list);
}

StandinReply SaveTemplate(const StandinRequest& request, StandinState& state)
{
    if (!CallerPolicy(request).CanChangeOrgSettings())
        return NotAllowed();
    if (!IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return NoTemplate();
    const int kind = request.IntField("isWhat");
    if (kind != 1 && kind != 2)
        return StandinReply::Failure(kBadTemplate, "模板类型错误");
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    if (IsShared(settings, request.IntField("id")))
        return StandinReply::Failure(kSharedTemplate, "共享模板不能修改");
    Json::Value* target = nullptr;
    // With no id a template is created under the next value of the settings counter; an id that
    // matches none of the organisation's templates is refused instead of being created.
    if (!request.Field("id").empty()) {
        for (Json::Value& t : settings.templates)
            if (t["id"].asInt() == request.IntField("id"))
                target = &t;
        if (!target)
            return NoTemplate();
    } else {
        Json::Value fresh(Json::objectValue);
        fresh["id"] = ++settings.nextId;
        target = &settings.templates.append(fresh);
    }
    // target points into settings.templates and stays valid only while the lock is held; every
    // member is overwritten from the request, so a field the client leaves out becomes empty.
    Json::Value& t = *target;
    t["orgId"] = request.IntField("orgId"); // a company of the caller's organisation, never shared
    t["isWhat"] = kind;
    t["name"] = request.Field("name");
    t["invTypeList"] = request.Field("invTypeList");
    t["template"] = request.Field("template");
    t["isByGoodsExport"] = request.IntField("isByGoodsExport") != 0;
    t["exportRules"] = request.Field("exportRules");
    return StandinReply::Success(t);
}

StandinReply DeleteTemplate(const StandinRequest& request, StandinState& state)
{
    if (!CallerPolicy(request).CanChangeOrgSettings())
        return NotAllowed();
    if (!IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return NoTemplate();
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    if (IsShared(settings, request.IntField("id")))
        return StandinReply::Failure(kSharedTemplate, "共享模板不能删除");
    // The list is rebuilt without every entry of that id; an unchanged size means there was none.
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& t : settings.templates)
        if (t["id"].asInt() != request.IntField("id"))
            kept.append(t);
    if (kept.size() == settings.templates.size())
        return NoTemplate();
    settings.templates = kept;
    return StandinReply::Success();
}

} // namespace

void RegisterTemplatePaths(StandinRouter& router)
{
    router.Add("/setups/getTemplate", StandinAccess::Session, GetTemplates);
    router.Add("/setups/updateExpTemplate", StandinAccess::Session, SaveTemplate);
    router.Add("/setups/delTemplate", StandinAccess::Session, DeleteTemplate);
}
