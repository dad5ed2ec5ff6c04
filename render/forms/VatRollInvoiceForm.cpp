/*
 * Draws the roll invoice on a strip fitted inside the call's rectangle, measured in units of one
 * twenty-fourth of the strip's height. A Roll bundle of canvas, strip, unit, row pitch and record
 * goes to three steps in turn. The header draws downward and returns the y where goods begin, and
 * the goods rows continue from there. The footer is placed upward from the strip's bottom,
 * independent of the rows.
 */
#include "render/forms/VatRollInvoiceForm.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>

namespace {

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;
const QColor kCaption(255, 0, 0);

// The two sides differ only in whether a goods cell lacking a colon is skipped; under kManage the
// cell's whole text is read as the name with an empty value.
struct RollProfile {
    bool skipCellWithoutColon; // else such a cell sets its column from an empty value
};
constexpr RollProfile kInput{true};
constexpr RollProfile kManage{false};

struct RollGoods {
    QString name;
    QString unitPrice;
    QString quantity;
    QString amount;
};

// Every drawing step reads this one bundle, which holds references, so the canvas and record must
// outlive it; u is the strip height over 24 and p is 0.65 u, both truncated.
struct Roll {
    FormCanvas& c;
    GdiRect strip;
    int u;
    int p;
    const InvoiceRecord& record;

    int X(double f) const { return FracX(strip, f); }
    QString Value(const char* key) const { return LastValueByKey(record, QString::fromLatin1(key)); }

    // A caption in red, then its value in black from where the caption ends.
    void Pair(const QString& caption, const QString& value, int left, int top, int bottom) const
    {
        c.SetTextColor(kCaption);
        c.TextInBox(caption, {left, top, strip.right, bottom}, kLeftMiddle);
        c.SetTextColor(Qt::black);
        c.TextInBox(value, {left + c.TextWidth(caption), top, strip.right, bottom}, kLeftMiddle);
    }

    // Lines a text needs in a box of the given room; a room of 0 or less gives one line.
    int LinesFor(const QString& text, int room) const
    {
        // Rounds down the width ratio plus one: a text 250 wide in a room of 100 gives Trunc(3.5)
        // = 3 lines.
        return room <= 0 ? 1 : Trunc(double(c.TextWidth(text)) / room + 1);
    }

    // A caption with a name wrapped below its first line.
    void WrappedPair(const QString& caption, const QString& name, int y) const
    {
        c.SetTextColor(kCaption);
        c.TextInBox(caption, {strip.left, y, strip.right, y + u}, kLeftMiddle);
        const int left = strip.left + c.TextWidth(caption);
        const int n = LinesFor(name, strip.right - left);
        c.SetTextColor(Qt::black);
        // The name box starts 0.175 u below the caption's top and is n units tall, yet callers
        // advance a fixed 1.3 u whatever n is.
        c.TextWrapped(name, {left, Trunc(y + 0.175 * u), strip.right, y + n * u});
    }
};

// Draws the title block, codes, seller, date and clerk, buyer and the column headings downward,
// returning the y just below the headings.
int DrawHeader(const Roll& r)
{
    FormCanvas& c = r.c;
    const GdiRect& s = r.strip;
    const int u = r.u;
    int y = s.top;
    c.SetTextColor(kCaption);
    c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(0.8 * u)));
    c.TextInBox(r.Value("administrativeDivisionName") + QStringLiteral("增值税普通发票"),
                {s.left, y, s.right, y + 2 * u}, kCentred);
    y += Trunc(1.5 * u);
    c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(0.9 * u)));
    c.TextInBox(QStringLiteral("发  票  联"), {s.left, y, s.right, y + 2 * u}, kCentred);
    y += Trunc(1.5 * u);
    c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(0.65 * u)));
    r.Pair(QStringLiteral("发票代码："), r.Value("invoiceCode"), s.left, y, y + u);
    y += Trunc(0.8 * u);
    r.Pair(QStringLiteral("发票号码："), r.Value("invoiceNumber"), s.left, y, y + u);
    y += r.p;
    c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(0.55 * u)));
    const QString machine = QStringLiteral("机打号码");
    r.Pair(machine, r.Value("invoiceNumber"), s.left, y, y + u);
    r.Pair(machine, r.Value("machineCode"), r.X(0.46), y, y + u);
    y += r.p;
    r.WrappedPair(QStringLiteral("销售方名称 "), r.Value("salesName"), y);
    y += Trunc(1.3 * u);
    r.Pair(QStringLiteral("纳税人识别号 "), r.Value("salesTaxNo"), s.left, y, y + u);
    y += r.p;
    r.Pair(QStringLiteral("开票日期 "), r.Value("billingDate"), s.left, y, y + u);
    r.Pair(QStringLiteral("收款员 "), r.Value("receivingClerk"), r.X(0.6), y, y + u);
    y += r.p;
    r.WrappedPair(QStringLiteral("购买方名称 "), r.Value("purchaserName"), y);
    y += Trunc(1.3 * u);
    r.Pair(QStringLiteral("纳税人识别号 "), r.Value("purchaserTaxNo"), s.left, y, y + u);
    y += u;
    c.SetTextColor(kCaption);
    const int columns[] = {s.left, r.X(0.4), r.X(0.6), r.X(0.8), s.right};
    const QString headings[] = {QStringLiteral("项目"), QStringLiteral("单价"), QStringLiteral("数量"),
                                QStringLiteral("金额")};
    for (int i = 0; i < 4; ++i)
        c.TextInBox(headings[i], {columns[i], y, columns[i + 1], y + u}, kLeftMiddle);
    return y + u;
}

// Fills the four fields from cells of the form name:value; unknown names are ignored, and a later
// cell with the same name overwrites an earlier one.
RollGoods ReadGoodsRow(const QString& row, const RollProfile& profile)
{
    RollGoods goods;
    for (const QString& cell : SplitString(QStringLiteral("&0_0&"), row)) {
        const QStringList parts = SplitString(QStringLiteral(":"), cell);
        if (parts.size() < 2 && profile.skipCellWithoutColon)
            continue;
        // QStringList::value gives an empty string when out of range, so a missing part reads as
        // empty; any text after a second colon is dropped.
        const QString name = parts.value(0);
        const QString value = parts.value(1);
        if (name == QLatin1String("commodityName"))
            goods.name = value;
        if (name == QLatin1String("quantity"))
            goods.quantity = AmountTo2Decimals(_wtof(value));
        if (name == QLatin1String("unitPrice"))
            goods.unitPrice = AmountTo2Decimals(_wtof(value));
        if (name == QLatin1String("amount"))
            goods.amount = AmountTo2Decimals(_wtof(value));
    }
    return goods;
}

// Draws each row of the invoiceLists field, split on &&, from y downward; the name wraps within
// the left 0.35 of the width while the other three texts stay single-line in the heading columns.
void DrawGoods(const Roll& r, int y, const RollProfile& profile)
{
    FormCanvas& c = r.c;
    c.SetTextColor(Qt::black);
    const int nameRight = r.X(0.35);
    for (const QString& row : SplitString(QStringLiteral("&&"), r.Value("invoiceLists"))) {
        const RollGoods goods = ReadGoodsRow(row, profile);
        const int n = r.LinesFor(goods.name, nameRight - r.strip.left);
        c.TextWrapped(goods.name, {r.strip.left, y, nameRight, y + n * r.u});
        c.TextInBox(goods.unitPrice, {r.X(0.4), y, r.X(0.6), y + r.u}, kLeftMiddle);
        c.TextInBox(goods.quantity, {r.X(0.6), y, r.X(0.8), y + r.u}, kLeftMiddle);
        c.TextInBox(goods.amount, {r.X(0.8), y, r.strip.right, y + r.u}, kLeftMiddle);
        // Rows advance 0.8 u per name line: with u = 30, a two-line name moves y by 48.
        y += Trunc(0.8 * n * r.u);
    }
}

// Each box is u tall and ends at its z, with the z values p apart upward from half a unit above
// the bottom; with bottom 700, u 30 and p 19 they are 685, 666 and 647, so checkCode is lowest and
// amountTax highest.
void DrawFooter(const Roll& r)
{
    const int z1 = r.strip.bottom - Trunc(0.5 * r.u);
    const int z2 = z1 - r.p;
    const int z3 = z2 - r.p;
    r.Pair(QStringLiteral("校验码 "), r.Value("checkCode"), r.strip.left, z1 - r.u, z1);
    r.Pair(QStringLiteral("合计金额(大写) "), r.Value("amountTaxCN"), r.strip.left, z2 - r.u, z2);
    r.Pair(QStringLiteral("合计金额(小写) "), r.Value("amountTax"), r.strip.left, z3 - r.u, z3);
}

} // namespace

void DrawVatRollInvoiceForm(const FormCall& call)
{
    const RollProfile& profile = call.side == FormSide::Input ? kInput : kManage;
    FormCanvas c(call.painter);
    // In export mode the given rectangle is used as is; otherwise 1 percent is taken off each
    // side.
    const GdiRect area = call.exportMode ? call.given : ApplyMarginRule(call.given, {0.01, 0.01, 0.01, 0.01});
    const GdiRect strip = FitAspect(area, 76, 177.8);
    c.FillRect(strip, Qt::white);
    DrawWatermark(c, strip);
    // A strip 720 high gives u = 30 and a row pitch of Trunc(19.5) = 19.
    const int u = Trunc(strip.height() / 24.0);
    const Roll roll{c, strip, u, Trunc(0.65 * u), call.invoice.record};
    const int goodsTop = DrawHeader(roll);
    DrawGoods(roll, goodsTop, profile);
    DrawFooter(roll);
}
