#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ExportTemplateForms.h"
#include "cloud/ExportTemplates.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinWire.h"

namespace {

class TemplateRequestsTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        m_admin = SignInAs(QString::fromLatin1(kAdmin));
        g_CurUser = m_admin;
    }
    void TearDown() override
    {
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        g_CurUser = UserInfo();
        StandinTest::TearDown();
    }
    UserInfo m_admin;
};

TEST_F(TemplateRequestsTest, TemplatesAreSortedByKindAndOtherKindsDropped)
{
    // Replaces the route with a fixed reply. Entries with isWhat 1 become column templates and
    // entries with isWhat 2 become naming templates, while 0 and 3 are dropped.
    Standin().Router().Add("/setups/getTemplate", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               Json::Value data;
                               Json::Reader().parse(R"([{"isWhat":0,"name":"z"},{"isWhat":3,"name":"t"},
            {"isWhat":1,"id":5,"name":"c","invTypeList":"1,4","template":"invoiceCode#代码"},
            {"isWhat":2,"id":6,"name":"n","invTypeList":"9","isByGoodsExport":1,"template":"[]"}])",
                                                    data);
                               return StandinReply::Success(data);
                           });
    // columns starts with one entry, so the check below can see whether results are added after it
    // or replace it.
    QList<ExportTemplateInfo> columns{ExportTemplateInfo()}, naming;
    QString msg;
    ASSERT_EQ(CHttpsCommon::GetTemplate("1001", "0", columns, naming, msg), 0);
    ASSERT_EQ(columns.size(), 2); // appended
    EXPECT_EQ(columns[1].id, 5);
    // The column entry keeps its invTypeList but loses isByGoodsExport; the naming entry is the
    // reverse, keeping the flag and dropping its invTypeList of 9.
    EXPECT_FALSE(columns[1].isByGoodsExport);
    EXPECT_TRUE(columns[1].exportRules.isEmpty());
    EXPECT_EQ(columns[1].invTypeList, "1,4");
    // The template text with a single # pair yields exactly one column.
    ASSERT_EQ(columns[1].columns.size(), 1);
    ASSERT_EQ(naming.size(), 1);
    EXPECT_TRUE(naming[0].isByGoodsExport);
    EXPECT_TRUE(naming[0].invTypeList.isEmpty());
}

TEST_F(TemplateRequestsTest, SavingANamingTemplateReplacesTheSettingsNamingTemplates)
{
    // Two empty naming templates are held before the save; afterwards only the saved one may
    // remain.
    g_SystemSetting.vecExportTemplateByType = {ExportTemplateInfo(), ExportTemplateInfo()};
    ExportTemplateItem item;
    item.invoiceType = "4";
    item.name = QStringLiteral("增值税普通发票");
    InvoiceFieldItem field;
    field.nImperSort = 1;
    field.CloudName = "invoiceNumber";
    // Quotes inside the field name check that the naming JSON escapes them and still compares
    // equal after the round trip.
    field.FieldName = QStringLiteral("号\"码\"");
    item.fields = {field};
    const QString naming = BuildNamingTemplateJson({item});
    QString msg;
    ASSERT_EQ(CHttpsCommon::UpdateExpTemplate("1", "1001", "2", "2", QStringLiteral("命名模板"), "", naming,
                                              0, "", msg),
              0);
    EXPECT_EQ(msg, QStringLiteral("成功"));
    // The seventh form field, once wire-decoded, is exactly the naming JSON that was built.
    EXPECT_EQ(DecodeWireText(Recorder().Last("/setups/updateExpTemplate")->rawForm[6].second),
              naming.toStdString());
    ASSERT_EQ(g_SystemSetting.vecExportTemplateByType.size(), 1);
    ASSERT_EQ(g_SystemSetting.vecExportTemplateByType[0].items.size(), 1);
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType[0].items[0], item);

    // A column template save leaves the naming templates alone.
    ASSERT_EQ(
        CHttpsCommon::UpdateExpTemplate("1", "1001", "", "1", "新模板", "4", "invoiceCode#代码", 1, "", msg),
        0);
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType.size(), 1);
    const std::string body = Recorder().Last("/setups/updateExpTemplate")->body;
    // An empty id and empty exportRules are still sent as fields rather than left out.
    EXPECT_NE(body.find("&id=&"), std::string::npos);
    EXPECT_NE(body.find("&exportRules=&"), std::string::npos);
}

TEST_F(TemplateRequestsTest, DeletingHandsBackTheMessageOnlyOnFailure)
{
    QString msg = "kept";
    // The first delete of template 1 succeeds and leaves msg untouched; the second delete of the
    // same id returns 4 and overwrites msg with the server's text.
    ASSERT_EQ(CHttpsCommon::DelTemplate("1", "1001", "1", msg), 0);
    EXPECT_EQ(msg, "kept");
    EXPECT_EQ(CHttpsCommon::DelTemplate("1", "1001", "1", msg), 4);
    EXPECT_NE(msg, "kept");
    SignInAs(QString::fromLatin1(kEmployee));
    // After signing in as an employee, the delete is refused with -20002.
    EXPECT_EQ(CHttpsCommon::DelTemplate("4", "1001", "2", msg), -20002);
}

TEST_F(TemplateRequestsTest, LoadingAtStartUpStoresOnlyTheGoodsFlagAndReloadingFetches)
{
    // At start-up exactly one fetch is made, yet only the goods flag is stored, so the template
    // list stays empty.
    LoadExportTemplates(g_SystemSetting);
    EXPECT_EQ(Recorder().Count("/setups/getTemplate"), 1u);
    EXPECT_TRUE(g_SystemSetting.vecExportTemplate.isEmpty());
    EXPECT_EQ(g_SystemSetting.isByGoodsExport, 0);

    // Reloading fills the templates, the naming templates and the six export fields from the seed.
    ReloadExportTemplates(g_SystemSetting);
    ASSERT_EQ(g_SystemSetting.vecExportTemplate.size(), 3); // the organisation's two and the shared one
    EXPECT_EQ(g_SystemSetting.vecExportTemplate.last().orgId, 0);
    ASSERT_EQ(g_SystemSetting.vecExportTemplateByType.size(), 1);
    ASSERT_EQ(g_SystemSetting.vecExportField.size(), 6);
    EXPECT_EQ(g_SystemSetting.vecExportField[0].CloudName, "invoiceCode");
    EXPECT_EQ(g_SystemSetting.vecExportField[0].auxText, QStringLiteral("发票代码"));

    LoadExportTemplates(g_SystemSetting); // held templates now: replaced, the fields not doubled
    EXPECT_EQ(g_SystemSetting.vecExportField.size(), 6);
    // The published snapshot holds the same three templates as g_SystemSetting.
    EXPECT_EQ(SystemSettingSnapshot()->vecExportTemplate.size(), 3);
}

} // namespace
