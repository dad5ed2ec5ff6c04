/*
 * Checks the figures computed for reimbursement forms: the summary per fee type with its JSON text
 * and total, the travel figures (days, subsidy, grouped fee lines, sums of the legs) and the
 * per-day rate. Invoice and TravelInvoice build minimal records, and FeeTypes builds settings that
 * name fee types. Each test compares the computed values with hand-worked numbers.
 */
#include "cloud/ReimbBillWriter.h"
#include "core/CodeTables.h"
#include "expense/figures/FeeSummary.h"
#include "expense/figures/TravelFigures.h"

#include <gtest/gtest.h>

namespace {

InvoiceRecord Invoice(int id, const QString& costType, const QString& trueAmount, int type = 4)
{
    // Only the fields these figure functions are tested on are set; type defaults to 4 unless a
    // test passes another, such as kInvoiceAttachment.
    InvoiceRecord r;
    r.id = id;
    r.invoiceType = type;
    r.costType = costType;
    r.trueAmount = trueAmount;
    return r;
}

SystemSettingInfo FeeTypes(const QStringList& names)
{
    SystemSettingInfo settings;
    for (const QString& name : names)
        settings.invoiceSetups.feeTypelist.append(FeeTypeInfo{name, {}});
    return settings;
}

TEST(FeeSummaryTest, LinesTextAndTotal)
{
    const SystemSettingInfo settings = FeeTypes({QStringLiteral("交通费")});
    const QList<InvoiceRecord> invoices = {
        Invoice(1, QStringLiteral("交通费"), QStringLiteral("100.25")),
        Invoice(2, QStringLiteral("交通费"), QStringLiteral("20.25")),
        Invoice(3, QString(), QStringLiteral("30")),                                     // no rule: 其他费
        Invoice(4, QStringLiteral("交通费"), QStringLiteral("999"), kInvoiceAttachment), // counts nowhere
    };
    // Traced: the two 交通费 invoices sum to 100.25 + 20.25 = 120.50 over 2; the one with no cost
    // type falls to 其他费 at 30.00; the attachment adds nothing; the total, 150.50 over 3, is
    // written last as amount,count.
    const QList<FeeSummaryLine> lines = ComputeFeeSummary(invoices, settings);
    EXPECT_EQ(WriteFeeSummary(lines),
              QStringLiteral(R"({"交通费":"120.50,2","其他费":"30.00,1","合计":"150.50,3"})"));
    EXPECT_DOUBLE_EQ(FeeSummaryTotal(lines), 150.5);
    // With no invoices only the total line remains, at 0.00 and 0.
    EXPECT_EQ(WriteFeeSummary(ComputeFeeSummary({}, settings)), QStringLiteral(R"({"合计":"0.00,0"})"));
}

TEST(FeeSummaryTest, AFeeTypeNoLineNamesGetsItsOwnLineLast)
{
    const QList<FeeSummaryLine> lines =
        ComputeFeeSummary({Invoice(1, QStringLiteral("招待费"), QStringLiteral("-12.50")),
                           Invoice(2, QStringLiteral("差旅补贴"), "5")},
                          FeeTypes({QStringLiteral("交通费")}));
    // Neither name is a configured fee type, so each gets a line of its own, and the expected
    // order is not the input order.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].feeType, QStringLiteral("差旅补贴"));
    EXPECT_EQ(lines[1].feeType, QStringLiteral("招待费"));
    EXPECT_DOUBLE_EQ(lines[1].amount, 12.5); // the sign is not read
}

InvoiceRecord TravelInvoice(int id, const QString& leave, const QString& arrive, const QString& amount)
{
    InvoiceRecord r = Invoice(id, QStringLiteral("异地交通费"), amount);
    // A single leg carries the whole amount, so the leg sum equals the invoice's trueAmount.
    AllopatryLeg leg;
    leg.invId = id;
    leg.leaveDate = leave;
    leg.arriveDate = arrive;
    leg.invCount = 1;
    leg.amount = amount;
    r.allopatry = {leg};
    return r;
}

TEST(TravelFiguresTest, DaysSubsidyAndFeeLines)
{
    struct Case {
        const char* what;
        QList<InvoiceRecord> invoices;
        int subsidyTicket;
        float days;
        QString subsidyAmount;
    };
    // At 50 per day, days count both end dates: 1 to 3 May is 3 days and 150.00, and 30 Dec to 2
    // Jan is 4 days and 200.00. An arrival before the departure or a month 13 gives 0 days. With
    // subsidyTicket 1 the subsidy becomes the sum of the 差旅补贴 invoices, 0.00 or 80.00, while the
    // days are still counted.
    const Case cases[] = {
        {"three days", {TravelInvoice(1, "2024-05-01", "2024-05-03", "100")}, 0, 3, "150.00"},
        {"one day", {TravelInvoice(1, "2024-05-01", "2024-05-01", "100")}, 0, 1, "50.00"},
        {"no legs", {Invoice(1, QStringLiteral("餐饮费"), "10")}, 0, 0, "0.00"},
        {"over the new year", {TravelInvoice(1, "2024-12-30", "2025-01-02", "1")}, 0, 4, "200.00"},
        {"arrival first", {TravelInvoice(1, "2024-05-03", "2024-05-01", "1")}, 0, 0, "0.00"},
        {"no calendar date", {TravelInvoice(1, "2024-13-01", "2024-05-02", "1")}, 0, 0, "0.00"},
        {"tickets cap, none", {TravelInvoice(1, "2024-05-01", "2024-05-03", "1")}, 1, 3, "0.00"},
        {"tickets cap",
         {TravelInvoice(1, "2024-05-01", "2024-05-03", "1"), Invoice(2, QStringLiteral("差旅补贴"), "80")},
         1,
         3,
         "80.00"},
    };
    for (const Case& c : cases) {
        ReimbBillRecord form;
        form.invoices = c.invoices;
        // 50.0 is the per-day rate; false lets the subsidy be recomputed from the legs.
        const ReimbBillInfo info = ComputeTravelInfo(form, 50.0, false, c.subsidyTicket);
        EXPECT_FLOAT_EQ(info.subsidy.days, c.days) << c.what;
        EXPECT_EQ(info.subsidyAmount, c.subsidyAmount) << c.what;
    }

    ReimbBillRecord form;
    // The two 餐饮费 invoices merge into one fee line with ids 17,23 in input order and 10.5 + 4.5 =
    // 15.00; the travel invoice goes to the leg sum, 20.50 over 1. The preset 9 days are replaced
    // because the third argument is false.
    form.invoices = {Invoice(17, QStringLiteral("餐饮费"), "10.5"),
                     TravelInvoice(5, "2024-05-01", "2024-05-02", "20.5"),
                     Invoice(23, QStringLiteral("餐饮费"), "4.5")};
    form.billInfo.subsidy.days = 9;
    form.billInfo.subsidy.amount = 9;
    ReimbBillInfo info = ComputeTravelInfo(form, 50.0, false, 0);
    ASSERT_EQ(info.fee.size(), 1);
    EXPECT_EQ(info.fee[0].invIds, QStringLiteral("17,23"));
    EXPECT_EQ(info.fee[0].invCount, 2);
    EXPECT_EQ(info.fee[0].amount, QStringLiteral("15.00"));
    EXPECT_EQ(info.feeAmount, QStringLiteral("15.00"));
    EXPECT_EQ(info.allopatryAmount, QStringLiteral("20.50"));
    EXPECT_EQ(info.allopatryCount, 1);

    info = ComputeTravelInfo(form, 50.0, true, 0); // a subsidy set by hand stays
    EXPECT_FLOAT_EQ(info.subsidy.days, 9);
    EXPECT_EQ(info.subsidyAmount, QStringLiteral("9.00"));
}

TEST(TravelFiguresTest, PerDayRateFromTheClaimantsQuota)
{
    UserInfo withQuota;
    withQuota.quota = {{QStringLiteral("差旅补贴/天"), QStringLiteral("120")},
                       {QStringLiteral("差旅补贴/天"), "200"}};
    // Of the two entries under the per-day key, 200 is used and 120 is not; a user with no quota
    // falls back to 50.
    EXPECT_DOUBLE_EQ(PerDaySubsidy(withQuota), 200.0);
    EXPECT_DOUBLE_EQ(PerDaySubsidy(UserInfo()), 50.0);
}

} // namespace
