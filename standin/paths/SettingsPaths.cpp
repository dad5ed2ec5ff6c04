/*
 * Serves the organisation settings paths: the company list, the invoice setup flags and texts,
 * blacklists, fee types and the memo. Each change first checks the caller's policy, then takes the
 * organisation settings lock and runs the change under it. Reads take the same lock but check no
 * policy, so any session in the organisation may read. Fee types and the memo are kept as stored
 * texts inside the invoice settings.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"

namespace {

constexpr int kNoCompany = -20001; // "用户所属公司信息不存在"
constexpr int kAddFailed = -20005; // "新增公司失败"

// A change of the organisation's records under their lock, when the caller's role allows it.
template <class F>
StandinReply GuardedChange(bool allowed, const StandinRequest& request, StandinState& state, F change)
{
    // The policy is checked before the lock is taken, so a refused caller never waits on it.
    if (!allowed)
        return NotAllowed();
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    return change(settings);
}

template <class F> StandinReply SettingsChange(const StandinRequest& request, StandinState& state, F change)
{
    return GuardedChange(CallerPolicy(request).CanChangeOrgSettings(), request, state, change);
}

template <class F> StandinReply CompanyChange(const StandinRequest& request, StandinState& state, F change)
{
    return GuardedChange(CallerPolicy(request).CanManageCompanies(), request, state, change);
}

void CopyCompanyFields(const StandinRequest& request, Json::Value& company)
{
    for (const char* key : {"orgName", "dutyNo", "address", "mobile", "openingBank", "accountNo", "email"})
        company[key] = request.Field(key);
}

StandinReply SelectCompanies(const StandinRequest& request, StandinState& state)
{
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    return StandinReply::Success(settings.companies);
}

StandinReply SaveCompany(const StandinRequest& request, StandinState& state)
{
    // A company needs a name. Its new orgId comes from the state, and the id is also returned to
    // the caller.
    return CompanyChange(request, state, [&](StandinOrgSettings& s) {
        if (request.Field("orgName").empty())
            return StandinReply::Failure(kAddFailed, "新增公司失败");
        Json::Value company(Json::objectValue);
        CopyCompanyFields(request, company);
        company["setId"] = request.IntField("setId");
        company["orgId"] = state.NewOrgId(); // never an organisation's or another company's id
        company["createTime"] = "2024-06-01 08:00:00";
        s.companies.append(company);
        Json::Value data(Json::objectValue);
        data["orgId"] = company["orgId"];
        return StandinReply::Success(data);
    });
}

Json::Value* FindCompany(StandinOrgSettings& s, int orgId)
{
    for (Json::Value& company : s.companies)
        if (company["orgId"].asInt() == orgId)
            return &company;
    return nullptr;
}

StandinReply UpdateCompany(const StandinRequest& request, StandinState& state)
{
    // Overwrites every copied field of the matched company, so fields absent from the request
    // become empty.
    return CompanyChange(request, state, [&](StandinOrgSettings& s) {
        Json::Value* company = FindCompany(s, request.IntField("orgId"));
        if (!company)
            return StandinReply::Failure(kNoCompany, "用户所属公司信息不存在");
        CopyCompanyFields(request, *company);
        return StandinReply::Success();
    });
}

StandinReply DeleteCompany(const StandinRequest& request, StandinState& state)
{
    return CompanyChange(request, state, [&](StandinOrgSettings& s) {
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& company : s.companies)
            if (company["orgId"].asInt() != request.IntField("orgId"))
                kept.append(company);
        // The array is rebuilt without the matching companies. An unchanged size means no company
        // had that orgId.
        if (kept.size() == s.companies.size())
            return StandinReply::Failure(kNoCompany, "用户所属公司信息不存在");
        s.companies = kept;
        // The company's users go with it; the organisation keeps its super administrator.
        for (const StandinUser& user : state.Users())
            if (user.organisation == request.user->organisation && user.orgId == request.IntField("orgId") &&
                !user.deleted && user.userRole != "超级管理员权限")
                state.DeleteUser(user.uid);
        return StandinReply::Success();
    });
}

StandinReply SelectInvoiceSetups(const StandinRequest& request, StandinState& state)
{
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    return StandinReply::Success(settings.invoiceSetups);
}

// Stores the listed form fields into the invoice settings: as integers, or as texts.
StandinHandler UpdateSetups(std::vector<const char*> intKeys, std::vector<const char*> textKeys)
{
    // The key lists are captured by value, because the handler outlives the calls that build it in
    // the registration.
    return [intKeys, textKeys](const StandinRequest& request, StandinState& state) {
        return SettingsChange(request, state, [&](StandinOrgSettings& s) {
            for (const char* key : intKeys)
                s.invoiceSetups[key] = request.IntField(key);
            for (const char* key : textKeys)
                s.invoiceSetups[key] = request.Field(key);
            return StandinReply::Success();
        });
    };
}

StandinReply RenameFeeType(const StandinRequest& request, StandinState& state)
{
    return SettingsChange(request, state, [&](StandinOrgSettings& s) {
        // The fee-type list is edited as raw text. Renaming "Taxi" searches for "key":"Taxi"
        // written without spaces and replaces only the first match. A name not found leaves the
        // text unchanged.
        std::string list = s.invoiceSetups["feeTypelist"].asString();
        const std::string from = "\"key\":\"" + request.Field("oldName") + "\"";
        const std::string to = "\"key\":\"" + request.Field("newName") + "\"";
        if (const size_t at = list.find(from); at != std::string::npos)
            list.replace(at, from.size(), to);
        s.invoiceSetups["feeTypelist"] = list;
        return StandinReply::Success();
    });
}

// The memo travels in the field "mome", which the tail of other bodies uses for "''".
StandinReply SetMemo(const StandinRequest& request, StandinState& state)
{
    return SettingsChange(request, state, [&](StandinOrgSettings& s) {
        s.invoiceSetups["openMome"] = request.IntField("openMome");
        // Every raw "mome" pair is decoded in turn, so the last one in the body is the one kept.
        for (const auto& [key, value] : request.rawForm)
            if (key == "mome")
                s.invoiceSetups["mome"] = DecodeWireText(value);
        return StandinReply::Success();
    });
}

StandinReply ExcelTemplate(const StandinRequest&, StandinState& state)
{
    // An empty or absent template file answers not found; the path needs no session.
    const std::string bytes = ReadSeedFile(state, "employee-template.xlsx");
    return bytes.empty() ? StandinReply::NotFound() : StandinReply::Raw(bytes);
}

} // namespace

void RegisterSettingsPaths(StandinRouter& router)
{
    router.Add("/setups/selOrgSetups", StandinAccess::Session, SelectCompanies);
    router.Add("/setups/saveOrgSetups", StandinAccess::Session, SaveCompany);
    router.Add("/setups/updOrgSetups", StandinAccess::Session, UpdateCompany);
    router.Add("/setups/delOrgSetups", StandinAccess::Session, DeleteCompany);
    router.Add("/setups/selInvoiceSetups", StandinAccess::Session, SelectInvoiceSetups);
    router.Add("/setups/updVerInvoiceSetups", StandinAccess::Session,
               UpdateSetups({"disHead", "crossOrgInput", "openOrgBlacklist", "openGoodsBlacklist",
                             "redChapterDetection", "repeatEntry", "openCheckLaw", "falsePrint"},
                            {"checkCrossYear"}));
    router.Add("/setups/updInputInvoiceSetups", StandinAccess::Session,
               UpdateSetups({"openVersuccessClear", "openVererrorAgain", "payeeSwitch", "subsidyTicket",
                             "returnVoucher"},
                            {}));
    router.Add("/setups/updorgBlacklist", StandinAccess::Session, UpdateSetups({}, {"orgBlacklist"}));
    router.Add("/setups/updgoodsBlacklist", StandinAccess::Session, UpdateSetups({}, {"goodsBlacklist"}));
    router.Add("/setups/updfeeTypelist", StandinAccess::Session, UpdateSetups({}, {"feeTypelist"}));
    router.Add("/setups/setMome", StandinAccess::Session, SetMemo);
    router.Add("/setups/updateFeeType", StandinAccess::Session, RenameFeeType);
    router.Add("/download/excelTemplate", StandinAccess::Public, ExcelTemplate);
}
