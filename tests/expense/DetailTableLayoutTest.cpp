/*
 * Tests LayoutDetailTable, which turns a form into a ReimbDrawList of texts with boxes inside
 * kClient under FakeMetrics, and DeductionText, which works out an invoice's deductible tax.
 * Invoice builds a record with a fixed cost type and fixed amounts. AddField appends a named cloud
 * field.
 */
#include "FakeMetrics.h"

#include "expense/forms/DetailTableLayout.h"

#include <gtest/gtest.h>

namespace {

// A 700 × 600 client, so w = 700 in the layout's column widths.
const GdiRect kClient{0, 0, 700, 600};

InvoiceRecord Invoice(int type, const QString& cause = QString())
{
    InvoiceRecord r;
    r.invoiceType = type;
    r.cause = cause;
    r.costType = QStringLiteral("交通费");
    r.amountTax = QStringLiteral("100.00");
    r.trueAmount = QStringLiteral("90.00");
    return r;
}

void AddField(InvoiceRecord& r, const QString& key, const QString& value)
{
    InvoiceFieldItem item;
    item.CloudName = key;
    item.value = value;
    r.fields.append(item);
}

// With no invoices the total row sits right under the header: its top equals the bottom of the 序号
// header cell. The last header text, 抵扣金额, comes just before it, followed by three 0.00 totals.
TEST(DetailTableLayoutTest, EmptyFormHasHeaderThenZeroTotals)
{
    ReimbBillRecord form;
    const ReimbDrawList list = LayoutDetailTable(form, SystemSettingInfo(), kClient, 0, FakeMetrics());
    const QStringList texts = list.Texts();
    const qsizetype total = texts.indexOf(QStringLiteral("总          计"));
    ASSERT_GT(total, 0);
    EXPECT_EQ(texts[total - 1], QStringLiteral("抵扣金额"));
    EXPECT_EQ(texts.mid(total + 1, 3), (QStringList{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(list.FindText(QStringLiteral("总          计"))->box.top,
              list.FindText(QStringLiteral("序号"))->box.bottom);
}

// With the 9% rate for type 27 the result agrees with (1000 + 100) × 0.09 = 99.00. With no rates
// there is no deduction at all.
TEST(DetailTableLayoutTest, DeductionsByTaxRateAndRules)
{
    SystemSettingInfo settings;
    settings.vecTaxRate = {{27, "9%", 0.09}, {10, "3%", 0.03}};
    InvoiceRecord air = Invoice(27);
    AddField(air, QStringLiteral("amountTax"), QStringLiteral("1000"));
    AddField(air, QStringLiteral("fuelSurcharge"), QStringLiteral("100"));
    EXPECT_EQ(DeductionText(air, settings), QStringLiteral("99.00"));
    EXPECT_EQ(DeductionText(air, SystemSettingInfo()), QString());

    // Items are split on "&&", and the taxes 3.00 + 1.50 give 4.50 when the rules allow it.
    InvoiceRecord goods = Invoice(10);
    AddField(goods, QStringLiteral("invoiceLists"),
             QStringLiteral("commodityName:*客运服务*车费&0_0&tax:3.00&&commodityName:&0_0&tax:1.50"));
    settings.vecDeduct = {{0, QStringLiteral("客运"), {QStringLiteral("机票")}}};
    // The three rule sets show the outcomes: use 0 deducts without the keyword, use 1 needs it,
    // and a later rule replaces an earlier one for the same text.
    EXPECT_EQ(DeductionText(goods, settings), QStringLiteral("4.50")); // use 0: keyword absent
    settings.vecDeduct = {{1, QStringLiteral("客运"), {QStringLiteral("机票")}}};
    EXPECT_EQ(DeductionText(goods, settings), QString()); // use 1: keyword absent
    settings.vecDeduct.append({1, QStringLiteral("客运"), {QStringLiteral("车费")}});
    EXPECT_EQ(DeductionText(goods, settings), QStringLiteral("4.50")); // a later rule overrides
}

// The 40-character reason wraps into several pieces that join back to the whole. The row number is
// drawn level with the last piece. The next invoice starts one line below that.
TEST(DetailTableLayoutTest, ALongReasonWrapsAndPushesTheNextInvoiceDown)
{
    ReimbBillRecord form;
    // Column 4 is 0.2 x w wide; with the fake metrics a character is trunc(0.6 u) wide.
    form.invoices = {Invoice(4, QString(40, u'事')), Invoice(4, QStringLiteral("短"))};
    const ReimbDrawList list = LayoutDetailTable(form, SystemSettingInfo(), kClient, 0, FakeMetrics());
    const ReimbDrawOp* first = list.FindText(QStringLiteral("1"));
    const ReimbDrawOp* second = list.FindText(QStringLiteral("2"));
    ASSERT_TRUE(first && second);
    QStringList pieces;
    for (const QString& text : list.Texts())
        if (text.startsWith(u'事') && text != QStringLiteral("事由"))
            pieces.append(text);
    ASSERT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), QString(40, u'事'));
    const int lineHeight = first->box.height();
    // E.g. with three pieces the number's top is two line heights below the first piece's top.
    EXPECT_EQ(first->box.top, list.FindText(pieces.first())->box.top + (pieces.size() - 1) * lineHeight);
    EXPECT_EQ(second->box.top, first->box.top + lineHeight);
}

} // namespace
