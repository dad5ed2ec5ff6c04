/*
 * Draws the air e-ticket itinerary as a card on a grid of 18 equal rows of height u, with
 * horizontal positions given as fractions of the inner width. DrawAirItineraryForm picks a profile
 * from the call, derives the frame and inner rectangle and builds an Air context. It then draws
 * the bands top to bottom: title (rows 0–3), passenger and headings (3–7), four flight legs
 * (7–11), fares (11–13), e-ticket and agent (13–17) and a footer (17–18). Each band sets its own
 * font and text colour on the shared canvas.
 */
#include "render/forms/AirItineraryForm.h"

#include "core/TextUtils.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>
#include <array>
#include <span>

namespace {

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;
const QColor kGrey(50, 50, 50);

// Font heights (and widths) in row units: title, subtitle, serial, labels, values, fare labels.
struct AirFonts {
    double subtitle, serial, labels, values;
};

struct AirProfile {
    bool whiteClient; // the given area filled white and framed by the margins
    double fitWidth;  // card proportions (0: the given area as it is)
    double fitHeight;
    double insetX, insetY; // inner frame, the same on opposite sides
    bool fromEveryLeg;     // else only the first leg's departure
    AirFonts fonts;
};

constexpr AirFonts kPaintFonts{0.5, 0.8, 0.6, 0.7};
// Input and manage painting fill white and fit a card; export draws straight into the given area
// with wider insets and smaller fonts.
constexpr AirProfile kInput{true, 21, 10, 0, 0, false, kPaintFonts};
constexpr AirProfile kManagePaint{true, 23.8, 10.6, 0.01, 0.01, true, kPaintFonts};
constexpr AirProfile kManageExport{false, 0, 0, 0.02, 0.04, true, {0.4, 0.7, 0.5, 0.6}};

// Edges of the flight table's ten columns: column 0 (0–0.2) holds from and to, columns 1–9 the
// nine headings.
constexpr std::array<double, 11> kColumns = {0, 0.2, 0.28, 0.36, 0.42, 0.52, 0.58, 0.66, 0.8, 0.92, 1};

struct Leg {
    QString from, to, carrier, flightNumber, seat, date, time;
};

// Drawing context shared by every band; all positions are width fractions and row numbers, turned
// into pixels here.
struct Air {
    FormCanvas& c;
    GdiRect in;
    int u;
    const InvoiceRecord& record;
    const AirProfile& profile;

    int X(double f) const { return FracX(in, f); }
    // Fractional k places half rows, e.g. k = 2.5 with u = 20 gives 50 px below the top,
    // truncated.
    int Row(double k) const { return Trunc(in.top + k * u); }
    QString Value(const char* key) const { return LastValueByKey(record, QString::fromLatin1(key)); }
    FormFont Font(const char* face, double height, double width = 0, int weight = 0) const
    {
        // Height and width are in row units, so fonts scale with the card; a width of 0 stays 0.
        return CellFont(QString::fromUtf8(face), Trunc(height * u), weight, false, false, Trunc(width * u));
    }
    void Text(const QString& text, double x0, double x1, double r0, double r1, int align) const
    {
        c.TextInBox(text, {X(x0), Row(r0), X(x1), Row(r1)}, align);
    }
    void Rule(double x0, double r0, double x1, double r1) const { c.Line(X(x0), Row(r0), X(x1), Row(r1)); }
};

// A leg row is split on "&0_0&" into "name:value" cells, and cells without a colon are skipped.
// The time's own colon splits it too, so parts 1 and 2 are joined back, e.g. "time:08:30" gives
// "08:30". When withFrom is false, the departure stays empty.
Leg ReadLeg(const QString& row, bool withFrom)
{
    Leg leg;
    for (const QString& cell : SplitString(QStringLiteral("&0_0&"), row)) {
        const QStringList parts = SplitString(QStringLiteral(":"), cell);
        if (parts.size() < 2)
            continue;
        const QString& name = parts[0];
        if (name == QLatin1String("from"))
            leg.from = withFrom ? parts[1] : QString();
        else if (name == QLatin1String("to"))
            leg.to = parts[1];
        else if (name == QLatin1String("carrier"))
            leg.carrier = parts[1];
        else if (name == QLatin1String("seat"))
            leg.seat = parts[1];
        else if (name == QLatin1String("date"))
            leg.date = parts[1];
        else if (name == QLatin1String("flightNumber"))
            leg.flightNumber = parts[1];
        else if (name == QLatin1String("time") && parts.size() >= 3)
            leg.time = parts[1] + u':' + parts[2];
    }
    return leg;
}

void DrawTitleBlock(const Air& a)
{
    FormCanvas& c = a.c;
    const AirFonts& f = a.profile.fonts;
    c.SetTextColor(Qt::black);
    c.SetFont(a.Font("黑体", 1.1));
    a.Text(QStringLiteral("航空运输电子客票行程单"), 0, 1, 0, 2, kCentred);
    c.SetFont(a.Font("黑体", f.subtitle));
    a.Text(QStringLiteral("ITINERARY/RECEIPT OF E-TICKET"), 0, 1, 2, 2.5, kCentred);
    a.Text(QStringLiteral("FOR AIR TRANSPORT"), 0, 1, 2.5, 3, kCentred);
    c.SetFont(a.Font("宋体", f.serial));
    const QString serial = a.Value("printNumber");
    // The serial is right-aligned to the inner edge by its measured width, and each caption ends
    // where the serial starts, so both captions line up.
    const int valueLeft = a.in.right - c.TextWidth(serial);
    for (const auto& [caption, r0, r1] : {std::tuple{QStringLiteral("印刷序号 "), 1.5, 2.25},
                                          std::tuple{QStringLiteral("SERIALNUMBER "), 2.25, 3.0}})
        c.TextInBox(caption, {valueLeft - c.TextWidth(caption), a.Row(r0), valueLeft, a.Row(r1)},
                    kLeftMiddle);
    c.TextInBox(serial, {valueLeft, a.Row(1.5), a.in.right, a.Row(2.25)}, kLeftMiddle);
    a.Text(a.Value("internationalFlag"), 0.2, 0.3, 1.5, 3, kLeftMiddle);
}

void DrawPassengerAndHeading(const Air& a)
{
    FormCanvas& c = a.c;
    const AirFonts& f = a.profile.fonts;
    // Passenger band: captions in row 3 and values in row 4, with cells split at 0.25 and 0.6.
    a.Rule(0, 3, 1, 3);
    a.Rule(0, 5, 1, 5);
    for (double x : {0.0, 0.25, 0.6, 1.0})
        a.Rule(x, 3, x, 5);
    c.SetFont(a.Font("宋体", f.labels, 0.27));
    a.Text(QStringLiteral("旅客姓名/NAME OF PASSENGER"), 0, 0.25, 3, 4, kLeftMiddle);
    a.Text(QStringLiteral("有效身份证件号码/ID NO."), 0.25, 0.6, 3, 4, kLeftMiddle);
    a.Text(QStringLiteral("签注/ENDORSEMENTS/RESTRICTIONS(CARBON)"), 0.6, 1, 3, 4, kLeftMiddle);
    c.SetFont(a.Font("宋体", f.values));
    c.SetTextColor(kGrey);
    a.Text(a.Value("name"), 0, 0.25, 4, 5, kCentred);
    a.Text(a.Value("userCardNo"), 0.25, 0.6, 4, 5, kCentred);
    c.SetTextColor(Qt::black);
    // Heading band: Chinese in row 5, English in row 6, under every column edge of the flight
    // table.
    a.Rule(0, 7, 1, 7);
    for (double x : kColumns)
        a.Rule(x, 5, x, 7);
    static const char* const kHeadings[][2] = {{"承运人", "CARRIER"},
                                               {"航班号", "FLIGHT"},
                                               {"座位等级", "CLASS"},
                                               {"日期", "DATE"},
                                               {"时间", "TIME"},
                                               {"客票级别", "FARE BASIC"},
                                               {"客票生效日期", "NOT VALID BEFORE"},
                                               {"有效截止日期", "NOT VALID AFTER"},
                                               {"免费行李", "ALLOW"}};
    c.SetFont(a.Font("宋体", f.labels, 0.27));
    // col runs from 1 to 9, so kColumns[col + 1] reaches the last edge; column 0 has no heading.
    for (int col = 1; col < 10; ++col) {
        a.Text(QString::fromUtf8(kHeadings[col - 1][0]), kColumns[col], kColumns[col + 1], 5, 6, kCentred);
        a.Text(QString::fromUtf8(kHeadings[col - 1][1]), kColumns[col], kColumns[col + 1], 6, 7, kCentred);
    }
}

void DrawFlights(const Air& a)
{
    FormCanvas& c = a.c;
    // Legs are separated by "&&"; only the first four are drawn, and a missing leg draws as an
    // empty Leg, so rules and prefixes still appear.
    const QStringList rows = SplitString(QStringLiteral("&&"), a.Value("flights"));
    c.SetFont(a.Font("宋体", a.profile.fonts.values));
    for (int i = 0; i < 4; ++i) {
        // Only the first leg keeps its departure unless the profile sets fromEveryLeg.
        const Leg leg = i < rows.size() ? ReadLeg(rows[i], i == 0 || a.profile.fromEveryLeg) : Leg{};
        const int r = 7 + i;
        for (double x : kColumns)
            a.Rule(x, r, x, r + 1);
        c.SetTextColor(kGrey);
        const QString prefix = i == 0 ? QStringLiteral("自FROM  ") : QStringLiteral("至TO    ");
        a.Text(prefix + leg.from, 0, 0.2, r, r + 1, kLeftMiddle);
        a.Text(QStringLiteral("至TO    ") + leg.to, 0, 0.2, r + 1, r + 2, kLeftMiddle);
        const QString texts[] = {leg.carrier, leg.flightNumber, leg.seat, leg.date, leg.time};
        for (int col = 1; col <= 5; ++col)
            a.Text(texts[col - 1], kColumns[col], kColumns[col + 1], r, r + 1, kCentred);
    }
    c.SetTextColor(Qt::black);
}

void DrawFareBand(const Air& a)
{
    FormCanvas& c = a.c;
    // Fare band: captions in row 11 and values in row 12; the top rule starts at 0.2, leaving the
    // left column to the flight rows above.
    a.Rule(0.2, 11, 1, 11);
    a.Rule(0, 13, 1, 13);
    // Six edges give five cells from 0.2; caption i and value i both use edges[i + 1] to edges[i +
    // 2].
    const double edges[] = {0, 0.2, 0.32, 0.52, 0.66, 0.85, 1};
    for (double x : edges)
        a.Rule(x, 11, x, 13);
    static const char* const kCaptions[] = {"票价 FARE", "民航发展基金 CAACDEVELOPMENTFUND",
                                            "燃油附加费 FUELSURCHARGE", "其他税费 OTHER TAXES", "合计 TOTAL"};
    // Keys pair with kCaptions by index, e.g. TOTAL shows amountTax.
    static const char* const kKeys[] = {"totalAmount", "caacDevelopmentFund", "fuelSurcharge", "tax",
                                        "amountTax"};
    c.SetFont(a.Font("宋体", 0.5, 0.24));
    for (int i = 0; i < 5; ++i)
        a.Text(QString::fromUtf8(kCaptions[i]), edges[i + 1], edges[i + 2], 11, 12, kLeftMiddle);
    c.SetFont(a.Font("宋体", a.profile.fonts.values));
    for (int i = 0; i < 5; ++i)
        a.Text(a.Value(kKeys[i]), edges[i + 1], edges[i + 2], 12, 13, kCentred);
}

// A band of two caption rows with values in its first row.
struct AirCell {
    const char* chinese;
    const char* english;
    double x0, x1;
};

// Chinese captions in row r, English ones in row r + 1.
void DrawCaptionPairs(const Air& a, std::span<const AirCell> cells, int r)
{
    a.c.SetFont(a.Font("宋体", a.profile.fonts.labels, 0.27));
    for (const AirCell& cell : cells)
        a.Text(QString::fromUtf8(cell.chinese), cell.x0, cell.x1, r, r + 1, kLeftMiddle);
    for (const AirCell& cell : cells)
        a.Text(QString::fromUtf8(cell.english), cell.x0, cell.x1, r + 1, r + 2, kLeftMiddle);
    // Leaves the values font set, so the caller draws values right after.
    a.c.SetFont(a.Font("宋体", a.profile.fonts.values));
}

void DrawTicketAndAgentBands(const Air& a)
{
    a.Rule(0, 15, 1, 15);
    for (double x : {0.0, 0.85, 1.0})
        a.Rule(x, 13, x, 15);
    static const AirCell kTicket[] = {{"电子客票号码", "E-TICKET NO.", 0, 0.15},
                                      {"校验码", "CK.", 0.35, 0.4},
                                      {"提示信息", "INFORMATION", 0.5, 0.85},
                                      {"保险费", "INSURANCE", 0.85, 1}};
    static const AirCell kAgent[] = {{"销售单位代号", "AGENTCODE", 0, 0.15},
                                     {"填开单位", "ISSUEBY", 0.35, 0.45},
                                     {"开票日期", "DATE OF ISSUE", 0.8, 1}};
    // Each value goes in the gap after its caption cell, e.g. the e-ticket number at 0.15–0.35
    // after its caption at 0–0.15.
    DrawCaptionPairs(a, kTicket, 13);
    a.Text(a.Value("eticketNumber"), 0.15, 0.35, 13, 14, kLeftMiddle);
    a.Text(a.Value("checkCode"), 0.4, 0.85, 13, 14, kLeftMiddle);
    // Starts at 0.92, inside the insurance cell, and shares row 13 with its caption.
    a.Text(a.Value("insurance"), 0.92, 1, 13, 14, kLeftMiddle);
    a.Rule(0, 17, 1, 17);
    a.Rule(0, 15, 0, 17);
    a.Rule(1, 15, 1, 17);
    DrawCaptionPairs(a, kAgent, 15);
    a.Text(a.Value("agentcode"), 0.15, 0.35, 15, 16, kLeftMiddle);
    a.Text(a.Value("issueBy"), 0.45, 0.8, 15, 16, kLeftMiddle);
    a.Text(a.Value("billingDate"), 0.9, 1, 15, 16, kLeftMiddle);
}

// Export selects kManageExport only on the manage side; the input side always uses kInput.
const AirProfile& ProfileFor(const FormCall& call)
{
    if (call.side == FormSide::Input)
        return kInput;
    return call.exportMode ? kManageExport : kManagePaint;
}

} // namespace

void DrawAirItineraryForm(const FormCall& call)
{
    const AirProfile& profile = ProfileFor(call);
    FormCanvas c(call.painter);
    GdiRect frame = call.given;
    // The white fill covers the whole given area; the card gets 2% margins and is then fitted by
    // FitAspect to fitWidth:fitHeight, e.g. 21:10 on input.
    if (profile.whiteClient) {
        c.FillRect(call.given, Qt::white);
        frame = FitAspect(ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.02}), profile.fitWidth,
                          profile.fitHeight);
    }
    c.FillRect(frame, QColor(220, 255, 255));
    c.SetPen(Qt::black);
    // Insets are fractions of the frame, e.g. 0.02 of a 1000 px frame is 20 px on each side.
    const int dx = Trunc(profile.insetX * frame.width());
    const int dy = Trunc(profile.insetY * frame.height());
    const GdiRect inner{frame.left + dx, frame.top + dy, frame.right - dx, frame.bottom - dy};
    // u truncates inner height / 18, e.g. 550 px gives 30, so row 18 ends 540 px down and the last
    // 10 px stay empty.
    const Air air{c, inner, Trunc(inner.height() / 18.0), call.invoice.record, profile};
    // The fare background is filled before the watermark and bands so they paint over it.
    c.FillRect({air.X(0.2), air.Row(11), inner.right, air.Row(13)}, QColor(255, 245, 230));
    DrawWatermark(c, frame);
    DrawTitleBlock(air);
    DrawPassengerAndHeading(air);
    DrawFlights(air);
    DrawFareBand(air);
    DrawTicketAndAgentBands(air);
    // Bold (weight 700) footer in row 17–18, across the full width.
    c.SetFont(air.Font("宋体", 0.6, 0, 700));
    // The official verification address is not printed here; the hotline and SMS number are.
    air.Text(QStringLiteral("验真网址：    服务热线：400-815-8888    短信验真：发送JP至10669018"), 0, 1, 17,
             18, kLeftMiddle);
}
