/*
 * Maps the codes the program and the cloud service use to Chinese display texts and back. Fixed
 * texts live in function-local hash tables and constexpr arrays. Invoice type names come first
 * from the type table of the current settings snapshot, with built-in names for two codes.
 * InvoiceTypeFromCode reads a type from the digits of an invoice code and checks its year digits
 * against the last two characters of the server clock's formatted time.
 */
#include "core/CodeTables.h"

#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"

#include <QHash>
#include <array>
#include <string>
#include <utility>

namespace {
const QHash<int, QString>& ServerErrorTexts()
{
    // Built on the first call and shared by every later one; a code not in it gets the default
    // text of GetServerErrorText.
    static const QHash<int, QString> table{
        {-1, QStringLiteral("服务器连接异常")},
        {-10001, QStringLiteral("验证码错误")},
        {-10002, QStringLiteral("该手机号已被注册")},
        {-10003, QStringLiteral("该用户不存在，请联系管理员")},
        {-10004, QStringLiteral("用户名或密码错误")},
        {-10005, QStringLiteral("密码重置失败，数据错误")},
        {-10006, QStringLiteral("调用错误")},
        {-10007, QStringLiteral("验证码过期")},
        {-10008, QStringLiteral("密码错误")},
        {-10009, QStringLiteral("没有更多用户了")},
        {-10010, QStringLiteral("公司ID解析错误")},
        {-10011, QStringLiteral("当前用户为登录状态")},
        {-10012, QStringLiteral("公司未注册")},
        {-10013, QStringLiteral("模板下载失败")},
        {-20001, QStringLiteral("用户所属公司信息不存在")},
        {-20002, QStringLiteral("该设置项无权限访问")},
        {-20003, QStringLiteral("发票设置项更新失败")},
        {-20004, QStringLiteral("发票自动审核项设项更新失败")},
        {-20005, QStringLiteral("新增公司失败")},
        {-20006, QStringLiteral("修改公司信息失败")},
        {-20007, QStringLiteral("更新企业黑名单失败")},
        {-20008, QStringLiteral("更新货物黑名单失败")},
        {-20009, QStringLiteral("删除公司信息失败")},
        {-90001, QStringLiteral("base64解析错误")},
    };
    return table;
}

const QHash<QString, QString>& InvoiceFieldLabels()
{
    // Keys are exact JSON field names; remarks and notes share one label.
    static const QHash<QString, QString> table{
        {QStringLiteral("purchaserBank"), QStringLiteral("购方开户行账户")},
        {QStringLiteral("salesBank"), QStringLiteral("销方开户行账户")},
        {QStringLiteral("administrativeDivisionName"), QStringLiteral("所属行政区名称")},
        {QStringLiteral("invoiceNumber"), QStringLiteral("发票号码")},
        {QStringLiteral("machineCode"), QStringLiteral("税控盘号")},
        {QStringLiteral("invoiceType"), QStringLiteral("发票类型")},
        {QStringLiteral("salesTaxNo"), QStringLiteral("销方税号")},
        {QStringLiteral("purchaserAddressPhone"), QStringLiteral("购方地址电话")},
        {QStringLiteral("invoiceCode"), QStringLiteral("发票代码")},
        {QStringLiteral("state"), QStringLiteral("发票状态")},
        {QStringLiteral("purchaserName"), QStringLiteral("购方名称")},
        {QStringLiteral("remarks"), QStringLiteral("备注")},
        {QStringLiteral("checkCode"), QStringLiteral("校验码")},
        {QStringLiteral("notes"), QStringLiteral("备注")},
        {QStringLiteral("totalTax"), QStringLiteral("合计税额")},
        {QStringLiteral("amountTax"), QStringLiteral("价税合计")},
        {QStringLiteral("billingDate"), QStringLiteral("开票日期")},
        {QStringLiteral("invoiceLists"), QStringLiteral("明细列表")},
        {QStringLiteral("totalAmount"), QStringLiteral("合计金额")},
        {QStringLiteral("unitPrice"), QStringLiteral("单价")},
        {QStringLiteral("amountTaxCN"), QStringLiteral("价税合计_中文")},
        {QStringLiteral("taxRate"), QStringLiteral("税率")},
        {QStringLiteral("salesAddressPhone"), QStringLiteral("销方地址电话")},
        {QStringLiteral("unit"), QStringLiteral("单位")},
        {QStringLiteral("salesName"), QStringLiteral("销方名称")},
        {QStringLiteral("amount"), QStringLiteral("金额")},
        {QStringLiteral("purchaserTaxNo"), QStringLiteral("购方税号")},
        {QStringLiteral("specificationModel"), QStringLiteral("规格型号")},
        {QStringLiteral("quantity"), QStringLiteral("数量")},
        {QStringLiteral("tax"), QStringLiteral("税额")},
        {QStringLiteral("commodityName"), QStringLiteral("货物或应税劳务名称")},
    };
    return table;
}

// Texts indexed by their code, for the small dense tables. The text is the table's own, never
// copied: lists and exports ask for these once a row.
template <size_t N> QString TextAt(const std::array<const char16_t*, N>& texts, int index)
{
    // Any index outside 0 to N-1 gives the empty text, which callers read as "no entry".
    if (index < 0 || index >= static_cast<int>(N))
        return {};
    const char16_t* text = texts[index];
    // The QString points into string literals that live for the whole run, so its raw data stays
    // valid for as long as it is used.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text),
                                qsizetype(std::char_traits<char16_t>::length(text)));
}

// Indexed by ExamineState value, so kExaminePending picks 审核中....
constexpr std::array<const char16_t*, 8> kExamineStateNames{
    u"未知", u"审核失败", u"审核成功", u"人工审核", u"审核中...", u"疑似错票", u"查验失败", u"重复录入"};

// Indexed by InputTypeCode value, 0 to kInputMiniProgram.
constexpr std::array<const char16_t*, 8> kInputTypeNames{u"未知",       u"扫描仪录入", u"扫码枪录入",
                                                         u"Excel录入",  u"手动录入",   u"图片录入",
                                                         u"移动端录入", u"小程序录入"};

// Tax states 1 to 8: the texts for invoice type 21, then for every other type.
constexpr std::array<const char16_t*, 8> kStateNamesType21{
    u"已开票", u"已打印", u"已收票", u"已报销", u"已冲红", u"已登记异常", u"已标记销毁", u"已回退"};
constexpr std::array<const char16_t*, 8> kStateNamesOther{u"正常", u"作废", u"红冲",     u"正常",
                                                          u"正常", u"正常", u"部分红冲", u"全额红冲"};

} // namespace

QString GetServerErrorText(int code)
{
    return ServerErrorTexts().value(code, QStringLiteral("未知错误"));
}

QString GetExamineStateName(int state)
{
    const QString name = TextAt(kExamineStateNames, state);
    // A state out of range, such as -1 or 8, falls back to entry 0, 未知.
    return name.isEmpty() ? TextAt(kExamineStateNames, kExamineUnknown) : name;
}

QString GetExamineStateText(int state)
{
    return TextAt(kExamineStateNames, state);
}

QString GetInvoiceFieldLabel(const QString& key)
{
    return InvoiceFieldLabels().value(key);
}

QString GetInvoiceTypeName(int typeCode)
{
    // One snapshot for the whole lookup; the first entry whose index matches wins.
    const auto settings = SystemSettingSnapshot();
    for (const InvoiceTypeFields& type : settings->vecInvoiceType) {
        if (type.InvoiceTypeIndex == typeCode)
            return type.InvoiceTypeName;
    }
    // 31 and 33 get their built-in names only when the settings table has no entry for them.
    if (typeCode == 31)
        return QStringLiteral("滴滴出行行程单");
    if (typeCode == 33)
        return QStringLiteral("销售货物或者提供应税劳务、服务清单");
    return QStringLiteral("未知发票");
}

int GetInvoiceTypeCode(const QString& typeName)
{
    // Every space is removed first, so a name typed with blanks between its words still matches;
    // the comparison is otherwise exact.
    const QString name = QString(typeName).remove(u' ');
    const auto settings = SystemSettingSnapshot();
    for (const InvoiceTypeFields& type : settings->vecInvoiceType) {
        if (type.InvoiceTypeName == name)
            return type.InvoiceTypeIndex;
    }
    return 0;
}

int GetPurposeCode(const QString& text)
{
    if (text == u"采购")
        return 1;
    if (text == u"报销")
        return 2;
    return 0;
}

QString GetInputTypeName(int code)
{
    // Code 7 gives the empty text even though the array holds a name for it; every other code goes
    // through TextAt.
    return code == kInputMiniProgram ? QString() : TextAt(kInputTypeNames, code);
}

int GetInputTypeCode(const QString& text)
{
    // The search starts at 1, so "未知" and any unknown text both give 0.
    for (int code = kInputScanner; code <= kInputMiniProgram; ++code) {
        if (text == TextAt(kInputTypeNames, code))
            return code;
    }
    return 0;
}

QString GetInvoiceStateName(const QString& stateText, int invoiceType)
{
    // Only the exact strings "1" to "8" count, and a state's list position is one less than the
    // state, so "3" picks entry 2. Anything else, "0" or " 1" included, gives 正常.
    static const QStringList states{"1", "2", "3", "4", "5", "6", "7", "8"};
    const qsizetype index = states.indexOf(stateText);
    if (index < 0)
        return QStringLiteral("正常");
    return TextAt(invoiceType == 21 ? kStateNamesType21 : kStateNamesOther, static_cast<int>(index));
}

int InvoiceTypeFromCode(QString code)
{
    // Reads the server clock on every call; a caller checking many codes can take the year once
    // and use the two-argument form.
    return InvoiceTypeFromCode(code, CurrentTwoDigitYear());
}

int CurrentTwoDigitYear()
{
    // The last two characters of the formatted server time, read as the year; if they are not
    // digits, toInt gives 0 and every code then fails InvoiceTypeFromCode's year check.
    return FormatServerTime(0).right(2).toInt();
}

int InvoiceTypeFromCode(const QString& code, int currentTwoDigitYear)
{
    const qsizetype n = code.size();
    if (n != 10 && n != 12)
        return -1;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    // The year digits sit at indices 4-5 of a 10-digit code and 5-6 of a 12-digit one.
    const qsizetype y = n == 10 ? 4 : 5; // the digits were checked above
    const int year = (code.at(y).unicode() - u'0') * 10 + (code.at(y + 1).unicode() - u'0');
    // Year 00 is always rejected, and so is any year after the current one.
    if (year < 1 || year > currentTwoDigitYear)
        return -1;
    // Example: "1100191130" has year 19 and eighth digit '1', so it gives type 1 once the current
    // year is 19 or later.
    const QChar eighth = code.at(7);
    if (n == 10) {
        if (eighth == QLatin1Char('1') || eighth == QLatin1Char('5'))
            return 1;
        if (eighth == QLatin1Char('3') || eighth == QLatin1Char('6'))
            return 4;
        if (eighth == QLatin1Char('2') || eighth == QLatin1Char('7'))
            return 2;
        return -1;
    }
    // A 12-digit code that does not start with 0 is decided by its eighth digit alone.
    if (code.at(0) != QLatin1Char('0'))
        return eighth == QLatin1Char('2') ? 3 : -1;
    static const QHash<QString, int> kByLastTwo{{QStringLiteral("11"), 10}, {QStringLiteral("04"), 4},
                                                {QStringLiteral("05"), 4},  {QStringLiteral("06"), 11},
                                                {QStringLiteral("07"), 11}, {QStringLiteral("12"), 14},
                                                {QStringLiteral("17"), 15}};
    // Codes starting with 0 go by their last two digits: an ending of 04 or 05 gives 4, and any
    // ending not in the table gives -1.
    return kByLastTwo.value(code.right(2), -1);
}
