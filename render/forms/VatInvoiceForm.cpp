/*
 * Draws the VAT invoice. DrawVatInvoiceForm picks a side profile, fills and watermarks the frame,
 * adds reversal stamps and an inset where the profile asks, then builds one VatLayout and runs
 * header, title, body rules and body in that order. The body starts at 0.15 of the inner height
 * and is cut at 0.2, 0.7 and 0.8 of its height into the buyer block with the cipher area, the
 * goods table, the amount row and the seller block with remarks. The row units u, rh, u2 and u5
 * are chosen so that each block's rows exactly fill its share of the body. Each step leaves the
 * text colour at the label colour, and the next steps rely on that.
 */
#include "render/forms/VatInvoiceForm.h"

#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "render/forms/FormColours.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace {

// The input and management sides differ only through these flags; crop is passed on to
// DrawWatermark.
struct VatProfile {
    bool stamps;             // reversal stamps over the frame
    bool titleWithFirstItem; // the first item's value before the type name
    bool inset;              // an inner frame 0.005 inside the frame
    bool singlePrecision;    // the layout's row steps through a float
    bool marginsInExport;
    CropOrder crop;
};

// Input: stamps, no title prefix, no inset, float row units, margins kept in export, divide-first
// crop. Management is the reverse in every flag.
constexpr VatProfile kInput{true, false, false, true, true, CropOrder::DivideFirst};
constexpr VatProfile kManage{false, true, true, false, false, CropOrder::MultiplyFirst};

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;
constexpr int kLeftTop = TextAlign::SingleLine;
constexpr int kRightTop = TextAlign::SingleLine | TextAlign::Right;
constexpr int kCentreTop = TextAlign::SingleLine | TextAlign::Center;

const QStringList kBlockLabels = {QStringLiteral("名      称:"), QStringLiteral("纳税人识别号:"),
                                  QStringLiteral("地 址、电 话:"), QStringLiteral("开户行及账号:")};
const QStringList kBuyerKeys = {QStringLiteral("purchaserName"), QStringLiteral("purchaserTaxNo"),
                                QStringLiteral("purchaserAddressPhone"), QStringLiteral("purchaserBank")};
const QStringList kSellerKeys = {QStringLiteral("salesName"), QStringLiteral("salesTaxNo"),
                                 QStringLiteral("salesAddressPhone"), QStringLiteral("salesBankAndNo")};
const QStringList kGoodsHeaders = {QStringLiteral("货物或应税劳务名称"),
                                   QStringLiteral("规格型号"),
                                   QStringLiteral("单位"),
                                   QStringLiteral("数量"),
                                   QStringLiteral("单价"),
                                   QStringLiteral("金额"),
                                   QStringLiteral("税率"),
                                   QStringLiteral("税额")};
// Nine edges for the eight goods columns. DrawBodyRules repeats the seven inner edges, so moving a
// column means changing both places.
constexpr std::array<double, 9> kGoodsColumns = {0, 0.35, 0.45, 0.5, 0.6, 0.75, 0.85, 0.9, 1};

// Everything the layout steps share.
struct VatLayout {
    FormCanvas& canvas;
    const FormCall& call;
    const VatProfile& profile;
    GdiRect inner;  // L, T, R, B
    int bodyTop;    // Tb
    int bodyHeight; // Hb
    // u is a ninth of 0.2 Hb, so the four buyer rows, each 2u tall starting u down, end exactly at
    // 9u = 0.2 Hb. u2 and u5 do the same for the three and two one-character labels.
    double u;       // buyer and seller rows
    // Twelve goods rows run from 0.2 Hb to 0.7 Hb: the headers in row 0, the lines in rows 2 to 9
    // and the totals in row 11.
    double rh;      // goods rows
    double u2;      // "密码区"
    double u5;      // "备注"

    int X(double f) const { return FracX(inner, f); }
    int Body(double f) const { return Trunc(bodyTop + f * bodyHeight); }
    // Rows are offsets of k × rh from the goods top, truncated only at the end, so rounding does
    // not build up down the table.
    int GoodsRow(int k) const { return Trunc(bodyTop + 0.2 * bodyHeight + k * rh); }
    const InvoiceRecord& Record() const { return call.invoice.record; }
};

// Rounding through float can move a truncated edge by one pixel. For Hb = 900, u is 20 either way,
// but u2 = 25.714285… becomes the nearest float.
double Unit(double value, bool singlePrecision)
{
    return singlePrecision ? static_cast<double>(static_cast<float>(value)) : value;
}

void DrawHeader(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    const GdiRect& in = l.inner;
    // h is a seventh of the 0.15 band above the body. The three header lines start at 0, 2h and
    // 4h, and the font is capped at 0.01875 of the width.
    const double h = in.height() * 0.15 / 7;
    c.SetFont(PointFont(QStringLiteral("黑体"), std::min(h, in.width() * 0.3 * 0.0625)));
    const InvoiceRecord& r = l.Record();
    // These come from the record's own fields, not from a key lookup.
    const QStringList values = {r.invoiceCode, r.invoiceNumber, r.billingDate};
    int valueWidth = 0;
    for (const QString& v : values)
        valueWidth = std::max(valueWidth, c.TextWidth(v));
    const int labelWidth = c.TextWidth(QStringLiteral("发票代码:"));
    const int ys[] = {in.top, Trunc(in.top + 2 * h), Trunc(in.top + 4 * h)};
    const QStringList labels = {QStringLiteral("发票代码:"), QStringLiteral("发票号码:"),
                                QStringLiteral("开票日期:")};
    // The labels and values form a block that ends at the right edge, sized by the widest value.
    for (int i = 0; i < 3; ++i)
        c.TextAt(labels[i], in.right - valueWidth - labelWidth, ys[i]);
    c.SetTextColor(FormColours::Value);
    for (int i = 0; i < 3; ++i)
        c.TextAt(values[i], in.right - valueWidth, ys[i]);
    c.SetTextColor(FormColours::Label);
}

void DrawTitle(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    const GdiRect& in = l.inner;
    const int bandBottom = FracY(in, 0.12);
    const double titleHeight = bandBottom - in.top;
    // Saves the header font so that the title font does not carry over to later steps.
    const FormFont header = c.Font();
    c.SetFont(PointFontTenths(QStringLiteral("宋体"),
                              Trunc(std::min(0.3 * in.width(), 4 * titleHeight) / g_dDpiScale)));
    QString title = GetInvoiceTypeName(l.Record().invoiceType);
    // Only the management side prefixes the first field's value, and only when the record has
    // fields.
    if (l.profile.titleWithFirstItem && !l.Record().fields.isEmpty())
        title.prepend(l.Record().fields.first().value);
    c.TextInBox(title, {in.left, in.top, in.right, bandBottom}, kCentred);
    c.SetFont(header);
    const int y1 = FracY(in, 0.1);
    // The second line sits 5 pixels below the first, under the title.
    const int y2 = Trunc(in.top + 0.1 * in.height() + 5);
    c.Line(l.X(0.3), y1, l.X(0.7), y1);
    c.Line(l.X(0.3), y2, l.X(0.7), y2);
}

void DrawBodyRules(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    const GdiRect& in = l.inner;
    const int tb = l.bodyTop;
    // A closed outline of the whole body; the horizontal rules below split it into the four
    // blocks.
    c.Polyline({{in.left, tb}, {in.right, tb}, {in.right, in.bottom}, {in.left, in.bottom}, {in.left, tb}});
    for (double f : {0.2, 0.7, 0.8})
        c.Line(in.left, l.Body(f), in.right, l.Body(f));
    // In the buyer band: the label column edge at 0.03 and the cipher label column from 0.6 to
    // 0.63.
    for (double x : {0.03, 0.6, 0.63})
        c.Line(l.X(x), tb, l.X(x), l.Body(0.2));
    for (double x : {0.35, 0.45, 0.5, 0.6, 0.75, 0.85, 0.9})
        c.Line(l.X(x), l.Body(0.2), l.X(x), l.Body(0.7));
    c.Line(l.X(0.35), l.Body(0.7), l.X(0.35), l.Body(0.8));
    // In the seller band: the label column at 0.03 and the remarks label column from 0.7 to 0.73.
    for (double x : {0.03, 0.7, 0.73})
        c.Line(l.X(x), in.bottom, l.X(x), l.Body(0.8));
}

// One character a box, each box from (2i+1) v to (2i+3) v below y0.
void DrawVerticalLabel(FormCanvas& c, const QString& text, int left, int right, double y0, double v)
{
    // For the remarks label with v = u5, the two boxes run from v to 3v and from 3v to 5v, filling
    // the 0.2 Hb column.
    for (int i = 0; i < text.size(); ++i)
        c.TextInBox(text.mid(i, 1), {left, Trunc(y0 + (2 * i + 1) * v), right, Trunc(y0 + (2 * i + 3) * v)},
                    kCentreTop);
}

// The four labelled rows of the buyer or seller block below y0.
void DrawPartyBlock(VatLayout& l, double y0, bool firstFromNameColumn, const QStringList& keys,
                    int valueRight)
{
    FormCanvas& c = l.canvas;
    // The label column ends 0.04 of the width plus the widest label in from the left, so all
    // labels right-align to one edge in the current body font.
    const int labelRight =
        Trunc(l.inner.left + 0.04 * l.inner.width() + c.TextWidth(QStringLiteral("纳税人识别号:")));
    for (int k = 0; k < 4; ++k) {
        // Only the buyer's first label starts at 0.03, right at the label column's rule.
        const int left = (k == 0 && firstFromNameColumn) ? l.X(0.03) : l.X(0.04);
        c.TextInBox(kBlockLabels[k],
                    {left, Trunc(y0 + (2 * k + 1) * l.u), labelRight, Trunc(y0 + (2 * k + 3) * l.u)},
                    kRightTop);
    }
    c.SetTextColor(FormColours::Value);
    for (int k = 0; k < 4; ++k) {
        const GdiRect box{labelRight, Trunc(y0 + (2 * k + 1) * l.u), valueRight,
                          Trunc(y0 + (2 * k + 3) * l.u)};
        // Each value found for the key is drawn into the same box.
        for (const QString& value : ValuesByKey(l.Record(), keys[k]))
            c.TextInBox(value, box, kLeftTop);
    }
    c.SetTextColor(FormColours::Label);
}

// The price as the invoice holds it: through a float, 1769.911504 would be drawn as 1769.911499.
QString UnitPriceText(const QString& cell)
{
    // Example: "12.5" gives "12.500000".
    return QString::asprintf("%.6f", _wtof(cell));
}

GdiRect GoodsCellBox(const VatLayout& l, int column, int row)
{
    // The name column is inset 5 pixels from the frame; the other columns start right on their
    // rules.
    const int left = column == 0 ? l.inner.left + 5 : l.X(kGoodsColumns[column]);
    return {left, l.GoodsRow(row), l.X(kGoodsColumns[column + 1]), l.GoodsRow(row + 1)};
}

void DrawGoodsLines(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    const GoodsLines& lines = l.call.invoice.goodsLines;
    // More than eight lines cannot fit rows 2–9, so a bold notice in row 2 replaces them all.
    if (lines.size() > 8) {
        const FormFont body = c.Font();
        c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(l.rh), 700, true, true));
        const GdiRect box = GoodsCellBox(l, 0, 2);
        c.TextInBox(QStringLiteral("(详见销货清单)"), box, kLeftMiddle);
        // call.link is optional; when set, it receives the notice's box.
        if (l.call.link)
            *l.call.link = box;
        c.SetFont(body);
        return;
    }
    for (int k = 0; k < lines.size(); ++k) {
        const GoodsLine& line = lines[k];
        // Lines with fewer than eight cells draw what they have, and extra cells are ignored.
        for (int col = 0; col < 8 && col < line.size(); ++col) {
            const QString& cell = line[col].value;
            const QString text = col == 4 ? UnitPriceText(cell) : cell;
            c.TextInBox(text, GoodsCellBox(l, col, k + 2), col == 0 ? kLeftMiddle : kCentred);
        }
    }
}

void DrawGoodsTable(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    for (int col = 0; col < 8; ++col) {
        // The header cell of the name column starts at the frame edge, without the 5-pixel inset
        // used by the lines.
        const int left = col == 0 ? l.inner.left : l.X(kGoodsColumns[col]);
        c.TextInBox(kGoodsHeaders[col], {left, l.GoodsRow(0), l.X(kGoodsColumns[col + 1]), l.GoodsRow(1)},
                    kCentred);
    }
    // The totals row is row 11, two rows below the last goods line.
    const GdiRect totalsName{l.inner.left, l.GoodsRow(11), l.X(0.35), l.GoodsRow(12)};
    c.TextInBox(QStringLiteral("合             计"), totalsName, kCentred);
    c.SetTextColor(FormColours::Value);
    DrawGoodsLines(l);
    const QString yen = QStringLiteral("¥ ");
    // The total amount sits in the amount column (0.75–0.85) and the total tax in the tax column
    // (0.9–1).
    c.TextInBox(yen + l.Record().totalAmount, {l.X(0.75), l.GoodsRow(11), l.X(0.85), l.GoodsRow(12)},
                kCentred);
    for (const QString& tax : ValuesByKey(l.Record(), QStringLiteral("totalTax")))
        c.TextInBox(yen + tax, {l.X(0.9), l.GoodsRow(11), l.X(1), l.GoodsRow(12)}, kCentred);
    c.SetTextColor(FormColours::Label);
}

void DrawAmountRow(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    const int top = l.Body(0.7);
    const int bottom = l.Body(0.8);
    c.TextInBox(QStringLiteral("价税合计(大写)"), {l.inner.left, top, l.X(0.35), bottom}, kCentred);
    c.TextInBox(QStringLiteral("(小写)"), {l.X(0.8), top, l.X(0.85), bottom}, kCentred);
    c.SetTextColor(FormColours::Value);
    for (const QString& words : ValuesByKey(l.Record(), QStringLiteral("amountTaxCN")))
        c.TextInBox(words, {l.X(0.38), top, l.X(0.8), bottom}, kLeftMiddle);
    for (const QString& figures : ValuesByKey(l.Record(), QStringLiteral("amountTax")))
        c.TextInBox(figures, {l.X(0.88), top, l.inner.right, bottom}, kLeftMiddle);
    c.SetTextColor(FormColours::Label);
}

void DrawBody(VatLayout& l)
{
    FormCanvas& c = l.canvas;
    // The body font height equals u, so each buyer and seller row holds one line of text.
    c.SetFont(PointFont(QStringLiteral("黑体"), 0.2 * l.bodyHeight / 9));
    const double sellerTop = l.bodyTop + 0.8 * l.bodyHeight;
    DrawVerticalLabel(c, QStringLiteral("购货单位"), l.inner.left, l.X(0.03), l.bodyTop, l.u);
    DrawVerticalLabel(c, QStringLiteral("密码区"), l.X(0.6), l.X(0.63), l.bodyTop, l.u2);
    DrawVerticalLabel(c, QStringLiteral("销货单位"), l.inner.left, l.X(0.03), sellerTop, l.u);
    DrawVerticalLabel(c, QStringLiteral("备注"), l.X(0.7), l.X(0.73), sellerTop, l.u5);
    // Buyer values stop at the cipher column's rule at 0.6.
    DrawPartyBlock(l, l.bodyTop, true, kBuyerKeys, l.X(0.6));
    DrawGoodsTable(l);
    DrawAmountRow(l);
    DrawPartyBlock(l, sellerTop, false, kSellerKeys, l.X(0.8));
}

} // namespace

void DrawVatInvoiceForm(const FormCall& call)
{
    const VatProfile& profile = call.side == FormSide::Input ? kInput : kManage;
    FormCanvas canvas(call.painter);
    // Input keeps margins in export as well; management drops them there.
    const bool margins = !call.exportMode || profile.marginsInExport;
    const GdiRect frame = margins ? ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.05}) : call.given;
    canvas.SetPen(FormColours::Label);
    canvas.FillRect(frame, QColor(250, 250, 250));
    DrawWatermark(canvas, frame, profile.crop);
    if (profile.stamps)
        DrawReversalStamps(canvas, call.invoice.record, frame);
    // The management inset is half a percent inside the filled frame; all layout below uses inner.
    const GdiRect inner = profile.inset ? ApplyMarginRule(frame, {0.005, 0.005, 0.005, 0.005}) : frame;
    canvas.SetTextColor(FormColours::Label);
    const int bodyTop = FracY(inner, 0.15);
    const int bodyHeight = inner.bottom - bodyTop;
    const bool sp = profile.singlePrecision;
    VatLayout layout{canvas,
                     call,
                     profile,
                     inner,
                     bodyTop,
                     bodyHeight,
                     Unit(0.2 * bodyHeight / 9, sp),
                     Unit(0.5 * bodyHeight / 12, sp),
                     Unit(0.2 * bodyHeight / 7, sp),
                     Unit(0.2 * bodyHeight / 5, sp)};
    // The order matters: DrawHeader sets the font that DrawTitle saves and restores, and DrawBody
    // sets the font that its label widths depend on.
    DrawHeader(layout);
    DrawTitle(layout);
    DrawBodyRules(layout);
    DrawBody(layout);
}
