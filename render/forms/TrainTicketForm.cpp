/*
 * Draws the railway ticket on a light cyan frame with a darker strip along the bottom row. It
 * stacks the ticket number, the stations with the train number and arrow, the date line, fare and
 * seat, a fixed line, the passenger's card number and name, and a framed two-line notice. Heights
 * count in v, an eleventh of the frame height, and y is advanced after each item, so the stack
 * follows the order of the steps in DrawTrainTicketForm.
 */
#include "render/forms/TrainTicketForm.h"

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

// The content area inside the frame: 5 % in from the sides, 1 % down from the top.
struct TicketArea {
    int left;
    int top;
    int right;
    // Truncates after scaling, so X(0.33) and X(0.66) meet the centre column with no gap.
    int X(double f) const { return Trunc(left + f * (right - left)); }
};

QString Value(const InvoiceRecord& record, const char* key)
{
    return LastValueByKey(record, QString::fromLatin1(key));
}

// Departure and arrival fill the outer thirds of a two-v row and the train number the middle
// third; station names use a font of 1.17 v.
void DrawStationRow(FormCanvas& c, const TicketArea& a, const InvoiceRecord& r, int y, int v)
{
    c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(v * 1.3 * 0.9)));
    c.TextInBox(Value(r, "from"), {a.left, y, a.X(0.33), y + 2 * v}, kCentred);
    c.TextInBox(Value(r, "to"), {a.X(0.66), y, a.right, y + 2 * v}, kCentred);
    c.SetFont(CellFont(QStringLiteral("宋体"), v));
    c.TextInBox(Value(r, "trainNumber"), {a.X(0.33), y, a.X(0.66), y + 2 * v}, kCentred);
    // The arrow runs from 0.4 to 0.6 of the width, 1.5 v down, with a barb drawn back to 10 pixels
    // left of and 5 above its tip.
    const int arrowY = Trunc(y + 1.5 * v);
    c.Polyline({{a.X(0.4), arrowY},
                {a.X(0.6), arrowY},
                {Trunc(a.left + 0.6 * (a.right - a.left) - 10), Trunc(y + 1.5 * v - 5)}});
}

// The notice spans 0.05 to 0.8 of the content width as two v-high lines in a 0.6 v font; the pen
// set here stays set for the caller.
void DrawNoticeBox(FormCanvas& c, const TicketArea& a, int y, int v)
{
    c.SetPen(Qt::black, 1, true);
    c.Outline({a.X(0.05), y, a.X(0.8), y + 2 * v});
    c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(v * 0.6)));
    c.TextInBox(QStringLiteral("买票请到12306 发货请到95306"), {a.X(0.05), y, a.X(0.8), y + v}, kCentred);
    c.TextInBox(QStringLiteral("中国铁路祝您旅途愉快"), {a.X(0.05), y + v, a.X(0.8), y + 2 * v}, kCentred);
}

} // namespace

QString TrainDateLine(const QString& billingDate, const QString& billingTime)
{
    // Parts beyond the third are ignored, so "2024-3-5-x" gives "2024年3月5日". The time and the
    // closing mark are appended whatever the date gives.
    const QStringList parts = SplitString(QStringLiteral("-"), billingDate);
    QString date;
    if (parts.size() >= 3)
        date = parts[0] + QStringLiteral("年") + parts[1] + QStringLiteral("月") + parts[2] +
               QStringLiteral("日");
    return date + QStringLiteral("  ") + billingTime + QStringLiteral(" 开");
}

void DrawTrainTicketForm(const FormCall& call)
{
    FormCanvas c(call.painter);
    const GdiRect frame =
        call.exportMode ? call.given : ApplyMarginRule(call.given, {0.01, 0.01, 0.01, 0.01});
    // Example: a 550-pixel frame gives v = 50. The number, stations, date and fare fill rows 0–5,
    // the fixed line row 5, row 6 is left blank, the name fills row 7 and the notice box rows
    // 8–10, all below the 1 % top offset.
    const int v = Trunc(frame.height() / 11.0);
    c.SetPen(Qt::black, 2);
    c.FillRect(frame, QColor(220, 255, 255));
    // The darker strip covers the frame's last v, below the notice box.
    c.FillRect({frame.left, frame.bottom - v, frame.right, frame.bottom}, QColor(100, 255, 255));
    DrawWatermark(c, frame);
    const InvoiceRecord& r = call.invoice.record;
    const int dx = Trunc(0.05 * frame.width());
    // Only the top of the content area carries the 1 % offset; it has no bottom, as every item
    // places itself from y.
    const TicketArea a{frame.left + dx, frame.top + Trunc(0.01 * frame.height()), frame.right - dx};
    int y = a.top;
    c.SetFont(CellFont(QStringLiteral("黑体"), v));
    c.SetTextColor(QColor(255, 0, 0));
    c.TextInBox(Value(r, "number"), {a.left, y, a.right, y + v}, kLeftMiddle);
    c.SetTextColor(Qt::black);
    y += v;
    DrawStationRow(c, a, r, y, v);
    y += 2 * v;
    c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(v * 0.8)));
    c.TextInBox(TrainDateLine(Value(r, "billingDate"), Value(r, "billingTime")), {a.left, y, a.right, y + v},
                kLeftMiddle);
    y += v;
    c.TextInBox(QStringLiteral("¥") + Value(r, "amountTax") + QStringLiteral("元"),
                {a.left, y, a.right, y + v}, kLeftMiddle);
    // The seat shares the fare's row, starting at 0.7 of the width.
    c.TextInBox(Value(r, "seat"), {a.X(0.7), y, a.right, y + v}, kLeftMiddle);
    y += v;
    c.TextInBox(QStringLiteral("限乘当日当次车"), {a.left, y, a.right, y + v}, kLeftMiddle);
    y += 2 * v;
    c.TextInBox(Value(r, "userCardNo") + QStringLiteral(" ") + Value(r, "name"), {a.left, y, a.right, y + v},
                kLeftMiddle);
    y += v;
    DrawNoticeBox(c, a, y, v);
}
