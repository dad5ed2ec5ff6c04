#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinWire.h"
#include "support/Sandbox.h"

#include <QFile>
#include "QvTreePaths.h"

namespace {

class SettingsRequestsTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // The settings paths the tests reach answer only to a live session, so the administrator
        // is signed in before every test body.
        SignInAs(QString::fromLatin1(kAdmin));
    }
    void TearDown() override
    {
        // Clearing the global alone is not enough: it is published as well, so code reading
        // SystemSettingSnapshot sees the default too.
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }
    void AnswerSetups(const std::string& dataJson)
    {
        // The lambda keeps its own copy of the JSON text and parses it again on each request. It
        // always wraps the result as a success, so only the data members vary between uses.
        Standin().Router().Add("/setups/selInvoiceSetups", StandinAccess::Session,
                               [dataJson](const StandinRequest&, StandinState&) {
                                   Json::Value data;
                                   Json::Reader().parse(dataJson, data);
                                   return StandinReply::Success(data);
                               });
    }
};

TEST_F(SettingsRequestsTest, InvoiceSetupsFillEveryMember)
{
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    // Read through the published snapshot, not the global, which shows that a successful
    // SelInvoiceSetups also publishes what it loaded.
    const OrgInvoiceSetups& s = SystemSettingSnapshot()->invoiceSetups;
    EXPECT_EQ(s.orgBlacklist,
              QStringList{QStringLiteral("南京某某科技有限公司")}); // the closing "," adds nothing
    EXPECT_EQ(s.goodsBlacklist,
              (QStringList{QStringLiteral("U盘"), QStringLiteral("烟"), QStringLiteral("酒")}));
    EXPECT_EQ(s.openVererrorAgain, 1);
    EXPECT_EQ(s.openVersuccessClear, 0);
    EXPECT_EQ(s.payeeSwitch, 0);
    EXPECT_EQ(s.subsidyTicket, 1);
    EXPECT_EQ(s.returnVoucher, 1);
    EXPECT_EQ(s.disHead, 1);
    EXPECT_EQ(s.crossOrgInput, 0);
    EXPECT_EQ(s.redChapterDetection, 1);
    EXPECT_EQ(s.repeatEntry, 1);
    EXPECT_EQ(s.openGoodsBlacklist, 1);
    EXPECT_EQ(s.openOrgBlacklist, 1);
    EXPECT_EQ(s.setId, 11);
    EXPECT_EQ(s.openCheckLaw, 1);
    EXPECT_EQ(s.bCheckCrossYear, 1);
    EXPECT_EQ(s.checkCrossYear, "01-15");
    EXPECT_EQ(s.falsePrint, 1);
    EXPECT_EQ(s.openMome, 1);
    // The memo stays the raw JSON text of the answer; it is not parsed into fields.
    EXPECT_EQ(s.mome, QStringLiteral(R"({"mome1":"项目编号","mome2":"合同号"})"));
    // ASSERT rather than EXPECT, because the indexed checks below would read past the end of a
    // shorter list.
    ASSERT_EQ(s.feeTypelist.size(), 2);
    EXPECT_EQ(s.feeTypelist[0].key, QStringLiteral("交通费"));
    ASSERT_EQ(s.feeTypelist[0].value.size(), 1);
    EXPECT_EQ(s.feeTypelist[0].value[0].name, QStringLiteral("发票类型"));
    EXPECT_EQ(s.feeTypelist[0].value[0].fieldValue, (QStringList{"20", "25", "27"}));
}

TEST_F(SettingsRequestsTest, AbsentAndEmptyMembersAndAFailedAnswer)
{
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    // A copy, taken so the failed calls below can be compared against the settings as they were
    // before them.
    const OrgInvoiceSetups loaded = SystemSettingSnapshot()->invoiceSetups;

    // A 500 status makes SelInvoiceSetups return non-zero. The forced code that follows is handed
    // back unchanged, -20001 in, -20001 out.
    Standin().Faults().Set("/setups/selInvoiceSetups", {StandinFault::Kind::Status, 0, 500});
    EXPECT_NE(CHttpsCommon::SelInvoiceSetups(1001), 0);
    State().SetForcedCode(-20001);
    Standin().Faults().Clear();
    EXPECT_EQ(CHttpsCommon::SelInvoiceSetups(1001), -20001);
    State().SetForcedCode(0);
    // Neither the failed status nor the forced error code touched the stored setups.
    EXPECT_EQ(g_SystemSetting.invoiceSetups, loaded);

    AnswerSetups(R"({"feeTypelist":"not json","falsePrint":"x"})"); // no checkCrossYear: date kept
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    // Absent or unparsable lists come back empty. Absent or non-numeric scalars, falsePrint here,
    // keep their earlier value 1.
    EXPECT_TRUE(g_SystemSetting.invoiceSetups.feeTypelist.isEmpty());
    EXPECT_TRUE(g_SystemSetting.invoiceSetups.orgBlacklist.isEmpty());
    EXPECT_EQ(g_SystemSetting.invoiceSetups.falsePrint, 1);
    EXPECT_EQ(g_SystemSetting.invoiceSetups.checkCrossYear, "01-15");

    // An empty cross-year date is read as the check being off (bCheckCrossYear 0), and the date
    // falls back to "01-01".
    AnswerSetups(R"({"checkCrossYear":""})");
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    EXPECT_EQ(g_SystemSetting.invoiceSetups.bCheckCrossYear, 0);
    EXPECT_EQ(g_SystemSetting.invoiceSetups.checkCrossYear, "01-01");
}

TEST_F(SettingsRequestsTest, CompaniesAreListedAddedChangedAndDeleted)
{
    // The seeded organisation 1001 starts with two companies, and the second has no e-mail.
    QList<CompanyInfo> companies = CHttpsCommon::SelOrgSetups(1001, 1);
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(companies[1].orgName, QStringLiteral("演示科技(南京)有限公司"));
    EXPECT_TRUE(companies[1].email.isEmpty());

    CompanyInfo added;
    added.orgName = QStringLiteral("新公司");
    added.email = "x@y.example";
    added.setId = 11;
    QString message;
    ASSERT_EQ(CHttpsCommon::SaveOrgSetups(message, added, 1), 0);
    EXPECT_GT(added.orgId, 0);

    ASSERT_EQ(CHttpsCommon::UpdOrgSetups(message, 1, added), 0);
    // body is the URL-encoded form; the search needs the email field to be followed directly by
    // the uid field.
    const std::string body = Recorder().Last("/setups/updOrgSetups")->body;
    EXPECT_NE(body.find("&email=&uid="), std::string::npos); // the e-mail always goes empty

    ASSERT_EQ(CHttpsCommon::DelOrgSetups(message, 1, added.orgId, 11), 0);
    // After the delete, the list is back to the two seeded companies.
    EXPECT_EQ(CHttpsCommon::SelOrgSetups(1001, 1).size(), 2);
    // Cleared so that the non-empty check below proves the second, failing delete wrote a message.
    message.clear();
    // Deleting a company that is already gone returns -20001.
    EXPECT_EQ(CHttpsCommon::DelOrgSetups(message, 1, added.orgId, 11), -20001);
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(SettingsRequestsTest, SwitchesBlacklistsMemoAndFeeTypesAreStoredForAdministratorsOnly)
{
    QString message;
    // The date goes out as "02/01" and is read back below as "02-01".
    EXPECT_EQ(CHttpsCommon::UpdVerInvoiceSetups(0, 1, 11, 1, 1, 1, 1, 1, 1, "02/01", 0, message), 0);
    EXPECT_EQ(message, QStringLiteral("成功")); // handed back on success too
    EXPECT_EQ(CHttpsCommon::UpdOrgBlacklist(1, 11, {"a", "", "b"}), 0);
    // The third raw form field carries the list joined with commas, and the empty middle item is
    // kept as ",,".
    EXPECT_EQ(DecodeWireText(Recorder().Last("/setups/updorgBlacklist")->rawForm[2].second), "a,,b");
    message = "kept";
    // Unlike UpdVerInvoiceSetups, a successful UpdInputInvoiceSetups leaves the message as it was.
    EXPECT_EQ(CHttpsCommon::UpdInputInvoiceSetups(1, 0, 11, 1, 0, 1, 1, message), 0);
    EXPECT_EQ(message, "kept");
    EXPECT_EQ(CHttpsCommon::SetMome(11, 1, QStringLiteral(R"({"mome1":"项目"})"), message), 0);
    // The last 12 characters of the setMome body are exactly "&format=json", so that parameter
    // ends the form.
    EXPECT_EQ(
        Recorder().Last("/setups/setMome")->body.substr(Recorder().Last("/setups/setMome")->body.size() - 12),
        "&format=json");
    EXPECT_EQ(CHttpsCommon::UpdateFeeType(1, QStringLiteral("交通费"), QStringLiteral("差旅交通费")), 0);
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    EXPECT_EQ(g_SystemSetting.invoiceSetups.checkCrossYear, "02-01");
    EXPECT_EQ(g_SystemSetting.invoiceSetups.orgBlacklist, (QStringList{"a", "", "b"}));
    EXPECT_EQ(g_SystemSetting.invoiceSetups.mome, QStringLiteral(R"({"mome1":"项目"})"));
    EXPECT_EQ(g_SystemSetting.invoiceSetups.feeTypelist[0].key, QStringLiteral("差旅交通费"));

    // An employee's session gets -20002 from settings writes.
    SignInAs(QString::fromLatin1(kEmployee));
    EXPECT_EQ(CHttpsCommon::UpdGoodsBlacklist(4, 11, {"x"}), -20002);
    EXPECT_EQ(CHttpsCommon::UpdFeeTypelist(11, 4, "[]"), -20002);
}

} // namespace

namespace {

TEST_F(SettingsRequestsTest, TheEmployeeTemplateIsWrittenOnlyWhenItArrived)
{
    // A fresh temporary folder, so the file can only come from this download.
    const QString target =
        qvtest::MakeTempFolder(QStringLiteral("download")) + QStringLiteral("/员工录入模板.xlsx");
    ASSERT_EQ(CHttpsCommon::DownloadExcelTemplate(target), 0);
    EXPECT_EQ(qvtest::ReadFile(target),
              qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/employee-template.xlsx")));
    EXPECT_EQ(Recorder().Last("/download/excelTemplate")->Field("major"), "velquist");

    // Removed first, so the exists check below shows that the failed download wrote nothing.
    QFile::remove(target);
    Standin().Faults().Set("/download/excelTemplate", {StandinFault::Kind::Status, 0, 404});
    // A 404 makes DownloadExcelTemplate return -1.
    EXPECT_EQ(CHttpsCommon::DownloadExcelTemplate(target), -1);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
