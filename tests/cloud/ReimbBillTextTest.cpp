/*
 * Checks the text both ways between reimbursement forms and their JSON. WriteTravelDetails and the
 * other writers produce the strings sent to the service, while ReadReimbBill, ReadBillGroups and
 * IsSuccessMsg read what comes back. Round trips put a writer's text into a form built by
 * TravelForm and read it again. Together the tests pin down member order, escaping, number formats
 * and the defaults used for missing or broken input.
 */
#include "cloud/ReimbBillReader.h"
#include "cloud/ReimbBillWriter.h"
#include "core/JsonAccess.h"

#include <gtest/gtest.h>

namespace {

// A parse failure is recorded against the calling test together with the text, and the returned
// value stays null.
Json::Value Parse(const QString& text)
{
    Json::Value value;
    EXPECT_TRUE(JsonParseString(text.toStdString(), value)) << text.toStdString();
    return value;
}

ReimbBillInfo SampleTravelDetails()
{
    ReimbBillInfo info;
    AllopatryLeg leg;
    leg.invId = 9001;
    leg.leaveDate = QStringLiteral("2024-05-10");
    // The quote here and the backslash in the destination exercise escaping through both writer
    // and reader.
    leg.from = QStringLiteral("上海 \"虹桥\"");
    leg.arriveDate = QStringLiteral("2024-05-11");
    leg.to = QStringLiteral("北京\\南");
    leg.vehicle = QStringLiteral("火车");
    leg.invCount = 1;
    leg.amount = QStringLiteral("553.50");
    info.allopatry = {leg};
    info.subsidy = {2.5f, 250.0f, 1, 80.0f, true};
    info.fee = {{QStringLiteral("9003,9004"), QStringLiteral("餐饮费"), 2, QStringLiteral("58.50"), {}}};
    info.allopatryCount = 1;
    info.allopatryAmount = QStringLiteral("553.50");
    info.subsidyCount = 1;
    info.subsidyAmount = QStringLiteral("250.00");
    info.feeCount = 2;
    info.feeAmount = QStringLiteral("58.50");
    return info;
}

Json::Value TravelForm(const QString& billInfo)
{
    Json::Value form;
    form["bid"] = 7;
    // Type 1 marks a travel form; with 2 the reader leaves the details out.
    form["reimbursementType"]["value"] = 1;
    form["subsidy"] = "拜访客户";
    form["billInfo"] = billInfo.toStdString();
    return form;
}

TEST(ReimbBillText, TravelDetailsRoundTripWithSixDecimalAmounts)
{
    const ReimbBillRecord read =
        ReadReimbBill(TravelForm(WriteTravelDetails(SampleTravelDetails())), BillTimeMember::Read);

    const ReimbBillInfo& info = read.billInfo;
    ASSERT_EQ(info.allopatry.size(), 1);
    AllopatryLeg expectedLeg = SampleTravelDetails().allopatry.first();
    // Amounts come back with six decimals, so 553.50 reads as 553.500000; every other member of
    // the leg is unchanged.
    expectedLeg.amount = QStringLiteral("553.500000");
    EXPECT_EQ(info.allopatry.first(), expectedLeg);
    EXPECT_EQ(info.subsidy, (ReimbSubsidy{2.5f, 250.0f, 1, 80.0f, true}));
    ASSERT_EQ(info.fee.size(), 1);
    EXPECT_EQ(
        info.fee.first(),
        (ReimbFeeLine{
            QStringLiteral("9003,9004"), QStringLiteral("餐饮费"), 2, QStringLiteral("58.500000"), {}}));
    EXPECT_EQ(info.allopatryCount, 1);
    EXPECT_EQ(info.allopatryAmount, QStringLiteral("553.500000"));
    EXPECT_EQ(info.subsidyAmount, QStringLiteral("250.000000"));
    EXPECT_EQ(info.feeCount, 2);
    EXPECT_EQ(info.feeAmount, QStringLiteral("58.500000"));
    EXPECT_EQ(read.subsidy, QStringLiteral("拜访客户"));
}

TEST(ReimbBillText, WrittenTextKeepsMemberOrderAndValidatesAmounts)
{
    ReimbBillInfo info = SampleTravelDetails();
    // An amount that is not a number, even one that would break the JSON, is written as 0, so the
    // text still parses.
    info.allopatry.first().amount = QStringLiteral("1,2\"}");
    info.feeAmount = QStringLiteral("abc");
    const QString text = WriteTravelDetails(info);
    const Json::Value parsed = Parse(text);
    EXPECT_EQ(parsed["allopatry"][0]["amount"].asDouble(), 0.0);
    EXPECT_EQ(parsed["feeAmount"].asDouble(), 0.0);
    // Members are written in a fixed order: allopatry first, then subsidy, then fee, with the
    // totals last.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"allopatry\":[{\"invId\":9001,\"leaveDate\":")));
    EXPECT_LT(
        text.indexOf(QStringLiteral("\"subsidy\":{\"days\":2.500000,\"amount\":250.000000,\"invCount\":1")),
        text.indexOf(QStringLiteral("\"fee\":[")));
    // A zero amount ends the text as a bare 0, while subsidy days keep six decimals.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"feeCount\":2,\"feeAmount\":0}")));
}

TEST(ReimbBillText, RejectReasonsEscapeQuotesAndDropSpaces)
{
    const ReimbRejectInfo info = WriteRejectInfo({{12, QStringLiteral("金额\"不符\"")}, {15, QString()}},
                                                 {{QStringLiteral("餐饮费"), QStringLiteral("超\\标")}},
                                                 QStringLiteral(" 请 补充 \"行程单\" "));
    // Keys are the invoice ids as strings. Quotes are escaped, and an empty reason stays an empty
    // string.
    EXPECT_EQ(info.invoInfo, QStringLiteral("{\"12\":\"金额\\\"不符\\\"\",\"15\":\"\"}"));
    const Json::Value error = Parse(info.errorInfo);
    EXPECT_EQ(error["fee"]["餐饮费"].asString(), "超\\标");
    // Every space in the bill reason is dropped, inner ones included; the backslash of the fee
    // reason survives the parse.
    EXPECT_EQ(error["bill"].asString(), "请补充\"行程单\"");
    EXPECT_TRUE(info.errorInfo.startsWith(QStringLiteral("{\"fee\":")));

    const ReimbRejectInfo none = WriteRejectInfo({}, {}, QStringLiteral("退回"));
    // With no invoice reasons the invoice text is empty rather than {}, while the fee member is
    // still written as {}.
    EXPECT_EQ(none.invoInfo, QString());
    EXPECT_EQ(none.errorInfo, QStringLiteral("{\"fee\":{},\"bill\":\"退回\"}"));
}

TEST(ReimbBillText, FeeSummaryAndSubsidyChange)
{
    const QList<FeeSummaryLine> lines = {{QStringLiteral("交通费"), 12.345, 2},
                                         {QStringLiteral("餐\"饮"), 0.125, 1}};
    // Each amount is rounded to two places (12.345 to 12.35, 0.125 to 0.13). The 合计 total adds the
    // rounded values, giving 12.48 rather than 12.47, with 2 + 1 = 3 invoices.
    EXPECT_EQ(WriteFeeSummary(lines),
              QStringLiteral("{\"交通费\":\"12.35,2\",\"餐\\\"饮\":\"0.13,1\",\"合计\":\"12.48,3\"}"));
    EXPECT_DOUBLE_EQ(FeeSummaryTotal(lines), 12.48);
    // Days carry one decimal and amounts two.
    EXPECT_EQ(
        WriteSubsidyChange(2, 300, 1, 80.5),
        QStringLiteral("{\"subsidy\":{\"days\":2.0,\"amount\":300.00,\"invCount\":1,\"invAmount\":80.50}}"));
}

TEST(ReimbBillText, FormObjectReadingRules)
{
    Json::Value noSubsidy;
    noSubsidy["openingBank"] = "中国银行";
    noSubsidy["payee"] = "孙员工";
    noSubsidy["payeeSwitch"] = Json::nullValue;
    // Without a subsidy member the bank and payee are not read, and a null payeeSwitch reads as
    // false.
    const ReimbBillRecord withoutSubsidy = ReadReimbBill(noSubsidy, BillTimeMember::Read);
    EXPECT_TRUE(withoutSubsidy.openingBank.isEmpty());
    EXPECT_TRUE(withoutSubsidy.payee.isEmpty());
    EXPECT_FALSE(withoutSubsidy.payeeSwitch);

    Json::Value nullSubsidy = noSubsidy;
    // A subsidy member, even a null one, makes bank and payee readable. The switch text "1" reads
    // as true, and Skip leaves billTime unread.
    nullSubsidy["subsidy"] = Json::nullValue;
    nullSubsidy["payeeSwitch"] = "1";
    nullSubsidy["billTime"] = "2024-5";
    const ReimbBillRecord read = ReadReimbBill(nullSubsidy, BillTimeMember::Skip);
    EXPECT_EQ(read.openingBank, QStringLiteral("中国银行"));
    EXPECT_EQ(read.payee, QStringLiteral("孙员工"));
    EXPECT_TRUE(read.payeeSwitch);
    EXPECT_TRUE(read.billTime.isEmpty());

    // Legs without totals: counts 0 and amounts "0"; totals without an amount: 0.000000.
    const ReimbBillRecord legsOnly = ReadReimbBill(
        TravelForm(QStringLiteral("{\"allopatry\":[{\"invId\":3,\"amount\":553}]}")), BillTimeMember::Read);
    EXPECT_EQ(legsOnly.billInfo.allopatryAmount, QStringLiteral("0"));
    ASSERT_EQ(legsOnly.billInfo.allopatry.size(), 1);
    // An integer amount in a leg also comes back with six decimals.
    EXPECT_EQ(legsOnly.billInfo.allopatry.first().amount, QStringLiteral("553.000000"));
    // A missing subsidy object leaves isSet false.
    EXPECT_FALSE(legsOnly.billInfo.subsidy.isSet);
    const ReimbBillRecord noAmount =
        ReadReimbBill(TravelForm(QStringLiteral("{\"allopatryCount\":2}")), BillTimeMember::Read);
    EXPECT_EQ(noAmount.billInfo.allopatryCount, 2);
    EXPECT_EQ(noAmount.billInfo.allopatryAmount, QStringLiteral("0.000000"));
    const ReimbBillRecord broken =
        ReadReimbBill(TravelForm(QStringLiteral("{not json")), BillTimeMember::Read);
    // Text that does not parse gives the same defaults as missing totals.
    EXPECT_EQ(broken.billInfo.feeAmount, QStringLiteral("0"));

    Json::Value expense = TravelForm(WriteTravelDetails(SampleTravelDetails()));
    // Reimbursement type 2 drops the travel details even though the text is valid.
    expense["reimbursementType"]["value"] = 2;
    const ReimbBillRecord expenseForm = ReadReimbBill(expense, BillTimeMember::Read);
    EXPECT_TRUE(expenseForm.billInfo.allopatry.isEmpty());
    EXPECT_TRUE(expenseForm.billInfo.fee.isEmpty());
    EXPECT_EQ(expenseForm.billInfo.allopatryCount, 0);
}

TEST(ReimbBillText, GroupsFollowGbkOrderOfNames)
{
    Json::Value data;
    data["一月"] = Json::Value(Json::arrayValue);
    data["啊"].append(Json::Value(Json::objectValue));
    data["b"] = "not a list";
    // Groups are sorted by the GBK bytes of their names: ASCII b first, then 啊 (B0A1) before 一
    // (D2BB), whatever order the JSON holds them in.
    const QList<ReimbBillGroup> groups = ReadBillGroups(data, ReadBillSummary);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("b"));
    EXPECT_EQ(groups[1].name, QStringLiteral("啊"));
    EXPECT_EQ(groups[1].bills.size(), 1);
    EXPECT_EQ(groups[2].name, QStringLiteral("一月"));
    // A value that is not a list still yields a group, just with no bills.
    EXPECT_TRUE(groups[0].bills.isEmpty());
}

TEST(IsSuccessMsg, OnlyTheExactSuccessText)
{
    EXPECT_TRUE(IsSuccessMsg("成功"));
    // Anything else fails, whether a prefix, added punctuation, a leading or trailing space,
    // another language or the empty string.
    for (const char* other : {"", "成", "成功。", "成功 ", " 成功", "success"})
        EXPECT_FALSE(IsSuccessMsg(other)) << other;
}

} // namespace
