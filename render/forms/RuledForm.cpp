/*
 * Lays out a ruled vehicle invoice from a RuledFormSpec. DrawRuledForm computes the row unit,
 * DrawHeader draws the title, copy mark, code, number and date and returns where the bands start,
 * each band is drawn in turn below the last, and the footer line follows. Every step shares one
 * Ruled bundle of canvas, frame, record, spec and the units u and t. The pen is set once to the
 * label colour for all rules, while the text colour switches between label, black and red per
 * item.
 */
#include "render/forms/RuledForm.h"

#include "render/forms/FormColours.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

namespace {

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;

// u is the row height; t is two thirds of it and is used only by cells flagged thirds.
struct Ruled {
    FormCanvas& c;
    const GdiRect& frame;
    const InvoiceRecord& record;
    const RuledFormSpec& form;
    int u;
    int t;

    int X(double f) const { return FracX(frame, f); }
    QString Value(const char* key) const { return LastValueByKey(record, QString::fromLatin1(key)); }
    GdiRect Box(const RuledCell& cell, int top) const
    {
        // x fractions go through the frame; tops are offsets from the band top in units, so a top
        // of 1 and a bottom of 2 make the second row.
        const int unit = cell.thirds ? t : u;
        return {X(cell.x0), top + Trunc(cell.top * unit), X(cell.x1), top + Trunc(cell.bottom * unit)};
    }
};

// The rules, captions and values of band b, whose top is y.
void DrawBand(const Ruled& r, int b, int y)
{
    FormCanvas& c = r.c;
    const RuledBand& band = r.form.bands[b];
    // The band's bottom rule is the next band's top rule, since the caller advances y by exactly
    // rows × u.
    const int bottom = y + band.rows * r.u;
    c.Line(r.frame.left, y, r.frame.right, y);
    // The default of -1 draws no partial rule. The used-car band 11 sets 0.55, which splits its
    // right part into two rows while the left caption spans both.
    if (band.partialRuleFrom >= 0)
        c.Line(r.X(band.partialRuleFrom), y + r.u, r.frame.right, y + r.u);
    c.Line(r.frame.left, bottom, r.frame.right, bottom);
    c.Line(r.frame.left, y, r.frame.left, bottom);
    for (double x : band.rules)
        c.Line(r.X(x), y, r.X(x), bottom);
    c.Line(r.frame.right, y, r.frame.right, bottom);
    c.SetTextColor(FormColours::Label);
    // Both tables are scanned in full for each band, and only cells whose band equals b are drawn,
    // so a band index past the last band never shows.
    for (const RuledCell& cell : r.form.captions)
        if (cell.band == b)
            c.TextInBox(QString::fromUtf8(cell.text), r.Box(cell, y), kCentred);
    c.SetTextColor(Qt::black);
    for (const RuledCell& cell : r.form.values)
        if (cell.band == b)
            c.TextInBox((cell.money ? QStringLiteral("¥ ") : QString()) + r.Value(cell.text), r.Box(cell, y),
                        kLeftMiddle);
}

// Title, copy mark and the header with code, number and date; returns the first band's top.
int DrawHeader(const Ruled& r)
{
    FormCanvas& c = r.c;
    const GdiRect& f = r.frame;
    const int u = r.u;
    const int y0 = f.top;
    c.SetTextColor(FormColours::Label);
    c.SetFont(CellFont(QString::fromUtf8(r.form.titleFace), Trunc(1.1 * u)));
    c.TextInBox(QString::fromUtf8(r.form.title), {f.left, y0, f.right, y0 + 2 * u}, kCentred);
    const int y1 = y0 + Trunc(1.5 * u);
    c.SetFont(CellFont(QStringLiteral("黑体"), u));
    c.TextInBox(QStringLiteral("发  票  联"), {f.left, y1, f.right, y1 + 2 * u}, kCentred);
    c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(0.55 * u)));
    const QString code = r.Value("invoiceCode");
    const QString number = r.Value("invoiceNumber");
    // Code and number share one left edge, set by the wider value, so both end flush with the
    // frame's right edge and their captions sit just left of it.
    const int valueLeft = f.right - std::max(c.TextWidth(code), c.TextWidth(number));
    const QString codeCaption = QStringLiteral("发票代码 ");
    const QString numberCaption = QStringLiteral("发票号码 ");
    c.TextInBox(codeCaption, {valueLeft - c.TextWidth(codeCaption), y1, valueLeft, y1 + u}, kLeftMiddle);
    c.TextInBox(numberCaption, {valueLeft - c.TextWidth(numberCaption), y1 + u, valueLeft, y1 + 2 * u},
                kLeftMiddle);
    c.SetTextColor(QColor(255, 0, 0));
    c.TextInBox(code, {valueLeft, y1, f.right, y1 + u}, kLeftMiddle);
    c.TextInBox(number, {valueLeft, y1 + u, f.right, y1 + 2 * u}, kLeftMiddle);
    const QString dateCaption = QStringLiteral("开票日期 ");
    c.SetTextColor(FormColours::Label);
    // The date caption starts at the frame's left edge on the same row as the number.
    c.TextInBox(dateCaption, {f.left, y1 + u, f.right, y1 + 2 * u}, kLeftMiddle);
    c.SetTextColor(Qt::black);
    c.TextInBox(r.Value("billingDate"), {f.left + c.TextWidth(dateCaption), y1 + u, f.right, y1 + 2 * u},
                kLeftMiddle);
    // The header takes trunc(1.5u) plus two rows, about 3.5u.
    return y1 + 2 * u;
}

} // namespace

void DrawRuledForm(FormCanvas& canvas, const GdiRect& frame, const InvoiceRecord& record,
                   const RuledFormSpec& form, const QColor& footerColour)
{
    canvas.SetPen(FormColours::Label);
    // Example: a 760-pixel frame with 19 rows gives u = 40 and t = 26.
    const int u = Trunc(frame.height() / double(form.rowsPerFrame));
    const Ruled r{canvas, frame, record, form, u, Trunc(2 * u / 3.0)};
    int y = DrawHeader(r);
    for (int b = 0; b < int(form.bands.size()); ++b) {
        DrawBand(r, b, y);
        y += form.bands[b].rows * u;
    }
    canvas.SetTextColor(footerColour);
    // All footer texts share one row below the last band; each starts at its x0 fraction and may
    // run to the right edge.
    for (const RuledFooterText& text : form.footer)
        canvas.TextInBox(QString::fromUtf8(text.text), {r.X(text.x0), y, frame.right, y + u}, kLeftMiddle);
}
