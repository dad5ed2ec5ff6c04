/*
 * Runs CHttpsCommon's reimbursement, archive, SMS and registration calls against the service of
 * the StandinTest fixture, signed in as the admin, finance or employee user. Tests check both the
 * parsed results and the rules the server enforces. The data include form kWaitingForm, form
 * kManagersWaitingForm and invoices such as 7001, 7002 and 9001 to 9003. Tests that need a form of
 * their own make it with CreateTravelForm and submit it with Submit. Several calls get lists that
 * already hold entries, which shows whether the call appends to them or replaces them.
 */
#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ReimbBillWriter.h"
#include "core/AmountText.h"
#include "core/Conversions.h"
#include "core/JsonAccess.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/paths/StandinReimbStore.h"

#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kWaitingForm = 401;         // the seeded travel form of 孙员工, waiting for approval
constexpr int kManagersWaitingForm = 413; // 李经理's form waiting for approval

class ReimbursementStandinTest : public StandinTest {
protected:
    // A new form of the signed-in user with one travel invoice row on it.
    int CreateTravelForm(const UserInfo& user)
    {
        // bid stays 0 if CreateBill fails; EXPECT lets the caller carry on with it.
        int bid = 0;
        EXPECT_EQ(CHttpsCommon::CreateBill(user.uid, user.name, user.orgId, user.department, user.uid,
                                           user.name, QStringLiteral("出差北京"), ReimbTravelForm,
                                           QStringLiteral("2024"), QStringLiteral("6"), bid),
                  0);
        // The invoice row goes straight into the service's store, under its mutex because the
        // service reads the same store. The stored row then carries the reimbId that
        // FeeTypesClaimantsAndInvoiceLines reads back.
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        Json::Value row;
        row["invoiceType"]["value"] = 20;
        row["totalAmount"] = "553.00";
        store.forms[bid].invoices.push_back(store.NewInvoice(row));
        return bid;
    }

    static InvoiceArchiveQuery FirstPage(const char* length)
    {
        InvoiceArchiveQuery query;
        query.page = QStringLiteral("1");
        query.length = QString::fromLatin1(length);
        return query;
    }

    // The leg's 553.00, the fees' 58.50 and the subsidy's 200 add up to the 811.50 that Submit
    // sends; its capital form is checked against 捌佰壹拾壹圆伍角.
    static ReimbBillInfo TravelDetails()
    {
        ReimbBillInfo info;
        AllopatryLeg leg;
        leg.invId = 9001;
        leg.from = QStringLiteral("上海");
        leg.to = QStringLiteral("北京");
        leg.invCount = 1;
        leg.amount = QStringLiteral("553.00");
        info.allopatry = {leg};
        info.subsidy = {2.0f, 200.0f, 0, 0.0f, true};
        info.fee = {{QStringLiteral("9003"), QStringLiteral("餐饮费"), 1, QStringLiteral("58.50"), {}}};
        info.allopatryCount = 1;
        info.allopatryAmount = QStringLiteral("553.00");
        info.feeCount = 1;
        info.feeAmount = QStringLiteral("58.50");
        return info;
    }

    static int Submit(int bid, QString& msg)
    {
        return CHttpsCommon::SubmitBill(bid, 1, WriteTravelDetails(TravelDetails()), QStringLiteral("811.50"),
                                        AmountToChineseCapital(811.5), QStringLiteral("拜访客户"),
                                        QStringLiteral("中国银行"), QStringLiteral("6216"),
                                        QStringLiteral("赵会计"), QString(), msg);
    }
};

TEST_F(ReimbursementStandinTest, SubmittedTravelFormReadsBackAndCanBeWithdrawn)
{
    const UserInfo user = SignInAs(kFinance);
    const int bid = CreateTravelForm(user);
    QString msg;
    ASSERT_EQ(Submit(bid, msg), 0) << msg.toStdString();

    // Starts with one empty record, so a size of 2 shows that results are appended and that the
    // new form comes last.
    QList<ReimbBillRecord> forms(1);
    ASSERT_EQ(CHttpsCommon::GetMyBill(user.uid, QStringLiteral("2024"), QStringLiteral("6"), forms), 0);
    ASSERT_EQ(forms.size(), 2);
    const ReimbBillRecord& form = forms.last();
    EXPECT_EQ(form.bid, bid);
    EXPECT_EQ(form.reimbursementState, ReimbBillWaiting);
    EXPECT_EQ(form.totalAcountCn, QStringLiteral("捌佰壹拾壹圆伍角"));
    ASSERT_EQ(form.billInfo.allopatry.size(), 1);
    EXPECT_EQ(form.billInfo.allopatry.first().to, QStringLiteral("北京"));
    // Amounts sent as 553.00 and 58.50 come back with six decimals.
    EXPECT_EQ(form.billInfo.allopatry.first().amount, QStringLiteral("553.000000"));
    EXPECT_EQ(form.billInfo.fee.first().amount, QStringLiteral("58.500000"));
    EXPECT_TRUE(form.billInfo.subsidy.isSet);
    EXPECT_FLOAT_EQ(form.billInfo.subsidy.amount, 200.0f);

    // The old key disappears afterwards, so the map is refilled rather than merged.
    QMap<QString, int> states{{QStringLiteral("old"), 9}};
    QString timeLinked;
    ASSERT_EQ(CHttpsCommon::GetTimeNode(user.uid, states, timeLinked), 0);
    // The form's year and month, joined with a dash.
    EXPECT_EQ(timeLinked, QStringLiteral("2024-6"));
    EXPECT_EQ(states.keys(), QStringList{QStringLiteral("2024-6")});

    EXPECT_EQ(CHttpsCommon::RollbackReimb(bid, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("成功"));
    EXPECT_NE(CHttpsCommon::RollbackReimb(bid, msg), 0); // only a waiting form can be withdrawn
    EXPECT_FALSE(msg.isEmpty());
    // Once withdrawn, the form can be deleted by its owner.
    EXPECT_EQ(CHttpsCommon::DeleteBill(bid), 0);
}

TEST_F(ReimbursementStandinTest, SubsidyEditChangesOnlyTheSubsidyOfTheStoredDetails)
{
    const UserInfo user = SignInAs(kFinance);
    const int bid = CreateTravelForm(user);
    QString msg;
    ASSERT_EQ(Submit(bid, msg), 0) << msg.toStdString();
    // The form is withdrawn before its subsidy is edited.
    ASSERT_EQ(CHttpsCommon::RollbackReimb(bid, msg), 0);

    CHttpsCommon::SubsidyUpdate change;
    // Five days and 250. Only the subsidy member is written, so the legs and fee totals stored
    // earlier stay as they were.
    change.billInfo = WriteSubsidyChange(5, 250, 0, 0);
    ASSERT_EQ(CHttpsCommon::UpdateSubsidy(bid, change), 0);
    QList<ReimbBillRecord> forms;
    ASSERT_EQ(CHttpsCommon::GetMyBill(user.uid, QStringLiteral("2024"), QStringLiteral("6"), forms), 0);
    ASSERT_EQ(forms.size(), 1);
    const ReimbBillInfo& info = forms[0].billInfo;
    EXPECT_FLOAT_EQ(info.subsidy.days, 5.0f);
    EXPECT_FLOAT_EQ(info.subsidy.amount, 250.0f);
    ASSERT_EQ(info.allopatry.size(), 1);
    EXPECT_EQ(info.allopatry[0].to, QStringLiteral("北京"));
    EXPECT_EQ(info.feeAmount, QStringLiteral("58.500000"));

    // WriteTravelDetails writes every member, here all empty.
    change.billInfo = WriteTravelDetails(ReimbBillInfo());
    ASSERT_EQ(CHttpsCommon::UpdateSubsidy(bid, change), 0);
    forms.clear();
    ASSERT_EQ(CHttpsCommon::GetMyBill(user.uid, QStringLiteral("2024"), QStringLiteral("6"), forms), 0);
    ASSERT_EQ(forms.size(), 1);
    EXPECT_TRUE(forms[0].billInfo.allopatry.isEmpty()); // whole details still replace
}

TEST_F(ReimbursementStandinTest, ServerChecksWhoMayChangeAForm)
{
    // A form of the admin, never submitted.
    const int adminForm = CreateTravelForm(SignInAs(kAdmin));
    SignInAs(kEmployee);
    QString msg;
    // The employee may neither submit another user's form nor approve one.
    EXPECT_NE(Submit(adminForm, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("无权操作他人的报销单"));
    EXPECT_NE(CHttpsCommon::DoPass(kWaitingForm, 4, QStringLiteral("孙员工"), msg), 0);
    EXPECT_EQ(msg, QStringLiteral("没有审批权限"));

    const UserInfo finance = SignInAs(kFinance);
    EXPECT_NE(CHttpsCommon::DeApprove(kWaitingForm, finance.uid, finance.name, msg), 0); // not approved yet
    EXPECT_NE(CHttpsCommon::DoPass(adminForm, finance.uid, finance.name, msg), 0);       // not submitted
    bool hasWait = false;
    // Passing the manager's form still leaves kWaitingForm pending, so HasWait stays true until
    // that one is passed as well.
    EXPECT_EQ(CHttpsCommon::DoPass(kManagersWaitingForm, finance.uid, finance.name, msg), 0);
    ASSERT_EQ(CHttpsCommon::HasWait(finance.orgId, hasWait), 0);
    EXPECT_TRUE(hasWait);
    EXPECT_EQ(CHttpsCommon::DoPass(kWaitingForm, finance.uid, finance.name, msg), 0);
    ASSERT_EQ(CHttpsCommon::HasWait(finance.orgId, hasWait), 0);
    EXPECT_FALSE(hasWait);
    // A form already passed cannot be passed again, but its approval can now be undone.
    EXPECT_NE(CHttpsCommon::DoPass(kWaitingForm, finance.uid, finance.name, msg), 0);
    EXPECT_EQ(CHttpsCommon::DeApprove(kWaitingForm, finance.uid, finance.name, msg), 0);
}

TEST_F(ReimbursementStandinTest, RejectionReasonsReachTheFormAndItsInvoices)
{
    const UserInfo finance = SignInAs(kFinance);
    // Invoice 9001 on kWaitingForm gets its own reason. The bill reason loses its space on the
    // way, since WriteRejectInfo drops spaces.
    const ReimbRejectInfo reasons =
        WriteRejectInfo({{9001, QStringLiteral("票面\"模糊\"")}}, {}, QStringLiteral("请补充 \"行程单\""));
    QString msg;
    ASSERT_EQ(CHttpsCommon::DoReject(kWaitingForm, finance.uid, reasons.invoInfo, reasons.errorInfo,
                                     finance.name, msg),
              0)
        << msg.toStdString();

    ReimbBillRecord form;
    QList<InvoiceRecord> invoices;
    ASSERT_EQ(CHttpsCommon::GetReimByBid(form, invoices, kWaitingForm), 0);
    EXPECT_EQ(form.reimbursementState, ReimbBillRejected);
    Json::Value errorInfo;
    ASSERT_TRUE(JsonParseString(form.errorInfo.toStdString(), errorInfo));
    EXPECT_EQ(errorInfo["bill"].asString(), "请补充\"行程单\"");
    ASSERT_FALSE(invoices.isEmpty());
    EXPECT_EQ(invoices.first().rejectInfo, QStringLiteral("票面\"模糊\""));
    // The rejected invoice gets state 3 and the reason given for its id.
    EXPECT_EQ(invoices.first().reimbursementState, 3);
}

TEST_F(ReimbursementStandinTest, ApproverReadsTheWholeFormGrouped)
{
    const UserInfo finance = SignInAs(kFinance);
    QMap<QString, int> states;
    QString timeLinked;
    ASSERT_EQ(CHttpsCommon::GetBillTimeNode(finance.orgId, states, timeLinked), 0);
    EXPECT_EQ(timeLinked, QStringLiteral("2024-5#2024-6")); // the server writes "2024/5"
    EXPECT_EQ(states.value(QStringLiteral("2024-5")), 2);
    QList<ReimbBillRecord> summaries;
    ASSERT_EQ(CHttpsCommon::GetBillTimeNodeDetail(finance.orgId, QStringLiteral("2024"), QStringLiteral("5"),
                                                  summaries),
              0);
    // Only a summary is read here; GetReimByBid fills in the rest of the form.
    ASSERT_EQ(summaries.size(), 5); // 孙员工's form and 李经理's four submitted ones
    ReimbBillRecord form = summaries.first();
    EXPECT_EQ(form.billName, QStringLiteral("五月差旅"));

    // Cleared first, so the check below shows that GetReimByBid sets payeeSwitch from the server.
    form.payeeSwitch = false;
    QList<InvoiceRecord> invoices;
    ASSERT_EQ(CHttpsCommon::GetReimByBid(form, invoices, form.bid), 0);
    QList<int> grouped;
    for (const InvoiceRecord& invoice : invoices)
        grouped.append(invoice.id);
    // Invoices arrive as 9001, 9002, 9003, while the form's own list holds two entries, the second
    // being 9003.
    EXPECT_EQ(grouped, (QList<int>{9001, 9002, 9003}));
    ASSERT_EQ(form.invoices.size(), 2);
    EXPECT_EQ(form.invoices[1].id, 9003);
    EXPECT_EQ(invoices.first().billingDate, QStringLiteral("2024-05-10"));
    EXPECT_EQ(invoices.first().totalAmount, QStringLiteral("553.00"));
    EXPECT_EQ(invoices.first().allopatry.size(), 1);
    EXPECT_EQ(form.subId, 4);
    EXPECT_TRUE(form.payeeSwitch);
    EXPECT_EQ(form.billInfo.allopatryAmount, QStringLiteral("553.000000"));
    ASSERT_EQ(form.userfee.size(), 1);
    EXPECT_EQ(form.userfee.first().value, QStringLiteral("100"));

    // The reply is the file name, then '#' and a number: reimbill-, 32 hex digits, .pdf, '#',
    // digits.
    QString pdfPath;
    QString msg;
    ASSERT_EQ(CHttpsCommon::CreatePdf(form.bid, msg, pdfPath), 0);
    // A generated file's name cannot be guessed from the form's id.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^reimbill-[0-9a-f]{32}\\.pdf#[0-9]+$")).match(pdfPath).hasMatch())
        << pdfPath.toStdString();

    SignInAs(kEmployee);
    QList<InvoiceRecord> rows;
    // The employee reads the waiting form: three rows, two invoices, and the third row turned 90
    // degrees.
    ASSERT_EQ(CHttpsCommon::GetReim(kWaitingForm, rows, invoices), 0);
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(invoices.size(), 2);
    EXPECT_EQ(rows[2].angle, 90);
}

TEST_F(ReimbursementStandinTest, NameSearchGroupsInGbkOrder)
{
    // Replaces the route with one that answers 一 before 啊, so only the client's sorting can put 啊
    // first.
    Standin().Router().Add("/invoicereim/getMyBillByBillName", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               Json::Value data(Json::objectValue);
                               data["一"].append(Json::Value(Json::objectValue));
                               data["啊"] = Json::Value(Json::arrayValue);
                               return StandinReply::Success(data);
                           });
    const UserInfo user = SignInAs(kFinance);
    QString msg;
    QList<ReimbBillGroup> groups;
    ASSERT_EQ(CHttpsCommon::GetMyBillByBillName(user.uid, msg, QStringLiteral("差旅"), groups), 0);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("啊"));
    EXPECT_EQ(groups[1].name, QStringLiteral("一"));
    EXPECT_EQ(groups[1].bills.size(), 1);
    EXPECT_EQ(msg, QStringLiteral("成功"));
}

TEST_F(ReimbursementStandinTest, FeeTypesClaimantsAndInvoiceLines)
{
    const UserInfo user = SignInAs(kFinance);
    QStringList feeTypes;
    QString msg;
    ASSERT_EQ(CHttpsCommon::GetFeeType(1, feeTypes, msg), 0);
    EXPECT_EQ(feeTypes, (QStringList{QStringLiteral("交通费"), QStringLiteral("餐饮费")}));

    // One entry up front; three afterwards means two users were appended, with the employee first
    // among them.
    QList<UserInfo> users(1);
    ASSERT_EQ(CHttpsCommon::GetReimUsers(users, user.orgId, 3), 0);
    ASSERT_EQ(users.size(), 3); // appended to what was there
    EXPECT_EQ(users[1].name, QStringLiteral("孙员工"));

    const int bid = CreateTravelForm(user);
    // The reimbId of the row that CreateTravelForm put on the form.
    const int reimbId = ReimbStore(State()).forms[bid].invoices.front()["reimbId"].asInt();
    EXPECT_EQ(CHttpsCommon::UpdateReimb(reimbId, QStringLiteral("500.00"), QStringLiteral("拜访"),
                                        QStringLiteral("异地交通费")),
              0);
    // An empty invoice list is still sent, as invIds= between its neighbours in the body.
    EXPECT_EQ(CHttpsCommon::JumpBill(bid, user.uid, user.name, user.department, QStringLiteral("新名"), 2,
                                     QString(), QStringLiteral("2024"), QStringLiteral("7"), 0),
              0);
    const auto jump = Recorder().Last("/invoicereim/jumpBill");
    ASSERT_TRUE(jump);
    EXPECT_NE(jump->body.find("&invIds=&year="), std::string::npos);
    EXPECT_EQ(CHttpsCommon::DeleteReim(QString::number(reimbId)), 0);
    SignInAs(kEmployee);
    // The employee cannot delete the finance user's form.
    EXPECT_NE(CHttpsCommon::DeleteBill(bid), 0);
}

// Archive rows passed their checks: the state says so, and it stays out of the recognised fields,
// so the management list's 审核状态 column (a field-item column) stays as the service leaves it.
TEST_F(ReimbursementStandinTest, ArchiveRowsCarryTheStateOfTheirChecksAndNoStateField)
{
    const UserInfo admin = SignInAs(kAdmin);
    QList<InvoiceRecord> records;
    // Set to -1 so the checks show that the call writes them.
    int total = -1, totalPage = -1, page = -1;
    ASSERT_EQ(CHttpsCommon::GetInvoices(admin.orgId, FirstPage("10"), records, total, totalPage, page), 0);
    // A page of 10 holds every archived invoice, so the list length equals the total.
    ASSERT_EQ(records.size(), total);
    for (const InvoiceRecord& record : records) {
        EXPECT_EQ(record.examineState, 2) << record.id;
        // The state lives in examineState alone; no recognised field carries it.
        for (const InvoiceFieldItem& field : record.fields)
            EXPECT_NE(field.CloudName, QStringLiteral("examineState")) << record.id;
    }
}

TEST_F(ReimbursementStandinTest, ArchiveQuerySendsEveryKeyAndPages)
{
    const UserInfo admin = SignInAs(kAdmin);
    InvoiceArchiveQuery query = FirstPage("2");
    QList<InvoiceRecord> records;
    int total = -1, totalPage = -1, page = -1;
    ASSERT_EQ(CHttpsCommon::GetInvoices(admin.orgId, query, records, total, totalPage, page), 0);
    // Four invoices at 2 per page give 2 pages, and the page reported is 1.
    EXPECT_EQ(total, 4);
    EXPECT_EQ(totalPage, 2);
    EXPECT_EQ(page, 1);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].createTime, QStringLiteral("2024-05-03 10:11:12"));
    EXPECT_EQ(records[0].linkInfo.size(), 7);

    const auto sent = Recorder().Last("/invoices/getInvoices");
    ASSERT_TRUE(sent);
    std::string keys;
    // Each key is written with v for a non-empty value, so the string below pins both the order of
    // keys and which of them go out empty.
    for (const auto& [key, value] : sent->rawForm)
        keys += key + "=" + (value.empty() ? "" : "v") + "&";
    EXPECT_EQ(keys, "orgId=v&year=&month=&day=&name=&billingDate=&invoiceType=&inputType=&collectionType=&"
                    "invoiceCode=&invoiceNumber=&amountTax=&endamountTax=&salesName=&purchaserName=&"
                    "commodityName=&page=v&length=v&veragainState=&mome=v&format=v&");

    // Filtering on input type 2 with room for 10 returns 3 rows.
    query.inputType = QStringLiteral("2");
    query.length = QStringLiteral("10");
    ASSERT_EQ(CHttpsCommon::GetInvoices(admin.orgId, query, records, total, totalPage, page), 0);
    EXPECT_EQ(records.size(), 3);

    query.invoiceCode = QStringLiteral("nothing-like-this");
    // A filter that matches nothing returns kNoInvoices and clears the records and counts, with
    // the page still 1.
    EXPECT_EQ(CHttpsCommon::GetInvoices(admin.orgId, query, records, total, totalPage, page),
              CInvoiceManageRequests::kNoInvoices);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(total, 0);
    EXPECT_EQ(totalPage, 0);
    EXPECT_EQ(page, 1);

    // Starts with one entry; the checks read the second and third of the three returned.
    QList<TimeNodeInfo> nodes(1);
    ASSERT_EQ(CHttpsCommon::GetSysTimeNode(admin.orgId, nodes), 0);
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[1].days, (QStringList{QStringLiteral("3"), QStringLiteral("15")}));
    EXPECT_EQ(nodes[2].monthed, 6);
}

TEST_F(ReimbursementStandinTest, ArchivedVatInvoicesCarryGoodsLinesAndFindTheirForm)
{
    const UserInfo admin = SignInAs(kAdmin);
    QString version;
    // Loads the invoice field definitions into the global setting and publishes them before the
    // archive is read.
    ASSERT_EQ(CHttpsCommon::GetInvoiceField(version, QString(), &g_SystemSetting.vecInvoiceType), 0);
    PublishSystemSetting();
    InvoiceArchiveQuery query;
    query.page = QStringLiteral("1");
    query.length = QStringLiteral("10");
    QList<InvoiceRecord> records;
    int total = -1, totalPage = -1, page = -1;
    ASSERT_EQ(CHttpsCommon::GetInvoices(admin.orgId, query, records, total, totalPage, page), 0);
    // The invoiceLists value of the record with the given id, or an empty string when either is
    // absent.
    const auto goodsOf = [&records](int id) {
        for (const InvoiceRecord& r : records)
            for (const InvoiceFieldItem& f : r.fields)
                if (r.id == id && f.CloudName == u"invoiceLists")
                    return f.value;
        return QString();
    };
    // Invoice 7001 holds two goods lines at a 13% rate.
    EXPECT_EQ(goodsOf(7001).count(QStringLiteral("taxRate:13%")), 2);
    EXPECT_TRUE(goodsOf(7002).contains(QStringLiteral("commodityName:*餐饮服务*餐费")));

    // 孙员工's archived invoices are those of his travel form.
    int his = 0;
    for (const InvoiceRecord& r : records) {
        if (r.userName != u"孙员工")
            continue;
        ++his;
        int bid = 0;
        QString billName, userName, msg;
        QMap<QString, QString> labels;
        // Each of that user's archived invoices leads through its vid to kWaitingForm.
        ASSERT_EQ(CHttpsCommon::GetInvToReimbill(r.vid, bid, billName, userName, labels, msg), 0) << r.id;
        EXPECT_EQ(bid, kWaitingForm);
        EXPECT_EQ(userName, QStringLiteral("孙员工"));
    }
    // Exactly three archived invoices belong to that user.
    EXPECT_EQ(his, 3);
}

TEST_F(ReimbursementStandinTest, DeletionNeedsAConfirmedSmsCode)
{
    const UserInfo admin = SignInAs(kAdmin);
    QString mobile, session, msg;
    ASSERT_EQ(CHttpsCommon::GetMobile(admin.orgId, mobile, msg), 0);
    // The admin's mobile equals kAdmin.
    EXPECT_EQ(mobile, QString::fromLatin1(kAdmin));
    // Fixes the code the service will send, so the test knows it in advance.
    State().SetNextSmsCode("246810");
    ASSERT_EQ(CHttpsCommon::GetInvMobileCode(admin.uid, mobile, session, msg), 0);
    // The right code is refused until CheckMobileCode confirms it for the session.
    EXPECT_NE(CHttpsCommon::DeleteInvoices(admin.uid, QStringLiteral("7001"), QStringLiteral("246810"),
                                           session, msg),
              0);
    ASSERT_EQ(CHttpsCommon::CheckMobileCode(session, QStringLiteral("246810"), msg), 0);
    ASSERT_EQ(CHttpsCommon::DeleteInvoices(admin.uid, QStringLiteral("7001"), QStringLiteral("246810"),
                                           session, msg),
              0);
    // Deletes the 2024/6 node with the same confirmed code and session.
    ASSERT_EQ(CHttpsCommon::DelInvByTimenode(admin.uid, QStringLiteral("2024"), QStringLiteral("6"),
                                             QString(), QStringLiteral("246810"), session, msg),
              0);
    QList<InvoiceRecord> records;
    int total = 0, totalPage = 0, page = 0;
    InvoiceArchiveQuery query;
    query.length = QStringLiteral("10");
    ASSERT_EQ(CHttpsCommon::GetInvoices(admin.orgId, query, records, total, totalPage, page), 0);
    // After both deletions, two archived invoices remain.
    EXPECT_EQ(total, 2);

    SignInAs(kEmployee);
    // The employee is refused even with the confirmed session and code.
    EXPECT_NE(CHttpsCommon::DeleteInvoices(4, QStringLiteral("7002"), QStringLiteral("246810"), session, msg),
              0);
}

TEST_F(ReimbursementStandinTest, OrganisationRegistrationWithSmsCode)
{
    QString session = QStringLiteral("old");
    QString msg;
    // A malformed number fails with a message and leaves the session untouched.
    EXPECT_NE(CHttpsCommon::GetAdminMobileCode(QStringLiteral("12345"), session, msg), 0);
    EXPECT_EQ(session, QStringLiteral("old"));
    EXPECT_EQ(msg, QStringLiteral("手机号格式不正确"));

    State().SetNextSmsCode("135790");
    ASSERT_EQ(CHttpsCommon::GetAdminMobileCode(QStringLiteral("13900000009"), session, msg), 0);
    const auto registerWith = [&](const QString& code) {
        return CHttpsCommon::AdminRegister(QStringLiteral("新公司"), QStringLiteral("91310000MA1K000000"),
                                           QStringLiteral("上海"), QStringLiteral("021-1234"), QString(),
                                           QString(), QString(), QStringLiteral("13900000009"), code, session,
                                           QStringLiteral("钱老板"), QStringLiteral("pw123456"), msg);
    };
    // A wrong code fails with its own message.
    EXPECT_NE(registerWith(QStringLiteral("000000")), 0);
    EXPECT_EQ(msg, QStringLiteral("验证码错误"));
    // Cleared so the success below shows that the call leaves no message.
    msg.clear();
    ASSERT_EQ(registerWith(QStringLiteral("135790")), 0);
    EXPECT_TRUE(msg.isEmpty());
    // Registration creates a user under the given mobile.
    EXPECT_TRUE(State().UserByMobile("13900000009"));

    const UserInfo admin = SignInAs(kAdmin);
    // Starts with three entries; the result must be non-empty and its first company must have a
    // name.
    QList<CompanyInfo> companies(3);
    ASSERT_EQ(CHttpsCommon::GetOrganizations(companies, admin.orgId), 0);
    ASSERT_FALSE(companies.isEmpty());
    EXPECT_FALSE(companies.first().orgName.isEmpty());
    QList<DepartmentInfo> departments(2);
    // A negative organisation id returns 0 and empties the list, even though it held two entries.
    EXPECT_EQ(CHttpsCommon::QueryDepartments(departments, -5), 0);
    EXPECT_TRUE(departments.isEmpty());
}

TEST_F(ReimbursementStandinTest, ScanReportMemoSlotAndPushSample)
{
    SignInAs(kAdmin);
    EXPECT_EQ(CHttpsCommon::SaveScanInfo(QStringLiteral("1001"), QStringLiteral("fi-7160"), QString()), 0);
    QString data;
    ASSERT_EQ(CHttpsCommon::GetMomeNum(12, data), 0);
    // Setting 12 maps to mome3, and the request sends setId in the wire encoding.
    EXPECT_EQ(data, QStringLiteral("mome3"));
    EXPECT_EQ(Recorder().Last("/setups/getMomeNum")->body, "setId=" + EncodeWireValue(12).toStdString());

    const QString target = qvtest::MakeTempFolder(QStringLiteral("push")) + QStringLiteral("/示例下载.zip");
    // The file the download serves, 250000 bytes of 'z'.
    State().PutFile("pushDemo.zip", std::string(250000, 'z'));
    EXPECT_EQ(CHttpsCommon::PushDemoDownload(target), 0);
    EXPECT_EQ(QFileInfo(target).size(), 250000);

    StandinFault notFound;
    notFound.kind = StandinFault::Kind::Status;
    notFound.status = 404;
    Standin().Faults().Set("/download/pushDemoDownload", notFound);
    // A 404 returns -1, keeps the earlier download whole and leaves no other file, hidden ones
    // included, in the folder.
    EXPECT_EQ(CHttpsCommon::PushDemoDownload(target), -1);
    EXPECT_EQ(QFileInfo(target).size(), 250000);
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(target).fileName()});
}

} // namespace
