/*
 * Lays out the detail table as a draw list: a title row, a header row, one row per invoice, a
 * totals row and a signature line, all placed from the client size and the scroll offset. Column
 * edges come from one shared table of page fractions. Row positions advance through a running line
 * counter k that both the reason wrapper and the row loop move, so an invoice whose reason wraps
 * pushes every later row down. DeductionText fills each row's deduction column, and those values
 * are also summed into the totals.
 */
#include "expense/forms/DetailTableLayout.h"

#include "core/AmountText.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/config/SettingsLookups.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/GoodsLines.h"

namespace {

// Nine edges as fractions of the table width give eight columns. The reason column lies between
// 0.4 and 0.6, which matches the 0.2 width that Reason wraps at.
constexpr double kColumns[] = {0, 0.05, 0.2, 0.4, 0.6, 0.7, 0.8, 0.9, 1};
constexpr int kReasonColumn = 3;

// Table geometry: w is R minus L, and u is the height of one text line.
struct DetailFrame {
    int L = 0;
    int R = 0;
    int w = 0;
    int u = 0;

    // A fraction of 1 maps to R exactly instead of going through truncation, so the right edge
    // always meets the table border.
    int X(double fraction) const { return fraction >= 1.0 ? R : Trunc(L + fraction * w); }
    GdiRect Cell(int column, int top, int bottom) const
    {
        return {X(kColumns[column]), top, X(kColumns[column + 1]), bottom};
    }
};

FormFont Kai(double height, int weight = 0)
{
    return CellFont(QStringLiteral("华文楷体"), height, weight);
}

// Goods-line deduction of a type-10 invoice by the deduction rules.
QString GoodsDeduction(const InvoiceRecord& invoice, const SystemSettingInfo& settings,
                       const QString& current)
{
    // Reads the goods lines: commodity ends up as the last non-blank commodity name, and tax as
    // the sum of every line's tax.
    QString commodity;
    double tax = 0.0;
    for (const GoodsLine& line : SplitGoodsLines(LastValueByKey(invoice, QStringLiteral("invoiceLists")))) {
        for (const InvoiceFieldItem& cell : line) {
            if (cell.FieldName == QLatin1String("commodityName") && !cell.value.trimmed().isEmpty())
                commodity = cell.value;
            else if (cell.FieldName == QLatin1String("tax"))
                tax += _wtof(cell.value);
        }
    }
    // Each rule whose first text occurs in the commodity tries its keywords in order until one is
    // found. With use 0 a found keyword clears the deduction and a miss sets the tax; otherwise it
    // is the reverse. Later matching rules overwrite earlier results, and with no matching rule
    // the current value comes back unchanged.
    QString deduction = current;
    for (const DeductInfo& rule : settings.vecDeduct) {
        if (!commodity.contains(rule.one))
            continue;
        for (const QString& keyword : rule.two) {
            const bool found = commodity.contains(keyword);
            if (rule.use == 0) {
                deduction = found ? QString() : AmountTo2Decimals(tax);
            } else {
                deduction = found ? AmountTo2Decimals(tax) : QString();
            }
            if (found)
                break;
        }
    }
    return deduction;
}

QString FeeType(const InvoiceRecord& invoice, const SystemSettingInfo& settings)
{
    // An invoice with no fee type shows the one the settings derive for it.
    return invoice.costType.isEmpty() ? GetFeeTypeName(settings, invoice) : invoice.costType;
}

// Draws the reason wrapped into its column from line k; returns the row's last line.
int Reason(ReimbDrawList& list, const DetailFrame& f, const QString& reason, int top, int k,
           const FormFont& font, const ReimbMetrics& metrics)
{
    // Grows the piece one character at a time. Once it is wider than the column, all but its last
    // character go on line k and the next piece starts at that character. When the overflowing
    // character is also the last one, it is drawn alone on the following line. An empty reason
    // draws nothing and returns k unchanged.
    qsizetype start = 0;
    for (qsizetype i = 0; i < reason.size(); ++i) {
        const QString piece = reason.mid(start, i - start + 1);
        if (metrics.Width(font, piece) > 0.2 * f.w) {
            list.Text(piece.left(piece.size() - 1), f.Cell(kReasonColumn, top + k * f.u, top + (k + 1) * f.u),
                      ReimbAlign::Centre(), font);
            ++k;
            start = i;
            if (i == reason.size() - 1)
                list.Text(reason.mid(i), f.Cell(kReasonColumn, top + k * f.u, top + (k + 1) * f.u),
                          ReimbAlign::Centre(), font);
        } else if (i == reason.size() - 1) {
            list.Text(piece, f.Cell(kReasonColumn, top + k * f.u, top + (k + 1) * f.u), ReimbAlign::Centre(),
                      font);
        }
    }
    return k;
}

// Draws the row's bottom edge and all nine vertical edges from top to bottom.
void RowLines(ReimbDrawList& list, const DetailFrame& f, int top, int bottom)
{
    list.Line(f.L, bottom, f.R, bottom);
    for (double x : kColumns)
        list.Line(f.X(x), top, f.X(x), bottom);
}

} // namespace

QString DeductionText(const InvoiceRecord& invoice, const SystemSettingInfo& settings)
{
    // Every tax rate whose value equals the invoice type applies in turn, so the last match wins.
    // Types 20, 22 and 26 take amountTax times the rate; the air itinerary adds fuelSurcharge
    // first. For type 10 the previous result is passed in. Other types stay empty.
    QString deduction;
    for (const TaxRateInfo& rate : settings.vecTaxRate) {
        if (rate.value != invoice.invoiceType)
            continue;
        switch (invoice.invoiceType) {
        case 20:
        case 22:
        case 26:
            deduction = AmountTo2Decimals(_wtof(LastValueByKey(invoice, QStringLiteral("amountTax"))) *
                                          rate.formulaResults);
            break;
        case kInvoiceAirItinerary:
            deduction = AmountTo2Decimals((_wtof(LastValueByKey(invoice, QStringLiteral("amountTax"))) +
                                           _wtof(LastValueByKey(invoice, QStringLiteral("fuelSurcharge")))) *
                                          rate.formulaResults);
            break;
        case 10:
            deduction = GoodsDeduction(invoice, settings, deduction);
            break;
        default:
            break;
        }
    }
    return deduction;
}

ReimbDrawList LayoutDetailTable(const ReimbBillRecord& form, const SystemSettingInfo& settings,
                                const GdiRect& client, int scroll, const ReimbMetrics& metrics,
                                int* signatureTop)
{
    ReimbDrawList list;
    list.Fill(client, Qt::white);
    const int w0 = client.width();
    const int h0 = client.height();
    DetailFrame f;
    // Margins: 5% of the width on the left, 5% of the remaining span on the right, 10% of the
    // height below. The top sits 10% of the way down minus scroll, so a larger scroll moves the
    // table up.
    f.L = Trunc(client.left + 0.05 * w0);
    const int bottom = Trunc(client.bottom - 0.1 * h0);
    f.R = Trunc(client.right - 0.05 * (client.right - f.L));
    int T = Trunc(client.top + 0.1 * (bottom - client.top) - scroll);
    f.w = f.R - f.L;
    // u is a 35th of the table width, and the header row is 1.1 u tall.
    f.u = f.w / 35;
    const int hh = Trunc(1.1 * f.u);

    const FormFont title = Kai(1.1 * f.u, 600);
    const int th = metrics.Height(title, QStringLiteral("中文"));
    // The title is centred and the creation time right-aligned in the same box.
    list.Text(QStringLiteral("报销明细表"), {f.L, T, f.R, T + th}, ReimbAlign::Centre(), title);
    list.Text(QStringLiteral("报销日期:") + form.createTime, {f.L, T, f.R, T + th}, ReimbAlign::Right(),
              Kai(0.7 * f.u));
    T += th + 10;

    const FormFont header = Kai(0.8 * f.u);
    list.Line(f.L, T, f.R, T);
    list.Line(f.L, T + hh, f.R, T + hh);
    for (double x : kColumns)
        list.Line(f.X(x), T, f.X(x), T + hh);
    const char16_t* const heads[] = {u"序号",     u"开票日期", u"发票类型", u"事由",
                                     u"费用类型", u"票面金额", u"实报金额", u"抵扣金额"};
    for (int c = 0; c < 8; ++c)
        list.Text(QString::fromUtf16(heads[c]), f.Cell(c, T, T + hh), ReimbAlign::Centre(), header);
    T += hh;

    const FormFont body = CellFont(QStringLiteral("宋体"), Trunc(0.6 * f.u));
    double amounts = 0.0, claimed = 0.0, deducted = 0.0;
    int k = 0;
    for (qsizetype n = 0; n < form.invoices.size(); ++n) {
        const InvoiceRecord& invoice = form.invoices[n];
        // The reason is drawn first so the other cells go on the line where it ends. Example: a
        // reason needing two lines from k = 0 returns 1, the row's cells sit at T + u, and after
        // the increment below the next row starts at k = 2.
        k = Reason(list, f, invoice.cause, T, k, body, metrics);
        const int top = T + k * f.u;
        const QString deduction = DeductionText(invoice, settings);
        const QString cells[] = {QString::number(n + 1),
                                 invoice.billingDate,
                                 GetInvoiceTypeName(invoice.invoiceType),
                                 QString(),
                                 FeeType(invoice, settings),
                                 invoice.amountTax,
                                 invoice.trueAmount,
                                 deduction};
        for (int c = 0; c < 8; ++c)
            if (c != kReasonColumn)
                list.Text(cells[c], f.Cell(c, top, top + f.u), ReimbAlign::Centre(), body);
        amounts += _wtof(invoice.amountTax);
        claimed += _wtof(invoice.trueAmount);
        deducted += _wtof(deduction);
        // Vertical edges are drawn from the header's lower edge T down to this row's bottom, over
        // those of earlier rows.
        RowLines(list, f, T, top + f.u);
        ++k;
    }
    // The totals row gives columns 0 to 4 to its label and puts the three sums in columns 5 to 7.
    const int totalTop = T + k * f.u;
    list.Line(f.L, totalTop + f.u, f.R, totalTop + f.u);
    for (double x : {0.0, 0.7, 0.8, 0.9, 1.0})
        list.Line(f.X(x), totalTop, f.X(x), totalTop + f.u);
    list.Text(QStringLiteral("总          计"), {f.L, totalTop, f.X(0.7), totalTop + f.u},
              ReimbAlign::Centre(), body);
    const double sums[] = {amounts, claimed, deducted};
    for (int c = 0; c < 3; ++c)
        list.Text(AmountTo2Decimals(sums[c]), f.Cell(5 + c, totalTop, totalTop + f.u), ReimbAlign::Centre(),
                  body);

    const int y = totalTop + f.u;
    const GdiRect line{f.L, y, f.R, y + f.u};
    list.Text(QStringLiteral("报销部门:") + form.department, {f.L, y, f.X(0.3), y + f.u}, ReimbAlign::Left(),
              body);
    list.Text(QStringLiteral("报销人:") + form.userName, {f.X(0.3), y, f.X(0.6), y + f.u}, ReimbAlign::Left(),
              body);
    list.Text(QStringLiteral("部门经理签字:"), {f.X(0.5), y, f.X(0.8), y + f.u}, ReimbAlign::Left(), body);
    list.Text(QStringLiteral("总经理签字:"), {f.X(0.75), y, line.right, y + f.u}, ReimbAlign::Left(), body);
    // The caller may pass null when it needs no scroll range.
    if (signatureTop)
        *signatureTop = y;
    return list;
}
