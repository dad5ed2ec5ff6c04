#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"

namespace {

class FieldDefinitionRequestsTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        SignInAs(QString::fromLatin1(kEmployee));
    }
    void TearDown() override
    {
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }
    void Answer(const char* path, const std::string& dataJson)
    {
        Standin().Router().Add(path, StandinAccess::Session,
                               [dataJson](const StandinRequest&, StandinState&) {
                                   Json::Value data;
                                   // The JSON text is parsed anew on every request that reaches
                                   // this route.
                                   Json::Reader().parse(dataJson, data);
                                   return StandinReply::Success(data);
                               });
    }
};

TEST_F(FieldDefinitionRequestsTest, SubRowsAttachToEveryFieldOfTheirParentKey)
{
    // Here "c" names the parent "a", so it joins both fields named "a". "d" names the absent "x"
    // and is dropped. Sub-rows do not stay as top-level fields, which leaves three fields. isShow
    // values true and 1 give bEditShow 1; false and 0 give 0. The second type has no field list
    // and ends up with an empty one.
    Answer("/common/getInvoiceField", R"({"version":"9","invoices":[
        {"invoiceType":4,"invoiceTypeCn":"普票","invoiceFields":[
          {"field":"a","fieldCn":"甲","isShow":true,"imperSort":2,"parentField":""},
          {"field":"c","fieldCn":"丙","isShow":false,"parentField":"a"},
          {"field":"b","fieldCn":"乙","isShow":0},
          {"field":"d","fieldCn":"丁","parentField":"x"},
          {"field":"a","fieldCn":"甲2","isShow":1}]},
        {"invoiceType":5,"invoiceTypeCn":"空"}]})");
    QString version = "old";
    // The list starts with one default entry, so the check below shows that the call replaces the
    // list with exactly the two answered types.
    QList<InvoiceTypeFields> types{InvoiceTypeFields()};
    // "1" goes out as the request's version field, and the answered version "9" replaces "old".
    ASSERT_EQ(CHttpsCommon::GetInvoiceField(version, "1", &types), 0);
    EXPECT_EQ(version, "9");
    ASSERT_EQ(types.size(), 2);
    const QList<InvoiceFieldItem>& fields = types[0].vecFields;
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].nImperSort, 2);
    EXPECT_EQ(fields[0].bEditShow, 1);
    ASSERT_EQ(fields[0].details.size(), 1);
    EXPECT_EQ(fields[0].details[0].CloudName, "c");
    EXPECT_EQ(fields[0].details[0].auxText, "a");
    EXPECT_EQ(fields[0].details[0].bEditShow, 0);
    EXPECT_TRUE(fields[1].details.isEmpty());
    ASSERT_EQ(fields[2].details.size(), 1);
    EXPECT_EQ(fields[2].details[0].CloudName, "c");
    // The second field named "a" gets the same sub-row, with its own label.
    EXPECT_EQ(fields[2].details[0].FieldName, QStringLiteral("丙"));
    EXPECT_TRUE(types[1].vecFields.isEmpty());
    EXPECT_EQ(Recorder().Last("/common/getInvoiceField")->Field("version"), "1");
}

TEST_F(FieldDefinitionRequestsTest, TheStandInsDefinitionsCarryTheGoodsLines)
{
    QString version;
    QList<InvoiceTypeFields> types;
    ASSERT_EQ(CHttpsCommon::GetInvoiceField(version, "", &types), 0);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types[0].InvoiceTypeIndex, 1);
    EXPECT_EQ(types[0].vecFields.last().CloudName, "invoiceLists");
    EXPECT_EQ(types[0].vecFields.last().details.size(), 8);
    QList<InvoiceTypeFields> annex;
    ASSERT_EQ(CHttpsCommon::GetAnnexField(version, "", &annex), 0);
    EXPECT_EQ(annex.size(), 2);
}

TEST_F(FieldDefinitionRequestsTest, ListColumnsLeaveOutTheColumnsTheListsBuildThemselves)
{
    QString version;
    QList<TitleFieldInfo> columns;
    ASSERT_EQ(CHttpsCommon::GetTitleField(version, "", &columns), 0);
    EXPECT_EQ(version, "4");
    ASSERT_EQ(columns.size(), 13); // "createTime" and the reimbursement lists' own columns are dropped
    EXPECT_EQ(columns[0].FieldNameEN, "invoiceCode");
    EXPECT_EQ(columns[5].strVisible, "1101");
    EXPECT_EQ(columns[8].FieldNameEN, "pushState"); // offered in the capture and management lists only
    EXPECT_EQ(columns[8].strVisible, "0100");

    // This answer has no version and two entries, one of which is dropped. The remaining column
    // has no visibility, so its visibility string is empty.
    Answer("/common/gettitle", R"({"fieldInfos":[{"field":"costType"},{"field":"x","id":3}]})");
    ASSERT_EQ(CHttpsCommon::GetTitleField(version, "", &columns), 0);
    ASSERT_EQ(columns.size(), 1);
    EXPECT_TRUE(columns[0].strVisible.isEmpty());
    EXPECT_EQ(version, "4"); // no version in the answer
}

TEST_F(FieldDefinitionRequestsTest, TaxRatesTaxFieldsAndDeductions)
{
    QString message;
    QList<TaxRateInfo> rates;
    // The message takes the answer's text. Each rate comes with an integer value, its proportion
    // as text and its formula result as a double.
    ASSERT_EQ(CHttpsCommon::GetTaxRate(message, &rates), 0);
    EXPECT_EQ(message, QStringLiteral("成功"));
    ASSERT_EQ(rates.size(), 6);
    EXPECT_EQ(rates[0].value, 20);
    EXPECT_EQ(rates[0].proportion, "0.09");
    EXPECT_DOUBLE_EQ(rates[0].formulaResults, 0.0917);
    ASSERT_EQ(g_SystemSetting.vecTaxField.size(), 1);
    EXPECT_EQ(g_SystemSetting.vecTaxField[0].FieldName, QStringLiteral("可抵扣税额"));

    // A null rate list empties the rates. An empty field object leaves the earlier tax field in
    // the settings untouched.
    Answer("/common/getTaxRate", R"({"taxRate":null,"fieldInfo":{}})");
    ASSERT_EQ(CHttpsCommon::GetTaxRate(message, &rates), 0);
    EXPECT_TRUE(rates.isEmpty());
    EXPECT_EQ(g_SystemSetting.vecTaxField.size(), 1);

    ASSERT_EQ(CHttpsCommon::GetDeduct(&message), 0);
    ASSERT_EQ(g_SystemSetting.vecDeduct.size(), 3);
    // Each deduction's second list holds one key or several.
    EXPECT_EQ(g_SystemSetting.vecDeduct[0].two, QStringList{"20"});
    EXPECT_EQ(g_SystemSetting.vecDeduct[1].two, (QStringList{"27", "caacDevelopmentFund", "fuelSurcharge"}));
    EXPECT_TRUE(Recorder().Last("/common/getDeduct"));

    // Under a forced error code, the request returns that code and fills the message. The
    // deductions stored earlier stay as they were.
    State().SetForcedCode(-10006);
    message.clear();
    EXPECT_EQ(CHttpsCommon::GetDeduct(&message), -10006);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(g_SystemSetting.vecDeduct.size(), 3);
}

} // namespace
