/*
 * Serves the invoice archive: time nodes, filtered and paged listings, re-check marking, finding
 * the form that holds an invoice, annex file lists, and deletion of archive rows behind an
 * SMS-confirmed grant, plus changing the super administrator's mobile. Archive rows, forms,
 * pending re-checks and deletion grants live in the shared reimbursement store and are used under
 * its mutex. A re-check started by verInvoicesMgt finishes only as invoice listings call
 * AdvanceRechecks. Deletion needs getMobileCode, then checkMobileCode, then a delete sent with the
 * same session and code within kDeletionGrantMs of confirmation.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinReimbStore.h"

#include <algorithm>
#include <set>

namespace {

// Code for refusals; kNoInvoices is the code for a listing with no matching rows.
constexpr int kRefused = 10005;
constexpr int kNoInvoices = -90003;

StandinReply Refused(const std::string& msg)
{
    return StandinReply::Failure(kRefused, msg);
}

bool Contains(const Json::Value& row, const char* key, const std::string& filter)
{
    // An empty filter matches every row; otherwise a substring match.
    return filter.empty() || row[key].asString().find(filter) != std::string::npos;
}

bool SameNumber(const Json::Value& value, const std::string& filter)
{
    // Compares the decimal text of the number, so filter "03" does not match 3; an empty filter
    // matches.
    return filter.empty() || std::to_string(value.asInt()) == filter;
}

double Number(const std::string& text, double fallback)
{
    try {
        // Empty or unparsable text gives the fallback; stod reads a leading number, so "12abc"
        // gives 12.
        return text.empty() ? fallback : std::stod(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The range is "first#last" and an empty side is open, so "a#" means from a onward; without '#'
// both bounds are the same text. Dates compare as strings, so they order correctly only in a
// fixed-width form.
bool InDateRange(const std::string& date, const std::string& range)
{
    if (range.empty())
        return true;
    const auto hash = range.find('#');
    const std::string first = range.substr(0, hash);
    const std::string last = hash == std::string::npos ? first : range.substr(hash + 1);
    return (first.empty() || date >= first) && (last.empty() || date <= last);
}

bool InTypes(const Json::Value& row, const std::string& types)
{
    if (types.empty())
        return true;
    const std::vector<int> wanted = ParseIds(types);
    // Matches when the row's invoiceType value is one of the ids parsed from the filter.
    return std::find(wanted.begin(), wanted.end(), row["invoiceType"]["value"].asInt()) != wanted.end();
}

bool Matches(const Json::Value& row, const StandinRequest& request)
{
    // An unparsable amount counts as 0; a missing bound defaults to plus or minus 1e18, so it
    // excludes nothing. With every field empty, every row matches.
    const double amount = Number(row["amountTax"].asString(), 0);
    return SameNumber(row["yeared"], request.Field("year")) &&
           SameNumber(row["monthed"], request.Field("month")) &&
           SameNumber(row["dayed"], request.Field("day")) &&
           (request.Field("name").empty() || row["inputer"].asString() == request.Field("name")) &&
           InDateRange(row["billingDate"].asString(), request.Field("billingDate")) &&
           InTypes(row, request.Field("invoiceType")) &&
           SameNumber(row["inputType"]["value"], request.Field("inputType")) &&
           SameNumber(row["collectionType"]["value"], request.Field("collectionType")) &&
           Contains(row, "invoiceCode", request.Field("invoiceCode")) &&
           Contains(row, "invoiceNumber", request.Field("invoiceNumber")) &&
           amount >= Number(request.Field("amountTax"), -1e18) &&
           amount <= Number(request.Field("endamountTax"), 1e18) &&
           Contains(row, "salesName", request.Field("salesName")) &&
           Contains(row, "purchaserName", request.Field("purchaserName")) &&
           Contains(row, "commodityName", request.Field("commodityName")) &&
           SameNumber(row["veragainState"]["value"], request.Field("veragainState"));
}

StandinReply GetSysTimeNode(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // Reachable rows are grouped by (year, month) in ascending order, each with its sorted set of
    // distinct days.
    std::map<std::pair<int, int>, std::set<int>> months;
    for (const Json::Value& row : store.archive)
        if (CallerReaches(request, row))
            months[{row["yeared"].asInt(), row["monthed"].asInt()}].insert(row["dayed"].asInt());
    Json::Value list(Json::arrayValue);
    int id = 1;
    for (const auto& [month, days] : months) {
        std::string linked;
        for (const int day : days)
            linked += (linked.empty() ? "" : "#") + std::to_string(day);
        Json::Value node;
        node["orgId"] = request.user->organisation;
        // Ids are numbered from 1 in month order on each call, so they change when months are
        // added.
        node["id"] = id++;
        node["yeared"] = month.first;
        node["monthed"] = month.second;
        node["timeLinked"] = linked;
        list.append(node);
    }
    return StandinReply::Success(list);
}

// Every listing brings the pending re-checks one call nearer to their end.
void AdvanceRechecks(StandinReimbStore& store)
{
    for (auto it = store.rechecksPending.begin(); it != store.rechecksPending.end();) {
        // The count is decremented first, so an entry at 1 finishes on this call and one at 3 on
        // the third listing. Only rows still at value 1 move to 2; erase returns the next entry.
        if (--it->second > 0) {
            ++it;
            continue;
        }
        for (Json::Value& row : store.archive)
            if (row["invId"].asInt() == it->first && row["veragainState"]["value"].asInt() == 1)
                row["veragainState"]["value"] = 2;
        it = store.rechecksPending.erase(it);
    }
}

StandinReply GetInvoices(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // Advancing first means this listing already shows the re-checks that finish on this call.
    AdvanceRechecks(store);
    std::vector<const Json::Value*> found;
    for (const Json::Value& row : store.archive)
        if (CallerReaches(request, row) && Matches(row, request))
            found.push_back(&row);
    // No match answers a failure rather than an empty page.
    if (found.empty())
        return StandinReply::Failure(kNoInvoices, "暂无数据");
    // Length is at least 1 and the page is clamped to 1..totalPage: 25 rows with length 10 give 3
    // pages, so page 7 becomes 3 and holds rows 20 to 24. The pointers into the archive stay valid
    // while the lock is held.
    const int length = std::max(1, request.IntField("length"));
    const int total = static_cast<int>(found.size());
    const int totalPage = (total + length - 1) / length;
    const int page = std::clamp(request.IntField("page"), 1, totalPage);
    Json::Value data;
    data["total"] = total;
    data["totalPage"] = totalPage;
    data["page"] = page;
    data["invoices"] = Json::Value(Json::arrayValue);
    for (int i = (page - 1) * length; i < std::min(total, page * length); ++i)
        data["invoices"].append(*found[static_cast<size_t>(i)]);
    return StandinReply::Success(data);
}

StandinReply VerInvoicesMgt(const StandinRequest& request, StandinState& state)
{
    // The company in the body is one of the caller's; the rows are the caller's organisation's.
    if (!CallerPolicy(request).CanApprove() || !IsCompanyOfCaller(state, request, request.IntField("orgId")))
        return NotAllowed();
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    for (const int id : ParseIds(request.Field("invIds")))
        for (Json::Value& row : store.archive)
            if (row["invId"].asInt() == id && CallerReaches(request, row)) {
                // Sets value 1 and a countdown of recheckAfterCalls listings; naming the same id
                // again restarts its countdown.
                row["veragainState"]["value"] = 1;
                store.rechecksPending[id] = store.recheckAfterCalls;
            }
    return StandinReply::Success();
}

StandinReply GetInvToReimbill(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    const int vid = request.IntField("vid");
    for (const auto& [bid, form] : store.forms) {
        // Answers the first form that holds the vid and that the caller owns or approves,
        // including billTime; otherwise a refusal.
        const bool holds = std::any_of(form.invoices.begin(), form.invoices.end(),
                                       [vid](const Json::Value& row) { return row["vid"].asInt() == vid; });
        if (!holds || (!form.IsOwner(*request.user) && !IsApprover(request, form.organisation)))
            continue;
        Json::Value data;
        data["bid"] = bid;
        for (const char* key : {"billName", "billTime", "userName", "subName", "operator", "department"})
            data[key] = form.head[key];
        data["orgName"] = state.OrgName();
        return StandinReply::Success(data);
    }
    return Refused("未找到该发票所在的报销单");
}

// Declared early so SelAnnexPur can call it.
StandinReply AnnexList(const StandinState& state, const std::vector<const Json::Value*>& rows);

Json::Value AnnexFiles(const std::vector<const Json::Value*>& rows)
{
    Json::Value list(Json::arrayValue);
    for (const Json::Value* row : rows) {
        Json::Value item;
        // Each entry keeps only the image path and original file name.
        item["imgPath"] = (*row)["imgPath"];
        item["origFileName"] = (*row)["origFileName"];
        list.append(item);
    }
    return list;
}

StandinReply SelAnnexPur(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::vector<const Json::Value*> rows;
    // Order follows the annexid list, then archive order; an id given twice is listed twice.
    for (const int id : ParseIds(request.Field("annexid")))
        for (const Json::Value& row : store.archive)
            if (row["invId"].asInt() == id && CallerReaches(request, row))
                rows.push_back(&row);
    return AnnexList(state, rows);
}

// The files in annexid order; with the failure switch on, a non-zero code and the first file only.
StandinReply AnnexList(const StandinState& state, const std::vector<const Json::Value*>& rows)
{
    if (!state.IsAnnexListFailing())
        return StandinReply::Success(AnnexFiles(rows));
    // first holds at most one pointer and stays empty when rows is empty.
    const std::vector<const Json::Value*> first(rows.begin(),
                                                rows.begin() + std::min<size_t>(rows.size(), 1));
    return StandinReply::Answer(1, "附件查询未完成", AnnexFiles(first));
}

StandinReply SelAnnexReimb(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::vector<const Json::Value*> rows;
    for (const int id : ParseIds(request.Field("annexid")))
        for (auto& [bid, form] : store.forms)
            if (const Json::Value* row = form.FindInvoice(id);
                row && (form.IsOwner(*request.user) || IsApprover(request, form.organisation)))
                rows.push_back(row);
    return AnnexList(state, rows);
}

// The number that receives the organisation's deletion codes: its super administrator's.
std::string DeletionMobile(StandinState& state, int orgId)
{
    // The first such user in Users order; none gives an empty string.
    for (const StandinUser& user : state.Users())
        if (user.organisation == orgId && user.userRole == "超级管理员权限")
            return user.mobile;
    return {};
}

StandinReply GetMobile(const StandinRequest& request, StandinState& state)
{
    Json::Value data;
    // Another organisation's company is answered like an unknown one.
    const bool own = IsCompanyOfCaller(state, request, request.IntField("orgId"));
    // Another organisation's company gets an empty mobile.
    data["mobile"] = own ? DeletionMobile(state, request.user->organisation) : std::string();
    return StandinReply::Success(data);
}

StandinReply GetDeletionCode(const StandinRequest& request, StandinState& state)
{
    const std::string mobile = request.Field("mobile");
    // Only an administrator asking for themselves, with the super administrator's mobile, gets a
    // code.
    if (!IsAdministrator(request) || request.IntField("uid") != request.user->uid ||
        mobile != DeletionMobile(state, request.user->organisation))
        return NotAllowed();
    StandinDeletionGrant grant;
    grant.organisation = request.user->organisation;
    grant.uid = request.user->uid;
    grant.mobile = mobile;
    // The code is sent before the lock is taken; each new session adds a grant, and earlier grants
    // stay in the store.
    const std::string session = state.SendSmsCode(mobile);
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    store.deletionGrants[session] = grant;
    Json::Value data;
    data["session"] = session;
    return StandinReply::Success(data);
}

// The caller's own deletion session: asked for by this user of this organisation.
StandinDeletionGrant* CallersGrant(StandinReimbStore& store, const StandinRequest& request)
{
    // Null for an unknown session or for one asked for by another user or organisation.
    const auto found = store.deletionGrants.find(request.Field("session"));
    if (found == store.deletionGrants.end() || found->second.organisation != request.user->organisation ||
        found->second.uid != request.user->uid)
        return nullptr;
    return &found->second;
}

StandinReply CheckDeletionCode(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    const std::string code = request.Field("mobileCode");
    std::string mobile;
    {
        // The lock is released before ConsumeSmsCode, so the grant is looked up again afterwards
        // rather than kept as a pointer across the call.
        std::lock_guard lock(store.mutex);
        if (const StandinDeletionGrant* grant = CallersGrant(store, request))
            mobile = grant->mobile;
    }
    // Without the caller's grant the mobile stays empty and the request is refused.
    if (mobile.empty() || !state.ConsumeSmsCode(mobile, code, request.Field("session")))
        return Refused("验证码错误");
    std::lock_guard lock(store.mutex);
    if (StandinDeletionGrant* grant = CallersGrant(store, request)) {
        grant->code = code;
        // The grant becomes live from this moment for kDeletionGrantMs.
        grant->confirmedMs = state.NowMs();
    }
    return StandinReply::Success();
}

// Whether the caller holds a live grant for the session and code of the request.
bool HoldsDeletionGrant(StandinReimbStore& store, const StandinRequest& request, std::int64_t nowMs)
{
    const StandinDeletionGrant* grant = CallersGrant(store, request);
    // An unconfirmed grant has an empty code, so it never passes.
    return grant && !grant->code.empty() && grant->code == request.Field("mobileCode") &&
           nowMs - grant->confirmedMs < kDeletionGrantMs;
}

// Deletes the caller's reachable archive rows that match, under a confirmed deletion grant.
template <class Match>
StandinReply DeleteConfirmed(const StandinRequest& request, StandinState& state, Match match)
{
    if (!IsAdministrator(request) || request.IntField("uid") != request.user->uid)
        return NotAllowed();
    const std::int64_t now = state.NowMs();
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    if (!HoldsDeletionGrant(store, request, now))
        return Refused("验证码错误");
    // Ids with no reachable row are ignored. The grant stays in place, so further deletions with
    // the same session and code succeed until the window ends.
    std::erase_if(store.archive,
                  [&](const Json::Value& row) { return CallerReaches(request, row) && match(row); });
    return StandinReply::Success();
}

StandinReply DeleteInvoices(const StandinRequest& request, StandinState& state)
{
    const std::vector<int> ids = ParseIds(request.Field("invIds"));
    return DeleteConfirmed(request, state, [&](const Json::Value& row) {
        return std::find(ids.begin(), ids.end(), row["invId"].asInt()) != ids.end();
    });
}

StandinReply DelInvByTimenode(const StandinRequest& request, StandinState& state)
{
    // Year and month are required; an empty day matches every day of the month.
    if (request.Field("year").empty() || request.Field("month").empty())
        return Refused("请选择时间节点");
    return DeleteConfirmed(request, state, [&](const Json::Value& row) {
        return SameNumber(row["yeared"], request.Field("year")) &&
               SameNumber(row["monthed"], request.Field("month")) &&
               SameNumber(row["dayed"], request.Field("day"));
    });
}

StandinReply UpdateMobile(const StandinRequest& request, StandinState& state)
{
    // Works on a copy of the caller, which UpdateUser then stores.
    StandinUser user = *request.user;
    if (user.userRole != "超级管理员权限" || request.IntField("uid") != user.uid ||
        request.Field("oldMobile") != user.mobile)
        return NotAllowed();
    const std::string mobile = request.Field("mobile");
    // A number already in use is refused before the code is checked, so the code is not spent on
    // it.
    if (state.UserByMobile(mobile))
        return Refused("该手机号已被使用");
    if (!state.ConsumeSmsCode(mobile, request.Field("code"), request.Field("sid")))
        return Refused("验证码错误");
    user.mobile = mobile;
    state.UpdateUser(user);
    return StandinReply::Success();
}

} // namespace

void RegisterInvoiceManagePaths(StandinRouter& router)
{
    // Every route here needs a session.
    router.Add("/invoices/getSysTimeNode", StandinAccess::Session, GetSysTimeNode);
    router.Add("/invoices/getInvoices", StandinAccess::Session, GetInvoices);
    router.Add("/invoices/verInvoicesMgt", StandinAccess::Session, VerInvoicesMgt);
    router.Add("/invoices/getInvToReimbill", StandinAccess::Session, GetInvToReimbill);
    router.Add("/invoicepur/selAnnex", StandinAccess::Session, SelAnnexPur);
    router.Add("/invoicereim/selAnnex", StandinAccess::Session, SelAnnexReimb);
    router.Add("/invoices/getMobile", StandinAccess::Session, GetMobile);
    router.Add("/invoices/getMobileCode", StandinAccess::Session, GetDeletionCode);
    router.Add("/invoices/checkMobileCode", StandinAccess::Session, CheckDeletionCode);
    router.Add("/invoices/deleteInvoices", StandinAccess::Session, DeleteInvoices);
    router.Add("/invoices/delInvByTimenode", StandinAccess::Session, DelInvByTimenode);
    router.Add("/users/updateMobile", StandinAccess::Session, UpdateMobile);
}
