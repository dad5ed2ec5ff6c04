/*
 * Pins the lookup tables in CodeTables. These cover server error texts, field labels, input-type,
 * purpose and examine-state names, invoice state names by type, invoice type names and codes, and
 * the type derived from an invoice code. The CodeTablesWithTypes fixture loads an invoice type
 * table into g_SystemSetting and publishes it, so some tests see table names and others see only
 * the built-in ones. Every lookup here matches exactly: case, spaces and unknown keys fall to an
 * empty text or a zero code.
 */
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"

#include <gtest/gtest.h>

namespace {

// Loads a type table into the settings object for one test and empties it afterwards.
class CodeTablesWithTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Code 31 also has a built-in name, which the table overrides. Code 10 has no built-in
        // name and is named only through the table.
        g_SystemSetting.vecInvoiceType = {Type(10, "增值税电子普通发票"), Type(31, "网约车行程单"),
                                          Type(20, "火车票"), Type(21, "数电票")};
        PublishSystemSetting();
    }
    void TearDown() override
    {
        // Clearing and publishing again leaves no table, as BuiltInTypeNamesWithoutATable expects.
        g_SystemSetting.vecInvoiceType.clear();
        PublishSystemSetting();
    }
    static InvoiceTypeFields Type(int code, const char* name)
    {
        InvoiceTypeFields type;
        type.InvoiceTypeIndex = code;
        type.InvoiceTypeName = QString::fromUtf8(name);
        return type;
    }
};

} // namespace

// Unknown codes, including 0 and -10014 just past the last -1xxxx entry, all give 未知错误.
TEST(CodeTables, ServerErrorTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "服务器连接异常"},
        {-10001, "验证码错误"},
        {-10002, "该手机号已被注册"},
        {-10003, "该用户不存在，请联系管理员"},
        {-10004, "用户名或密码错误"},
        {-10005, "密码重置失败，数据错误"},
        {-10006, "调用错误"},
        {-10007, "验证码过期"},
        {-10008, "密码错误"},
        {-10009, "没有更多用户了"},
        {-10010, "公司ID解析错误"},
        {-10011, "当前用户为登录状态"},
        {-10012, "公司未注册"},
        {-10013, "模板下载失败"},
        {-20001, "用户所属公司信息不存在"},
        {-20002, "该设置项无权限访问"},
        {-20003, "发票设置项更新失败"},
        {-20004, "发票自动审核项设项更新失败"},
        {-20005, "新增公司失败"},
        {-20006, "修改公司信息失败"},
        {-20007, "更新企业黑名单失败"},
        {-20008, "更新货物黑名单失败"},
        {-20009, "删除公司信息失败"},
        {-90001, "base64解析错误"},
        {-10014, "未知错误"},
        {0, "未知错误"},
        {-100, "未知错误"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetServerErrorText(c.code).toStdString(), c.text) << c.code;
}

TEST(CodeTables, FieldLabelsAreExact)
{
    // remarks and notes share one label. The differently cased and space-padded keys below get
    // nothing.
    EXPECT_EQ(GetInvoiceFieldLabel("remarks"), QStringLiteral("备注"));
    EXPECT_EQ(GetInvoiceFieldLabel("notes"), QStringLiteral("备注"));
    EXPECT_EQ(GetInvoiceFieldLabel("amountTaxCN"), QStringLiteral("价税合计_中文"));
    EXPECT_EQ(GetInvoiceFieldLabel("commodityName"), QStringLiteral("货物或应税劳务名称"));
    EXPECT_EQ(GetInvoiceFieldLabel("Remarks"), "");
    EXPECT_EQ(GetInvoiceFieldLabel("remarks "), "");
}

TEST(CodeTables, InputTypesPurposesAndExamineStates)
{
    const char* names[] = {"未知",     "扫描仪录入", "扫码枪录入", "Excel录入",
                           "手动录入", "图片录入",   "移动端录入"};
    // Names and codes round-trip for 0 to 6, and names outside that range are empty. The code
    // lookup also knows 小程序录入 as 7, and gives 0 for anything else, including 全部 and a differently
    // cased name.
    for (int code = 0; code <= 6; ++code) {
        EXPECT_EQ(GetInputTypeName(code).toStdString(), names[code]);
        EXPECT_EQ(GetInputTypeCode(QString::fromUtf8(names[code])), code);
    }
    EXPECT_EQ(GetInputTypeName(7), "");
    EXPECT_EQ(GetInputTypeName(-1), "");
    EXPECT_EQ(GetInputTypeCode(QStringLiteral("小程序录入")), 7);
    EXPECT_EQ(GetInputTypeCode(QStringLiteral("全部")), 0);
    EXPECT_EQ(GetInputTypeCode(QStringLiteral("excel录入")), 0);

    EXPECT_EQ(GetPurposeCode(QStringLiteral("全部")), 0);
    EXPECT_EQ(GetPurposeCode(QStringLiteral("采购")), 1);
    EXPECT_EQ(GetPurposeCode(QStringLiteral("报销")), 2);
    // A trailing space is not trimmed, so the text falls to 0 like 全部.
    EXPECT_EQ(GetPurposeCode(QStringLiteral("报销 ")), 0);

    EXPECT_EQ(GetExamineStateName(kExaminePending), QStringLiteral("审核中..."));
    EXPECT_EQ(GetExamineStateName(kExamineDuplicate), QStringLiteral("重复录入"));
    // An unknown examine state gives 未知 rather than an empty text.
    EXPECT_EQ(GetExamineStateName(42), QStringLiteral("未知"));
}

TEST(CodeTables, InvoiceStateNamesDependOnTheType)
{
    const struct {
        const char* state;
        const char* type21;
        const char* other;
    } cases[] = {
        {"1", "已开票", "正常"},         {"2", "已打印", "作废"},     {"3", "已收票", "红冲"},
        {"4", "已报销", "正常"},         {"5", "已冲红", "正常"},     {"6", "已登记异常", "正常"},
        {"7", "已标记销毁", "部分红冲"}, {"8", "已回退", "全额红冲"}, {"", "正常", "正常"},
        {"9", "正常", "正常"},           {" 2", "正常", "正常"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetInvoiceStateName(c.state, 21).toStdString(), c.type21) << c.state;
        EXPECT_EQ(GetInvoiceStateName(c.state, 10).toStdString(), c.other) << c.state;
    }
}

TEST_F(CodeTablesWithTypes, TypeNamesComeFromTheLoadedTable)
{
    EXPECT_EQ(GetInvoiceTypeName(10), QStringLiteral("增值税电子普通发票"));
    EXPECT_EQ(GetInvoiceTypeName(31), QStringLiteral("网约车行程单")); // the table wins
    // Code 33 is not in the table and still gets its built-in name.
    EXPECT_EQ(GetInvoiceTypeName(33), QStringLiteral("销售货物或者提供应税劳务、服务清单"));
    EXPECT_EQ(GetInvoiceTypeName(5), QStringLiteral("未知发票"));

    // Spaces in the given name are ignored, because the table entry has none. The code lookup does
    // not find built-in names, so code 33's own name gives 0.
    EXPECT_EQ(GetInvoiceTypeCode(QStringLiteral("增值税 电子普通 发票")), 10);
    EXPECT_EQ(GetInvoiceTypeCode(QStringLiteral("火车票")), 20);
    EXPECT_EQ(GetInvoiceTypeCode(QStringLiteral("销售货物或者提供应税劳务、服务清单")), 0);
    EXPECT_EQ(GetInvoiceTypeCode(QStringLiteral("飞机票")), 0);
}

TEST(CodeTables, BuiltInTypeNamesWithoutATable)
{
    EXPECT_EQ(GetInvoiceTypeName(31), QStringLiteral("滴滴出行行程单"));
    EXPECT_EQ(GetInvoiceTypeName(10), QStringLiteral("未知发票"));
    // Without a table, even 31's built-in name gives code 0.
    EXPECT_EQ(GetInvoiceTypeCode(QStringLiteral("滴滴出行行程单")), 0);
}

TEST(CodeTablesTest, InvoiceTypeFromCode)
{
    // Ten digits: year at positions 5-6, the type by the 8th. Twelve: year at 6-7.
    const auto ten = [](const char* year, char eighth) {
        // For example, ten("25", '6') is "1100250630": year digits 2 and 5, and the type digit 6,
        // which maps to 4.
        return QStringLiteral("1100") + QLatin1String(year) + QLatin1Char('0') + QLatin1Char(eighth) +
               QStringLiteral("30");
    };
    const auto twelve = [](char first, const char* year, char eighth, const char* last) {
        // The first character and the last two digits choose the type. twelve('0', "24", '0',
        // "11") is "011002400011", which maps to 10.
        return QLatin1Char(first) + QStringLiteral("1100") + QLatin1String(year) + QLatin1Char(eighth) +
               QStringLiteral("00") + QLatin1String(last);
    };
    struct Case {
        QString code;
        int type;
    };
    // The current two-digit year is 25: year digits 01 to 25 are accepted.
    const Case cases[] = {
        {ten("25", '6'), 4},
        {ten("25", '3'), 4},
        {ten("01", '1'), 1},
        {ten("25", '5'), 1},
        {ten("25", '2'), 2},
        {ten("25", '7'), 2},
        {ten("25", '9'), -1},
        {ten("26", '6'), -1},
        {ten("00", '6'), -1},
        {twelve('0', "24", '0', "11"), 10},
        {twelve('0', "24", '0', "04"), 4},
        {twelve('0', "24", '0', "05"), 4},
        {twelve('0', "24", '0', "06"), 11},
        {twelve('0', "24", '0', "07"), 11},
        {twelve('0', "24", '0', "12"), 14},
        {twelve('0', "24", '0', "17"), 15},
        {twelve('0', "24", '0', "99"), -1},
        {twelve('1', "24", '2', "00"), 3},
        {twelve('1', "24", '1', "00"), -1},
        {twelve('0', "26", '0', "11"), -1},
        {"11002561301", -1},
        {"11002561a0", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // Any code that is not 10 or 12 long must expect -1. "11002561a0" has ten characters and
        // is refused for its letter.
        ASSERT_TRUE(c.code.size() == 10 || c.code.size() == 12 || c.type == -1) << c.code.toStdString();
        EXPECT_EQ(InvoiceTypeFromCode(c.code, 25), c.type) << c.code.toStdString();
    }
}
