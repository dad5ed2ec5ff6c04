/*
 * Tests FlattenInvoiceInfo, which turns one invoice JSON record into a list of field items using
 * the types published in the system settings. The fixture publishes type 4 with plain, state and
 * two list fields, type 101 whose rows take an attachment type, and attachment type 7. TearDown
 * resets and publishes the defaults. Each case builds a record from "invoiceType" and "val" and
 * looks up the produced value by key.
 */
#include "cloud/InvoiceFlatten.h"
#include "core/config/SystemSettingInfo.h"

#include <gtest/gtest.h>

namespace {

InvoiceFieldItem Field(const char* key, const char* label, std::initializer_list<const char*> subKeys = {})
{
    InvoiceFieldItem item;
    item.CloudName = QString::fromUtf8(key);
    item.FieldName = QString::fromUtf8(label);
    // The field is marked as shown so the tests can check that this flag reaches the produced
    // items.
    item.bEditShow = 1;
    for (const char* sub : subKeys) {
        InvoiceFieldDetail detail;
        detail.CloudName = QString::fromUtf8(sub);
        item.details.append(detail);
    }
    return item;
}

InvoiceTypeFields Type(int code, QList<InvoiceFieldItem> fields)
{
    InvoiceTypeFields type;
    type.InvoiceTypeIndex = code;
    type.vecFields = std::move(fields);
    return type;
}

Json::Value Parse(const char* text)
{
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

class FlattenInvoiceInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_SystemSetting.vecInvoiceType = {
            Type(4,
                 {Field("invoiceCode", "发票代码"), Field("state", "发票状态"),
                  Field("invoiceLists", "明细列表", {"name", "amount"}), Field("flights", "航班", {"to"})}),
            Type(101, {Field("unused", "不用")})};
        g_SystemSetting.vecAnnexType = {Type(7, {Field("contractNo", "合同编号")})};
        PublishSystemSetting();
    }
    void TearDown() override
    {
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
    }

    // The values of the produced items by key ("<none>" when no item has the key).
    static QString ValueOf(const QList<InvoiceFieldItem>& items, const char* key)
    {
        for (const InvoiceFieldItem& item : items)
            if (item.CloudName == QLatin1String(key))
                return item.value;
        return QStringLiteral("<none>");
    }
};

TEST_F(FlattenInvoiceInfoTest, ValuesFollowTheRulesOfEachFieldKind)
{
    struct Case {
        const char* val;
        const char* key;
        QString expected;
    };
    // A list field flattens each row into "key:value" pairs joined by "&0_0&", and rows are joined
    // by "&&", in the order of the definition's sub-keys. A missing sub-key gives a space and a
    // null value gives nothing. So [{"name":"a"},{"name":"b","amount":null}] gives
    // "name:a&0_0&amount: &&name:b&0_0&amount:". A null row gives a space for every sub-key. State
    // codes 1 and 2 map to texts, and other codes stay as digits.
    const Case cases[] = {
        {R"({})", "invoiceCode", ""},                   // plain field absent: empty item
        {R"({})", "invoiceLists", "<none>"},            // list field absent: no item
        {R"({"invoiceCode":12})", "invoiceCode", "12"}, // integers in decimal
        {R"({"invoiceCode":"12.50"})", "invoiceCode", "12.50"},
        {R"({"state":1})", "state", QStringLiteral("正常")},
        {R"({"state":"2"})", "state", QStringLiteral("疑票")},
        {R"({"state":"3"})", "state", "3"},
        {R"({"invoiceLists":{"name":"a"}})", "invoiceLists", "<none>"}, // neither array nor null
        {R"({"invoiceLists":"text"})", "invoiceLists", "<none>"},
        {R"({"invoiceLists":null})", "invoiceLists", ""},
        {R"({"invoiceLists":[]})", "invoiceLists", ""},
        {R"({"invoiceLists":[{"name":"笔","amount":"1.00"}]})", "invoiceLists",
         QStringLiteral("name:笔&0_0&amount:1.00")},
        {R"({"invoiceLists":[{"name":"a"},{"name":"b","amount":null}]})", "invoiceLists",
         "name:a&0_0&amount: &&name:b&0_0&amount:"},
        {R"({"invoiceLists":[null]})", "invoiceLists", "name: &0_0&amount: "},
        {R"({"flights":[{"to":"a&&b:c&0_0&"}]})", "flights", "to:a&&b:c&0_0&"}, // separators in values stay
    };
    for (const Case& c : cases) {
        // The case's value goes under "val" of a record of type 4.
        const std::string invoice = std::string(R"({"invoiceType":{"value":4},"val":)") + c.val + "}";
        EXPECT_EQ(ValueOf(FlattenInvoiceInfo(Parse(invoice.c_str())), c.key), c.expected)
            << c.val << " " << c.key;
    }
}

TEST_F(FlattenInvoiceInfoTest, ItemsFollowTheDefinitionsOfTheType)
{
    const auto items = FlattenInvoiceInfo(Parse(R"({"invoiceType":{"value":4},"val":{"invoiceLists":[]}})"));
    // Items keep the definition's order, labels and shown flag. The empty goods list yields an
    // item with no details and no aux text.
    ASSERT_EQ(items.size(), 3); // "flights" is absent and yields nothing
    EXPECT_EQ(items[0].CloudName, "invoiceCode");
    EXPECT_EQ(items[0].FieldName, QStringLiteral("发票代码"));
    EXPECT_EQ(items[0].bEditShow, 1);
    EXPECT_EQ(items[1].CloudName, "state");
    EXPECT_TRUE(items[2].details.isEmpty());
    EXPECT_TRUE(items[2].auxText.isEmpty());

    // A type code with no published definition gives no items.
    EXPECT_TRUE(FlattenInvoiceInfo(Parse(R"({"invoiceType":{"value":99},"val":{}})")).isEmpty());
}

TEST_F(FlattenInvoiceInfoTest, AttachmentRowsTakeTheFieldsOfTheirAttachmentType)
{
    // A type-101 record takes its fields from the attachment type named by "annexType", not from
    // type 101's own "unused" field.
    const auto items = FlattenInvoiceInfo(
        Parse(R"({"invoiceType":{"value":101},"annexType":{"value":7},"val":{"contractNo":"H-1"}})"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value, "H-1");
    // Without "annexType" the attachment code is -1, which no attachment type has.
    EXPECT_TRUE(
        FlattenInvoiceInfo(Parse(R"({"invoiceType":{"value":101},"val":{"contractNo":"H-1"}})")).isEmpty());
}

} // namespace
