/*
 * Feeds readers of cloud answers with well-formed JSON of unexpected shapes and checks that they
 * neither throw nor keep stale data. The fixture registers invoice and annex field definitions in
 * g_SystemSetting and writes an image file for the uploading requests. Requests pairs each group
 * of reader calls with a sample answer. The first test answers peer with every mutation of each
 * sample. The later tests hand-pick data of a wrong kind and check exactly what each reader leaves
 * in the caller's variables.
 */
#include "AnswerMutations.h"
#include "FixedAnswer.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/HttpsCommonGlobals.h"
#include "core/config/SystemSettingInfo.h"
#include "support/Sandbox.h"

#include <functional>
#include <gtest/gtest.h>

// Answers of an unexpected shape, well-formed JSON all of them: a reader takes a member of another
// kind as missing, returns what its request returns for a missing member, and never throws.

namespace {

// One invoice as the archive, the form lists and the recognition answers carry it.
const std::string kInvoice = R"({"reimbId":7,"purId":7,"invId":7,"vid":2,"depId":1,
  "invoiceType":{"value":4,"description":"增值税普通发票"},"collectionType":{"value":1,"description":"扫描"},
  "inputType":{"value":2,"description":"报销"},"veragainState":{"value":1,"desc":"已查验"},
  "examineState":{"val":2,"description":"通过"},"reimbursementState":{"val":1,"description":"未提交"},
  "annexType":{"value":0,"description":"附件"},"invoiceCode":"044","billingDate":"2024-05-01",
  "createTime":"2024-05-01 10:00:00.0","angle":90,"annexid":"8","imgPath":"a.jpg",
  "linkInfo":"{\"ocrRecog\":{\"code\":1,\"msg\":\"ok\"},\"breakLaw\":{\"code\":0}}",
  "allopatry":"[{\"invId\":7,\"leaveDate\":\"2024-05-01\",\"amount\":5}]",
  "invoiceInfo":"{\"invoiceCode\":\"044\",\"state\":1,\"invoiceLists\":[{\"unitPrice\":3}]}",
  "val":{"invoiceCode":"044","state":1,"invoiceLists":[{"unitPrice":3}]}})";

// billInfo is JSON held in a string, so the sweep also mutates the values inside it.
const std::string kForm = R"({"bid":5,"vid":1,"billName":"五月","reimbursementType":{"value":1,
  "description":"差旅费报销单"},"usbId":3,"subId":3,"uid":4,"orgId":1001,"invSum":1,"timeLinked":"2024-5",
  "reimbursementState":{"val":2},"payeeSwitch":true,"subsidy":"出差","openingBank":"银行",
  "billInfo":"{\"allopatryCount\":1,\"allopatryAmount\":5,\"allopatry\":[{\"invId\":7,\"amount\":5}],\"subsidy\":{\"days\":1.5,\"invCount\":1},\"fee\":[{\"invIds\":\"7\",\"amount\":5}]}"})";

// quota is an object held in a string. The users request splices these members into a larger
// object through substr(1).
const std::string kUser = R"({"uid":3,"depId":1,"orgId":1001,"name":"赵会计","mobile":"13800000003",
  "userRole":"财务权限","email":"a@b","quota":"{\"差旅\":\"100\"}","loginKey":"K"})";

// data is inserted verbatim, so it must itself be valid JSON text or the whole answer fails to
// parse.
std::string Answer(const std::string& data)
{
    return R"({"code":0,"msg":"成功","data":)" + data + "}";
}

// The record a caller holds before a request; a reader that finds nothing must leave it so.
InvoiceRecord CallersRecord()
{
    // The id 99 and the code "kept" let a test tell a caller's row that survived from one a reader
    // produced or cleared.
    InvoiceRecord r;
    r.id = 99;
    r.invoiceCode = QStringLiteral("kept");
    return r;
}

// The bid 5 and the name "kept" are what FormReadByItsIdWithoutAFormObjectKeepsTheCallersForm
// expects to still find after a failed read.
ReimbBillRecord CallersForm()
{
    ReimbBillRecord f;
    f.bid = 5;
    f.billName = QStringLiteral("kept");
    f.reimbursementType = ReimbTravelForm;
    return f;
}

// The three fields match the keys of the "val" object in kInvoice. The last one, invoiceLists,
// gets a unitPrice detail, which is what makes the list read as "unitPrice:..." in
// IntegersBeyondSixtyFourBitsAreWrittenWhole.
InvoiceTypeFields Definitions(int type)
{
    InvoiceTypeFields t;
    t.InvoiceTypeIndex = type;
    for (const char* key : {"invoiceCode", "state", "invoiceLists"}) {
        InvoiceFieldItem f;
        f.CloudName = QString::fromLatin1(key);
        f.FieldName = f.CloudName;
        t.vecFields.append(f);
    }
    InvoiceFieldDetail price;
    price.CloudName = QStringLiteral("unitPrice");
    t.vecFields.last().details = {price};
    return t;
}

class AnswerShapeTest : public ::testing::Test {
protected:
    // Types 4 and 101 become invoice definitions and type 0 an annex definition. Everything is set
    // on g_SystemSetting before the single PublishSystemSetting call. The image only has to exist
    // as a file; its bytes are not a picture.
    void SetUp() override
    {
        InitHttpsCommonGlobals();
        g_SystemSetting = SystemSettingInfo();
        g_SystemSetting.vecInvoiceType = {Definitions(4), Definitions(101)};
        g_SystemSetting.vecAnnexType = {Definitions(0)};
        g_SystemSetting.scanSetting.ImagePath = qvtest::MakeTempFolder(QStringLiteral("library"));
        PublishSystemSetting();
        m_image = qvtest::MakeTempFolder(QStringLiteral("upload")) + QStringLiteral("/invoice.jpg");
        ASSERT_TRUE(qvtest::WriteFile(m_image, QByteArray("not really a picture")));
    }
    // Resets the settings and the current user so the definitions and sign-in of one test do not
    // reach the next.
    void TearDown() override
    {
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        g_CurUser = UserInfo();
    }

    QString m_image;
};

struct Request {
    const char* name;
    std::string sample; // a well-formed answer of the request
    // Only the verification and recognition entries use the image path; the rest ignore it.
    std::function<void(const QString& image)> call;
};

// Every reading request of the client, each with fresh caller records.
std::vector<Request> Requests()
{
    // Each lambda declares its own output variables, so every call starts from fresh caller data.
    // Several calls share one entry because they read the same shape of data, and each call's
    // result is ignored here: only throwing matters.
    return {
        {"getSysTimeNode", Answer(R"([{"orgId":1,"id":2,"yeared":2024,"monthed":5,"timeLinked":"3#15"}])"),
         [](const QString&) {
             QList<TimeNodeInfo> nodes;
             CHttpsCommon::GetSysTimeNode(1, nodes);
         }},
        {"getInvoices", Answer(R"({"total":1,"totalPage":1,"page":1,"invoices":[)" + kInvoice + "]}"),
         [](const QString&) {
             // Pre-filled with the caller's row so a mutated answer also exercises the path that
             // replaces or clears existing rows.
             QList<InvoiceRecord> records{CallersRecord()};
             int total = 0, pages = 0, page = 0;
             CHttpsCommon::GetInvoices(1, {}, records, total, pages, page);
         }},
        {"getInvToReimbill", Answer(R"({"bid":5,"billName":"b","userName":"u","orgName":"o"})"),
         [](const QString&) {
             int bid = 0;
             QString name, user, m;
             QMap<QString, QString> labels;
             CHttpsCommon::GetInvToReimbill(1, bid, name, user, labels, m);
         }},
        {"selAnnex", Answer(R"([{"imgPath":"a.jpg","origFileName":"a.jpg"}])"),
         [](const QString&) {
             QStringList paths, names;
             QString m;
             CHttpsCommon::SelAnnexPur("8", paths, names, m);
             CHttpsCommon::SelAnnexReimb("8", paths, names, m);
         }},
        {"getMobile", Answer(R"({"mobile":"13800000001","session":"s"})"),
         [](const QString&) {
             QString mobile, session, m;
             CHttpsCommon::GetMobile(1, mobile, m);
             CHttpsCommon::GetInvMobileCode(1, "13800000001", session, m);
         }},
        {"getReim", Answer("[" + kInvoice + "]"),
         [](const QString&) {
             // rows starts with the caller's row;
             // ListsOfAnotherShapeAppendNothingAndKeepTheCallersRows checks it survives a non-list
             // answer.
             QList<InvoiceRecord> rows{CallersRecord()}, invoices;
             CHttpsCommon::GetReim(5, rows, invoices);
         }},
        {"getReimByBid",
         Answer(R"({"userfee":"{\"差旅\":\"100\"}","reimBill":)" + kForm + R"(,"invoices":[)" + kInvoice +
                "]}"),
         [](const QString&) {
             ReimbBillRecord form = CallersForm();
             QList<InvoiceRecord> invoices;
             CHttpsCommon::GetReimByBid(form, invoices, 5);
         }},
        {"timeNodes", Answer(R"({"timeLinked":"2024-5","timeLinkedState":{"2024-5":{"val":1}}})"),
         [](const QString&) {
             QMap<QString, int> states;
             QString linked;
             CHttpsCommon::GetTimeNode(4, states, linked);
             CHttpsCommon::GetBillTimeNode(1, states, linked);
         }},
        {"formLists", Answer("[" + kForm + "]"),
         [](const QString&) {
             QList<ReimbBillRecord> forms;
             CHttpsCommon::GetMyBill(4, "2024", "5", forms);
             CHttpsCommon::GetBillTimeNodeDetail(1, "2024", "5", forms);
         }},
        {"formGroups", Answer(R"({"五月":[)" + kForm + "]}"),
         [](const QString&) {
             QList<ReimbBillGroup> groups;
             QString m;
             CHttpsCommon::GetMyBillByBillName(4, m, "五", groups);
             CHttpsCommon::GetBillByBillName(1, m, "五", groups);
         }},
        {"approvalValues", Answer(R"({"pdfpath":"a.pdf","bid":5})"),
         [](const QString&) {
             bool wait = false;
             QString m, path;
             int bid = 0;
             CHttpsCommon::HasWait(1, wait);
             CHttpsCommon::CreatePdf(5, m, path);
             CHttpsCommon::CreateBill(4, "u", 1, "d", 3, "s", "b", 1, "2024", "5", bid);
         }},
        {"getPur", Answer(R"({"total":1,"totalPage":1,"purs":[)" + kInvoice + "]}"),
         [](const QString&) {
             QList<InvoiceRecord> records{CallersRecord()};
             int total = 0, pages = 0;
             QString m;
             CHttpsCommon::GetPur(4, 1, "", "", 1, 10, records, total, pages, m);
         }},
        {"users", Answer(R"({"users":[)" + kUser + "]," + kUser.substr(1)),
         [](const QString&) {
             UserInfo user;
             QList<UserInfo> users;
             QString m;
             CHttpsCommon::GetUserInfo(3, user);
             CHttpsCommon::GetUsers("1001", "", "", 1, 10, users);
             CHttpsCommon::UpdateUser(user, user, m);
         }},
        {"addUser",
         Answer(R"({"successSize":1,"errorSize":1,"errorUser":[{"name":"n","errorInfo":"e","mobile":"1"}]})"),
         [](const QString&) {
             AddUserResult result;
             QString m;
             CHttpsCommon::AddUser({UserInfo()}, result, m);
         }},
        {"nameLists", Answer(R"(["差旅",{"orgId":1,"depId":2,"department":"财务","uid":3,"name":"n"}])"),
         [](const QString&) {
             QStringList names;
             QString m;
             QList<CompanyInfo> companies;
             QList<DepartmentInfo> departments;
             QList<UserInfo> users;
             CHttpsCommon::GetQuotakey(1, names, m);
             CHttpsCommon::GetFeeType(1, names, m);
             CHttpsCommon::GetDepartments(1);
             CHttpsCommon::SelOrgSetups(1, 3);
             CHttpsCommon::GetOrganizations(companies, 1);
             CHttpsCommon::QueryDepartments(departments, 1);
             CHttpsCommon::GetReimUsers(users, 1, 2);
             CHttpsCommon::GetDeduct(&m);
         }},
        {"invoiceSetups",
         Answer(R"({"orgBlacklist":"a,b","setId":1,"returnVoucher":true,"checkCrossYear":"01/01","orgId":7,
           "feeTypelist":"[{\"key\":\"差旅\",\"value\":[{\"name\":\"n\",\"fieldValue\":\"a#b\"}]}]"})"),
         [](const QString&) {
             CompanyInfo company;
             QString m;
             CHttpsCommon::SelInvoiceSetups(1);
             CHttpsCommon::SaveOrgSetups(m, company, 3);
         }},
        {"fieldDefinitions", Answer(R"({"version":3,"fieldInfos":[{"id":1,"field":"a","category":2}],
           "invoices":[{"invoiceType":4,"invoiceFields":[{"field":"a","isShow":1},{"field":"b","parentField":"a"}]}],
           "annex":[{"invoiceType":0,"annexeFields":[{"field":"a"}]}],
           "taxRate":[{"invoiceType":{"value":4},"proportion":"3%","formulaResults":"0.03"}],
           "fieldInfo":[{"field":"f","fieldcn":"c"}]})"),
         [](const QString&) {
             QString version, m;
             QList<TitleFieldInfo> columns;
             QList<InvoiceTypeFields> types;
             QList<TaxRateInfo> rates;
             CHttpsCommon::GetTitleField(version, "1", &columns);
             CHttpsCommon::GetInvoiceField(version, "1", &types);
             CHttpsCommon::GetAnnexField(version, "1", &types);
             CHttpsCommon::GetTaxRate(m, &rates);
         }},
        {"templates", Answer(R"([{"id":1,"isWhat":1,"template":"a#A,b#B","isByGoodsExport":1},
           {"id":2,"isWhat":2,"template":"[{\"invoiceType\":\"4\",\"fields\":[{\"index\":1,\"field\":\"a\"}]}]"}])"),
         [](const QString&) {
             QList<ExportTemplateInfo> columns, naming;
             QString m;
             CHttpsCommon::GetTemplate("1", "0", columns, naming, m);
             CHttpsCommon::UpdateExpTemplate("3", "1", "2", "2", "n", "", "", 0, "", m);
         }},
        {"session", Answer(R"({"accessToken":"T","user":)" + kUser + "}"),
         [](const QString&) {
             UserInfo user;
             QString m, time;
             qint64 mark = 0;
             CHttpsCommon::LoginUser("13800000003", "pw", user, m);
             CHttpsCommon::GetServerTime(time, mark);
         }},
        {"account", Answer(R"({"flag":"sid","name":"n","orgName":"o","email":"e"})"),
         [](const QString&) {
             QString m, flag, name, email, org;
             CHttpsCommon::GetMobileCode("13800000003", "1", m, flag);
             CHttpsCommon::CheckCode("13800000003", "1234", "sid", name, email, org, m);
             CHttpsCommon::GetAdminMobileCode("13800000003", flag, m);
             CHttpsCommon::GetMomeNum(1, m);
         }},
        {"verification", Answer("[" + kInvoice + "]"),
         [](const QString& image) {
             // imgPath points at the file written in SetUp, so the upload step finds a real file.
             InvoiceRecord record;
             InvoiceElementInfo elements;
             elements.imgPath = image;
             QString m;
             CHttpsCommon::AddInvoiceElementPur_Pro(1, record, 0, 4, m, 0, 0, elements);
         }},
        {"recognition", Answer("[" + kInvoice + R"(,{"region":"[0,0,9,9]"}])"),
         [](const QString& image) {
             QList<InvoiceRecord> records;
             QString m;
             CHttpsCommon::AddInvoiceImagePur_Pro(m, 4, image, "invoice.jpg", 1, records);
         }},
    };
}

} // namespace

// ASSERT_FALSE on an empty list catches a sample that fails to parse and stops the whole test.
// Each failure message names the request and the exact answer that made it throw.
TEST_F(AnswerShapeTest, NoMemberOfAnotherKindEndsAReader)
{
    // The construction answer "{}" is replaced before every call through peer.Answer.
    FixedAnswer peer("{}");
    for (const Request& request : Requests()) {
        const std::vector<std::string> answers = AnswerMutations(request.sample);
        ASSERT_FALSE(answers.empty()) << request.name;
        for (const std::string& answer : answers) {
            peer.Answer(answer);
            EXPECT_NO_THROW(request.call(m_image)) << request.name << ": " << answer;
        }
    }
}

// "data" of each kind that a request does not expect, with the result of a missing "data".
const char* const kObjectsInstead[] = {"{}", R"({"a":[1]})"};
// "[7]" holds a scalar where a record is expected. [{"invoices":1}] holds an object whose member
// has the wrong kind.
const char* const kArraysInstead[] = {"[]", "[7]", R"([{"invoices":1}])"};
// The last entry does not fit a signed 64-bit integer.
const char* const kScalars[] = {"7", "\"x\"", "null", "true", "18446744073709551615"};

// Every shape except the last holds no object data. The last is an object with total 3 but an
// object where the invoice list belongs.
TEST_F(AnswerShapeTest, InvoiceListOfAnotherShapeIsAnEmptyPage)
{
    FixedAnswer peer("{}");
    std::vector<std::string> shapes(std::begin(kArraysInstead), std::end(kArraysInstead));
    shapes.insert(shapes.end(), std::begin(kScalars), std::end(kScalars));
    shapes.push_back(R"({"total":3,"invoices":{"0":{}}})");
    for (const std::string& data : shapes) {
        peer.Answer(Answer(data));
        QList<InvoiceRecord> records{CallersRecord()};
        int total = -1, pages = -1, page = -1;
        // Each shape must still succeed with 0 and replace the caller's row with nothing, unlike
        // GetReim in ListsOfAnotherShapeAppendNothingAndKeepTheCallersRows, which keeps rows.
        EXPECT_EQ(CHttpsCommon::GetInvoices(1, {}, records, total, pages, page), 0) << data;
        EXPECT_TRUE(records.isEmpty()) << data;
        // Only the last shape starts with '{' and carries "total":3, so it alone reads 3. For
        // example, "[]" or "7" reads total as missing and gives 0.
        EXPECT_EQ(total, data.front() == '{' ? 3 : 0) << data;
        // No shape carries totalPage, so pages reads as missing in every case; page is not
        // checked.
        EXPECT_EQ(pages, 0) << data;
    }
}

TEST_F(AnswerShapeTest, FormReadByItsIdWithoutAFormObjectKeepsTheCallersForm)
{
    FixedAnswer peer("{}");
    std::vector<std::string> shapes(std::begin(kArraysInstead), std::end(kArraysInstead));
    shapes.insert(shapes.end(), std::begin(kScalars), std::end(kScalars));
    // A form object is present in this last shape, but reimBill, invoices and userfee each have
    // the wrong kind.
    shapes.push_back(R"({"reimBill":[],"invoices":{"0":{}},"userfee":7})");
    for (const std::string& data : shapes) {
        peer.Answer(Answer(data));
        ReimbBillRecord form = CallersForm();
        // A fee line added up front shows the reader clears billInfo.fee itself rather than just
        // leaving an empty list alone.
        form.billInfo.fee.append(ReimbFeeLine());
        QList<InvoiceRecord> invoices{CallersRecord()};
        EXPECT_EQ(CHttpsCommon::GetReimByBid(form, invoices, 5), 0) << data;
        EXPECT_EQ(form.bid, 5) << data;
        EXPECT_EQ(form.billName, QStringLiteral("kept")) << data;
        EXPECT_TRUE(form.invoices.isEmpty() && form.userfee.isEmpty() && form.billInfo.fee.isEmpty()) << data;
        EXPECT_TRUE(invoices.isEmpty()) << data;
    }
}

TEST_F(AnswerShapeTest, ListsOfAnotherShapeAppendNothingAndKeepTheCallersRows)
{
    FixedAnswer peer("{}");
    std::vector<std::string> shapes(std::begin(kObjectsInstead), std::end(kObjectsInstead));
    // Scalars are added by hand here: null and the oversized integer of kScalars are not among
    // them.
    shapes.insert(shapes.end(), {"7", "\"x\"", "true"});
    for (const std::string& data : shapes) {
        peer.Answer(Answer(data));
        QList<InvoiceRecord> rows{CallersRecord()}, invoices;
        EXPECT_EQ(CHttpsCommon::GetReim(5, rows, invoices), 0) << data;
        // GetReim leaves rows as the caller passed them, its one row still marked "kept".
        ASSERT_EQ(rows.size(), 1) << data;
        EXPECT_EQ(rows[0].invoiceCode, QStringLiteral("kept")) << data;

        QList<ReimbBillRecord> forms;
        EXPECT_EQ(CHttpsCommon::GetMyBill(4, "2024", "5", forms), 0) << data;
        // forms is shared by both calls, so an empty list afterwards means neither appended
        // anything.
        EXPECT_EQ(CHttpsCommon::GetBillTimeNodeDetail(1, "2024", "5", forms), 0) << data;
        EXPECT_TRUE(forms.isEmpty()) << data;

        QList<TimeNodeInfo> nodes;
        EXPECT_EQ(CHttpsCommon::GetSysTimeNode(1, nodes), 0) << data;
        EXPECT_TRUE(nodes.isEmpty()) << data;
        // SelOrgSetups and GetDepartments return their lists instead of filling an argument.
        EXPECT_TRUE(CHttpsCommon::SelOrgSetups(1, 3).isEmpty()) << data;
        EXPECT_TRUE(CHttpsCommon::GetDepartments(1).isEmpty()) << data;
    }
}

TEST_F(AnswerShapeTest, ObjectsOfAnotherShapeReadAsMissing)
{
    FixedAnswer peer("{}");
    std::vector<std::string> shapes(std::begin(kArraysInstead), std::end(kArraysInstead));
    shapes.insert(shapes.end(), std::begin(kScalars), std::end(kScalars));
    for (const std::string& data : shapes) {
        peer.Answer(Answer(data));
        QMap<QString, int> states{{QStringLiteral("old"), 1}};
        QString linked = QStringLiteral("old");
        EXPECT_EQ(CHttpsCommon::GetTimeNode(4, states, linked), 0) << data;
        // Both outputs start as "old", so this checks GetTimeNode clears them rather than leaving
        // the caller's values.
        EXPECT_TRUE(states.isEmpty() && linked.isEmpty()) << data;

        QList<ReimbBillGroup> groups;
        QString msg;
        EXPECT_EQ(CHttpsCommon::GetMyBillByBillName(4, msg, "五", groups), 0) << data;
        EXPECT_TRUE(groups.isEmpty()) << data;

        QList<InvoiceRecord> records{CallersRecord()};
        int total = -1, pages = -1;
        EXPECT_EQ(CHttpsCommon::GetPur(4, 1, "", "", 1, 10, records, total, pages, msg), 0) << data;
        // records starts with the caller's row and total at -1; both must come back as if the list
        // were empty.
        EXPECT_TRUE(records.isEmpty()) << data;
        EXPECT_EQ(total, 0) << data;
    }
    // Members of another kind inside a well-formed form object.
    peer.Answer(Answer(R"([{"bid":5,"reimbursementType":[1],"reimbursementState":"2","billName":{"a":1},
        "payeeSwitch":[],"subsidy":7,"openingBank":null}])"));
    QList<ReimbBillRecord> forms;
    ASSERT_EQ(CHttpsCommon::GetMyBill(4, "2024", "5", forms), 0);
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0].bid, 5);
    // An array [1] in place of the type, and the text "2" in place of the state, both read as
    // missing and give 0. The text is not parsed as a number.
    EXPECT_EQ(forms[0].reimbursementType, 0);
    EXPECT_EQ(forms[0].reimbursementState, 0);
    EXPECT_EQ(forms[0].billName, QString());
    EXPECT_FALSE(forms[0].payeeSwitch);
    // The integer 7 is not turned into text; subsidy stays empty. openingBank's null is not
    // checked.
    EXPECT_EQ(forms[0].subsidy, QString());
}

// List elements that are no objects name no record: they are skipped, the objects beside them read.
TEST_F(AnswerShapeTest, ListElementsThatAreNoObjectsAreSkipped)
{
    // The trailing comma lets the five stray elements sit in front of a real object in each list
    // built below.
    const std::string strays = R"(7,"x",null,[1],true,)";
    FixedAnswer peer(Answer("[" + strays + kForm + "]"));
    QList<ReimbBillRecord> forms;
    EXPECT_EQ(CHttpsCommon::GetMyBill(4, "2024", "5", forms), 0);
    EXPECT_EQ(CHttpsCommon::GetBillTimeNodeDetail(1, "2024", "5", forms), 0);
    // Each reader appended one form to the shared list, skipping all five strays.
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0].bid, 5);
    EXPECT_EQ(forms[1].bid, 5);

    peer.Answer(Answer(R"({"五月":[)" + strays + kForm + "]}"));
    QList<ReimbBillGroup> groups;
    QString msg;
    EXPECT_EQ(CHttpsCommon::GetMyBillByBillName(4, msg, "五", groups), 0);
    EXPECT_EQ(CHttpsCommon::GetBillByBillName(1, msg, "五", groups), 0);
    // Each of the two calls appended one group, and each group holds one bill.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].bills.size(), 1);
    EXPECT_EQ(groups[1].bills.size(), 1);

    // Both field lists of the type carry the strays followed by one real field.
    const std::string type = R"({"invoiceType":4,"invoiceTypeCn":"普票","invoiceFields":[)" + strays +
                             R"({"field":"invoiceCode","fieldCn":"发票代码"}],"annexeFields":[)" + strays +
                             R"({"field":"amount","fieldCn":"金额"}]})";
    // version is text here, not an integer as in the fieldDefinitions sample. invoices and annex
    // each hold the strays and then the same type object.
    peer.Answer(Answer(R"({"version":"3","invoices":[)" + strays + type + R"(],"annex":[)" + strays + type +
                       R"(],"fieldInfos":[)" + strays +
                       R"({"id":1,"field":"invoiceCode","fieldCn":"发票代码"}]})"));
    QString version;
    QList<InvoiceTypeFields> invoiceTypes, annexTypes;
    EXPECT_EQ(CHttpsCommon::GetInvoiceField(version, "1", &invoiceTypes), 0);
    EXPECT_EQ(CHttpsCommon::GetAnnexField(version, "1", &annexTypes), 0);
    // Both lists hold one type named from invoiceTypeCn, with one field whose CloudName is filled.
    for (const QList<InvoiceTypeFields>* types : {&invoiceTypes, &annexTypes}) {
        ASSERT_EQ(types->size(), 1);
        EXPECT_EQ(types->at(0).InvoiceTypeName, QStringLiteral("普票"));
        ASSERT_EQ(types->at(0).vecFields.size(), 1);
        EXPECT_FALSE(types->at(0).vecFields[0].CloudName.isEmpty());
    }
    QList<TitleFieldInfo> columns;
    EXPECT_EQ(CHttpsCommon::GetTitleField(version, "1", &columns), 0);
    ASSERT_EQ(columns.size(), 1);
    // FieldNameEN is read from the field member of the one object among the strays.
    EXPECT_EQ(columns[0].FieldNameEN, QStringLiteral("invoiceCode"));
}

TEST_F(AnswerShapeTest, IntegersBeyondSixtyFourBitsAreWrittenWhole)
{
    // data is a bare integer too large for qint64; the time text must keep all its digits.
    FixedAnswer peer(Answer("18446744073709551615"));
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), 0);
    EXPECT_EQ(time, QStringLiteral("18446744073709551615"));

    // invoiceType value 4 matches Definitions(4) from SetUp, so the three fields are read in
    // definition order.
    peer.Answer(Answer(R"([{"invoiceType":{"value":4},"val":{"invoiceCode":1e19,"state":-7,
        "invoiceLists":[{"unitPrice":18446744073709551615}]}}])"));
    QList<InvoiceRecord> rows, invoices;
    ASSERT_EQ(CHttpsCommon::GetReim(5, rows, invoices), 0);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].fields.size(), 3);
    // 1e19 arrives as a floating-point number but is written as its full 20 digits rather than in
    // exponent form.
    EXPECT_EQ(rows[0].fields[0].value, QStringLiteral("10000000000000000000"));
    EXPECT_EQ(rows[0].fields[1].value, QStringLiteral("-7"));
    // The list element is written as detail name, colon, value, with the oversized integer kept
    // whole.
    EXPECT_EQ(rows[0].fields[2].value, QStringLiteral("unitPrice:18446744073709551615"));
}
