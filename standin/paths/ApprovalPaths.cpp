/*
 * Serves the approval side of reimbursement forms: counting, grouping and listing the submitted
 * forms a caller may approve, moving a form between the waiting, approved and rejected states, and
 * rendering one form as a PDF file. Every handler works on the shared reimbursement store under
 * its mutex and checks access per form, with IsApprover and, for reading, ownership as well. State
 * changes go through Transition, which checks that the form exists, that the caller may approve it
 * and that it is in the starting state, in that order, before the change runs.
 * RegisterApprovalPaths binds each handler to a session route.
 */
#include "core/JsonAccess.h"
#include "standin/StandinPdf.h"
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

#include <QFont>
#include <algorithm>
#include <vector>

namespace {

// Failure code carried by every refusal in this file.
constexpr int kRefused = 10004;

StandinReply Refused(const std::string& msg)
{
    return StandinReply::Failure(kRefused, msg);
}

// Relies on the order of the state constants: any state numbered at or above kFormWaiting counts
// as submitted.
bool IsSubmitted(const StandinForm& form)
{
    return form.State() >= kFormWaiting;
}

// The item's timeLinked member carries the head's billName, not a time.
Json::Value Summary(const StandinForm& form)
{
    Json::Value item;
    item["bid"] = form.Bid();
    item["timeLinked"] = form.head["billName"];
    item["reimbursementType"] = form.head["reimbursementType"];
    item["orgId"] = form.head["orgId"];
    item["reimbursementState"] = form.head["reimbursementState"];
    return item;
}

// Runs change on the form of the request's bid when the caller approves for its organisation
// and the form is in the state the transition starts from.
template <class Change>
StandinReply Transition(const StandinRequest& request, StandinState& state, int fromState, Change change)
{
    StandinReimbStore& store = ReimbStore(state);
    // The lock is held across the checks and the change, so no other request can move the form
    // between the state check and the change.
    std::lock_guard lock(store.mutex);
    const auto found = store.forms.find(request.IntField("bid"));
    if (found == store.forms.end())
        return Refused("报销单不存在");
    StandinForm& form = found->second;
    if (!IsApprover(request, form.organisation))
        return Refused("没有审批权限");
    if (form.State() != fromState)
        return Refused("报销单当前状态不允许此操作");
    // The operator is written before change runs, so a change may still overwrite it; every
    // successful transition records the caller.
    form.head["operatorId"] = request.user->uid;
    form.head["operator"] = request.user->name;
    change(form);
    return StandinReply::Success();
}

void SetRowState(Json::Value& row, int rowState, const char* name)
{
    row["reimbursementState"]["val"] = rowState;
    row["reimbursementState"]["description"] = name;
}

// Answers a bare count: forms in the waiting state whose organisation the caller approves for.
StandinReply HasWait(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    int waiting = 0;
    for (const auto& [bid, form] : store.forms)
        if (form.State() == kFormWaiting && IsApprover(request, form.organisation))
            ++waiting;
    return StandinReply::Success(waiting);
}

StandinReply GetBillTimeNode(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    std::map<std::string, int> nodes;
    for (const auto& [bid, form] : store.forms)
        if (IsSubmitted(form) && IsApprover(request, form.organisation)) {
            // Keys read "year/month" and a new entry starts at 0; a waiting form sets it to
            // kFormWaiting, and any other submitted form raises it to at least 1. For example, an
            // approved form followed by a waiting one in the same month gives 1, then
            // kFormWaiting.
            int& node = nodes[form.year + "/" + form.month];
            node = form.State() == kFormWaiting ? kFormWaiting : std::max(node, 1);
        }
    return StandinReply::Success(TimeNodeData(nodes));
}

StandinReply GetBillTimeNodeDetail(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // Year and month are compared as text, so a field sent as "3" does not match a form stored
    // with "03".
    Json::Value list(Json::arrayValue);
    for (const auto& [bid, form] : store.forms)
        if (IsSubmitted(form) && IsApprover(request, form.organisation) &&
            form.year == request.Field("year") && form.month == request.Field("month"))
            list.append(Summary(form));
    return StandinReply::Success(list);
}

StandinReply GetBillByBillName(const StandinRequest& request, StandinState& state)
{
    StandinReimbStore& store = ReimbStore(state);
    std::lock_guard lock(store.mutex);
    // An empty search matches every billName, because find of an empty string returns 0.
    const std::string search = request.Field("billName");
    Json::Value groups(Json::objectValue);
    for (const auto& [bid, form] : store.forms)
        if (IsSubmitted(form) && IsApprover(request, form.organisation) &&
            form.head["billName"].asString().find(search) != std::string::npos)
            groups[form.head["userName"].asString()].append(Summary(form));
    return StandinReply::Success(groups);
}

// Answers the quota text stored for uid in its organisation's settings, unparsed, or "{}" when the
// user is unknown or has no quota.
std::string UserFeeText(StandinState& state, int uid)
{
    const auto user = state.UserByUid(uid);
    if (!user)
        return "{}";
    StandinOrgSettings& settings = OrgSettings(state, user->organisation);
    std::lock_guard lock(settings.mutex);
    const auto quota = settings.quotas.find(uid);
    return quota == settings.quotas.end() ? "{}" : quota->second;
}

StandinReply GetReimByBid(const StandinRequest& request, StandinState& state)
{
    // The inner block releases the store lock before UserFeeText takes the settings lock, so the
    // two mutexes are not held together here.
    Json::Value data;
    int claimant = 0;
    {
        StandinReimbStore& store = ReimbStore(state);
        std::lock_guard lock(store.mutex);
        const auto found = store.forms.find(request.IntField("bid"));
        if (found == store.forms.end())
            return Refused("报销单不存在");
        const StandinForm& form = found->second;
        if (!IsApprover(request, form.organisation) && !form.IsOwner(*request.user))
            return Refused("无权查看该报销单");
        // The answer's bill is a copy of the head, with subId renamed to usbId, billTime dropped
        // and invSum set from the number of invoice rows.
        Json::Value bill = form.head;
        bill["usbId"] = bill["subId"];
        bill.removeMember("subId");
        bill.removeMember("billTime");
        bill["invSum"] = static_cast<int>(form.invoices.size());
        data["reimBill"] = bill;
        data["invoices"] = Json::Value(Json::arrayValue);
        for (const Json::Value& row : form.invoices)
            data["invoices"].append(row);
        claimant = form.head["uid"].asInt();
    }
    data["userfee"] = UserFeeText(state, claimant);
    return StandinReply::Success(data);
}

StandinReply DoReject(const StandinRequest& request, StandinState& state)
{
    // invoInfo is optional; when given it must be an object mapping reimbId text to a reject
    // reason. Both inputs are checked before Transition, so bad input leaves the form untouched.
    Json::Value invoiceReasons(Json::objectValue);
    const std::string invoInfo = request.Field("invoInfo");
    if (!invoInfo.empty() && (!JsonParseString(invoInfo, invoiceReasons) || !invoiceReasons.isObject()))
        return Refused("驳回信息格式错误");
    Json::Value errorInfo;
    if (!JsonParseString(request.Field("errorInfo"), errorInfo) || !errorInfo.isObject() ||
        errorInfo["bill"].asString().empty())
        return Refused("请输入报销单驳回原因");
    return Transition(request, state, kFormWaiting, [&](StandinForm& form) {
        // The raw errorInfo text is stored, not the parsed object.
        form.head["errorInfo"] = request.Field("errorInfo");
        for (Json::Value& row : form.invoices) {
            // Keys are matched against the decimal text of reimbId, so reimbId 12 matches key
            // "12". Rows not named keep their state; a named row with an empty reason is marked
            // approved and one with a reason rejected.
            const std::string id = std::to_string(row["reimbId"].asInt());
            if (!invoiceReasons.isMember(id))
                continue;
            row["rejectInfo"] = invoiceReasons[id].asString();
            if (row["rejectInfo"].asString().empty())
                SetRowState(row, kFormApproved, "已通过");
            else
                SetRowState(row, kFormRejected, "已驳回");
        }
        // The form ends rejected whatever the row outcomes were.
        form.SetState(kFormRejected);
    });
}

StandinReply DoPass(const StandinRequest& request, StandinState& state)
{
    // Marks every invoice row approved before approving the form.
    return Transition(request, state, kFormWaiting, [](StandinForm& form) {
        for (Json::Value& row : form.invoices)
            SetRowState(row, kFormApproved, "已通过");
        form.SetState(kFormApproved);
    });
}

StandinReply DeApprove(const StandinRequest& request, StandinState& state)
{
    // Returns an approved form to waiting; its rows keep their approved marks.
    return Transition(request, state, kFormApproved, [](StandinForm& form) { form.SetState(kFormWaiting); });
}

QString Text(const Json::Value& value)
{
    // Objects, such as a state written by SetRowState, show their description; other values are
    // shown as their string form.
    return QString::fromStdString(value.isObject() ? value["description"].asString() : value.asString());
}

// Rows of label and value in two columns, from top; answers the y below the last row.
int DrawRows(QPainter& painter, const std::vector<std::pair<QString, QString>>& rows, int left, int top,
             int width, int rowHeight)
{
    int y = top;
    for (const auto& [label, value] : rows) {
        painter.drawRect(left, y, width, rowHeight);
        // The divider sits at a quarter of the width. With width 800 the label box starts at
        // left+10 and is 180 wide, and the value box starts at left+210 and is 580 wide.
        painter.drawLine(left + width / 4, y, left + width / 4, y + rowHeight);
        painter.drawText(QRect(left + 10, y, width / 4 - 20, rowHeight), Qt::AlignVCenter, label);
        painter.drawText(QRect(left + width / 4 + 10, y, width * 3 / 4 - 20, rowHeight), Qt::AlignVCenter,
                         value);
        y += rowHeight;
    }
    return y;
}

// The form's PDF: page 1 the form table, then one detail page per 10 invoices.
std::string FormPdf(const StandinForm& form)
{
    constexpr int kPerPage = 10;
    // Ceiling division: 0 invoices give no detail page, 10 give one and 11 give two.
    const int details = static_cast<int>((form.invoices.size() + kPerPage - 1) / kPerPage);
    const Json::Value& head = form.head;
    return PaintedPdf(1 + details, [&](QPainter& painter, int page, int width, int height) {
        const int left = width / 12;
        const int inner = width - 2 * left;
        // The row unit is a thirtieth of the page height; the title fills rows 1 and 2 and the
        // table starts at row 4, with the title font two thirds of a row high and the table font
        // two fifths.
        const int row = height / 30;
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(row * 2 / 3);
        painter.setFont(font);
        painter.drawText(QRect(left, row, inner, 2 * row), Qt::AlignCenter,
                         Text(head["billName"]) + QStringLiteral(" ") + Text(head["reimbursementType"]));
        font.setPixelSize(row * 2 / 5);
        painter.setFont(font);
        if (page == 0) {
            DrawRows(painter,
                     {{QStringLiteral("报销人"), Text(head["subName"])},
                      {QStringLiteral("部门"), Text(head["department"])},
                      {QStringLiteral("创建时间"), Text(head["createTime"])},
                      {QStringLiteral("报销事由"), Text(head["subsidy"])},
                      {QStringLiteral("发票张数"), Text(head["invSum"])},
                      {QStringLiteral("合计金额"), Text(head["totalAcount"])},
                      {QStringLiteral("合计(大写)"), Text(head["totalAcountCn"])},
                      {QStringLiteral("收款人"), Text(head["payee"])},
                      {QStringLiteral("开户行"), Text(head["openingBank"])},
                      {QStringLiteral("状态"), Text(head["reimbursementState"])}},
                     left, 4 * row, inner, row);
            return;
        }
        std::vector<std::pair<QString, QString>> rows;
        // Page p lists invoices (p-1)*10 up to the end or ten further; with 13 invoices page 2
        // holds indexes 10 to 12, drawn as double-height rows.
        const size_t first = static_cast<size_t>(page - 1) * kPerPage;
        for (size_t i = first; i < std::min(first + kPerPage, form.invoices.size()); ++i) {
            const Json::Value& invoice = form.invoices[i];
            rows.emplace_back(Text(invoice["invoiceType"]),
                              Text(invoice["invoiceCode"]) + QStringLiteral(" ") +
                                  Text(invoice["invoiceNumber"]) + QStringLiteral("  ") +
                                  Text(invoice["billingDate"]) + QStringLiteral("  ") +
                                  Text(invoice["amountTax"]));
        }
        DrawRows(painter, rows, left, 4 * row, inner, 2 * row);
    });
}

StandinReply CreatePdf(const StandinRequest& request, StandinState& state)
{
    // The PDF is rendered while the store lock is held, and the file is written after the lock is
    // released.
    std::string pdf;
    std::string name;
    {
        StandinReimbStore& store = ReimbStore(state);
        std::lock_guard lock(store.mutex);
        const auto found = store.forms.find(request.IntField("bid"));
        if (found == store.forms.end())
            return Refused("报销单不存在");
        if (!IsApprover(request, found->second.organisation) && !found->second.IsOwner(*request.user))
            return Refused("无权查看该报销单");
        pdf = FormPdf(found->second);
        // A fresh random name: the download of the file carries no token.
        name = StandinState::NewFileName("reimbill", ".pdf");
    }
    if (!state.PutFile(name, pdf))
        return Refused("生成PDF失败");
    Json::Value data;
    // The path is the file name, '#', then the byte size, so a 5321-byte file named n answers
    // "n#5321".
    data["pdfpath"] = name + "#" + std::to_string(pdf.size());
    return StandinReply::Success(data);
}

} // namespace

// All nine routes need a session; the last route is spelled creatpdf.
void RegisterApprovalPaths(StandinRouter& router)
{
    router.Add("/reimbillManage/hasWait", StandinAccess::Session, HasWait);
    router.Add("/reimbillManage/getBillTimeNode", StandinAccess::Session, GetBillTimeNode);
    router.Add("/reimbillManage/getBillTimeNodeDetail", StandinAccess::Session, GetBillTimeNodeDetail);
    router.Add("/reimbillManage/getBillByBillName", StandinAccess::Session, GetBillByBillName);
    router.Add("/reimbillManage/getReimByBid", StandinAccess::Session, GetReimByBid);
    router.Add("/reimbillManage/doReject", StandinAccess::Session, DoReject);
    router.Add("/reimbillManage/doPass", StandinAccess::Session, DoPass);
    router.Add("/reimbillManage/deApprove", StandinAccess::Session, DeApprove);
    router.Add("/reimbillManage/creatpdf", StandinAccess::Session, CreatePdf);
}
