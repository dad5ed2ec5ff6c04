/*
 * Draws the taxi receipt inside a white box fitted to a 44:127 proportion within the given area: a
 * watermark, a two-line heading, the code and number, then seventeen bilingual caption rows, some
 * with a value on the right. Vertical placement counts in u, a twenty-second of the box height.
 * kRows and RowValue are matched by row index, so reordering kRows means renumbering the cases in
 * RowValue.
 */
#include "render/forms/TaxiInvoiceForm.h"

#include "render/forms/FormColours.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>
#include <optional>

namespace {

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;
constexpr int kRightMiddle = TextAlign::SingleLine | TextAlign::Right | TextAlign::VCenter;

struct TaxiRow {
    const char* chinese;
    const char* english;
};

// The seventeen caption rows; the printed receipt's own spellings are kept.
constexpr TaxiRow kRows[] = {
    {"单位", "Company"},
    {"电话", "Tel"},
    {"车号", "Taxl No."},
    {"证号", "Certiflcate No."},
    {"日期", "Date"},
    {"时间", "Time"},
    {"单价", "Price per km"},
    {"里程", "Distance"},
    {"等候", "Waiting time"},
    {"状态", "State"},
    {"金额", "Fare"},
    {"燃油附加费", "Fuel oil surcharge"},
    {"预约叫车服务费", "Call service"},
    {"实收金额", "Total"},
    {"卡号", "Card No."},
    {"卡原额", "Previous Card Balance"},
    {"卡余额", "Card Balance"},
};

QString Value(const InvoiceRecord& record, const char* key)
{
    return LastValueByKey(record, QString::fromLatin1(key));
}

// The value of caption row i (from 0); rows without one give none.
std::optional<QString> RowValue(const InvoiceRecord& r, int i)
{
    switch (i) {
    case 2:
        return Value(r, "licensePlate");
    case 4:
        return Value(r, "billingDate");
    case 5:
        return Value(r, "timeGeton") + QStringLiteral("-") + Value(r, "timeGetoff");
    case 7:
        return Value(r, "mileage");
    case 13:
        return QStringLiteral("¥") + Value(r, "amountTax");
    case 14:
    case 15:
    case 16:
        return QStringLiteral("------");
    default:
        return std::nullopt;
    }
}

} // namespace

void DrawTaxiInvoiceForm(const FormCall& call)
{
    FormCanvas c(call.painter);
    // Painting keeps a 1 % margin; an export fits the box straight into the given rectangle.
    const GdiRect area = call.exportMode ? call.given : ApplyMarginRule(call.given, {0.01, 0.01, 0.01, 0.01});
    const GdiRect box = FitAspect(area, 44, 127);
    // The 22 rows are the heading to top + 2t (about 3u), code and number 2u, and the captions
    // 17u. A 440-pixel box gives u = 20 and t = 30, with captions from top + 100 to top + 440.
    const int u = Trunc(box.height() / 22.0);
    const int t = Trunc(1.5 * u);
    c.SetPen(Qt::black, 2);
    c.FillRect(box, Qt::white);
    DrawWatermark(c, box);
    const InvoiceRecord& r = call.invoice.record;
    c.SetTextColor(FormColours::Label);
    c.SetFont(CellFont(QStringLiteral("宋体"), Trunc(0.75 * u), 700));
    c.TextInBox(Value(r, "administrativeDivisionName") + QStringLiteral("出租车专用发票"),
                {box.left, box.top, box.right, box.top + 2 * u}, kCentred);
    c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(0.8 * u)));
    c.TextInBox(QStringLiteral("发  票  联"), {box.left, box.top + t, box.right, box.top + t + 2 * u},
                kCentred);
    // Captions and values keep 5 % of the box width clear on each side.
    const int m = Trunc(0.05 * box.width());
    const int left = box.left + m;
    const int right = box.right - m;
    int y = box.top + 2 * t;
    c.SetTextColor(Qt::black);
    c.SetFont(CellFont(QStringLiteral("楷体"), Trunc(0.8 * u)));
    c.TextInBox(Value(r, "invoiceCode"), {left, y, right, y + u}, kLeftMiddle);
    c.TextInBox(Value(r, "invoiceNumber"), {left, y + u, right, y + 2 * u}, kLeftMiddle);
    y += 2 * u;
    for (int i = 0; i < 17; ++i, y += u) {
        // half splits each row: the Chinese caption sits above it and the English below, both in a
        // half-u font.
        const int half = Trunc(y + 0.5 * u);
        c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(0.5 * u)));
        c.SetTextColor(FormColours::Label);
        c.TextInBox(QString::fromUtf8(kRows[i].chinese), {left, y, right, half}, kLeftMiddle);
        c.TextInBox(QString::fromUtf8(kRows[i].english), {left, half, right, y + u}, kLeftMiddle);
        const std::optional<QString> value = RowValue(r, i);
        if (!value)
            continue;
        // The value takes the full row height in a larger font, right-aligned, so it sits beside
        // both caption lines.
        c.SetFont(CellFont(QStringLiteral("黑体"), Trunc(0.8 * u)));
        c.SetTextColor(Qt::black);
        c.TextInBox(*value, {left, y, right, y + u}, kRightMiddle);
    }
}
