/*
 * Builds the draw list of the travel form from a form input and a text measurer, and computes the
 * form's grand total. LayoutTravelForm makes the frame and paints the client white. Head then
 * draws the title, claimant line and trip purpose, and returns the table top. A Table value
 * carries that top and the data-row count, and Header, Lines, Body and Totals draw into it in
 * turn. Each of them places cells by fraction of page width and by row index. Below the table come
 * the shared remarks block and the signature row. TravelFormTotal sums three stored amount texts,
 * and ApplyTravelTotals writes both renderings of that sum into the record.
 */
#include "expense/forms/TravelFormLayout.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "expense/forms/ReimbFormParts.h"
#include "render/kit/FormGeometry.h"

namespace {

// The table always has at least six data rows; the subsidy block alone needs four (rows 2 to 5).
constexpr int kMinRows = 6;
// Leg amounts at or below this are left blank instead of printing 0.00.
constexpr double kTinyAmount = 0.000001;

// Row indices: 0 and 1 are the header, 2 to rows+1 the data, rows+2 the subtotal, rows+3 the
// total, and Row(rows+4) is the bottom edge.
struct Table {
    const ReimbFrame& f;
    int top = 0; // Tt
    int rows = 0;

    int Row(int n) const { return top + n * f.H; }
    // A fraction of 1.0 or more is pinned to page.right, so the last column closes exactly on the
    // page edge whatever f.X gives for 1.0.
    int X(double fraction) const { return fraction >= 1.0 ? f.page.right : f.X(fraction); }
    void Text(ReimbDrawList& list, const QString& text, double x0, double x1, int row) const
    {
        list.Text(text, {X(x0), Row(row), X(x1), Row(row + 1)}, ReimbAlign::Centre(), f.body);
    }
    // Like Text but spans rows row0 to row1, used for header captions that fill both header rows.
    void Span(ReimbDrawList& list, const QString& text, double x0, double x1, int row0, int row1) const
    {
        list.Text(text, {X(x0), Row(row0), X(x1), Row(row1)}, ReimbAlign::Centre(), f.body);
    }
    void Verticals(ReimbDrawList& list, std::initializer_list<double> at, int row0, int row1) const
    {
        for (double x : at)
            list.Line(X(x), Row(row0), X(x), Row(row1), x == 0.56 || x == 0.75 ? 2 : 1);
    }
};

// _wtof yields 0 for text it cannot parse, so an empty or malformed amount prints as 0.00.
QString Amount2(const QString& text)
{
    return AmountTo2Decimals(_wtof(text));
}

int Head(ReimbDrawList& list, const ReimbFrame& f, const ReimbFormInput& input, const ReimbMetrics& metrics)
{
    const GdiRect& p = f.page;
    const ReimbBillRecord& form = input.form;
    // The title row is as tall as the title font's line height, measured with a sample text; the
    // next line still starts one row height H below the top.
    const int cy = metrics.Height(f.title, QStringLiteral("中文"));
    list.Text(ReimbFormTitle(input, QStringLiteral(" 差旅费报销单")), {p.left, p.top, p.right, p.top + cy},
              ReimbAlign::Centre(), f.title);
    const int y1 = p.top + f.H;
    // Claimant, department and date share one row: the name is left-aligned from the left edge,
    // the department starts at 0.3 of the width, and the date is right-aligned; all three rects
    // run to the page's right edge.
    list.Text(QStringLiteral("出差人: ") + form.userName, {p.left, y1, p.right, y1 + f.H}, ReimbAlign::Left(),
              f.body);
    list.Text(QStringLiteral("部门: ") + form.department, {f.X(0.3), y1, p.right, y1 + f.H},
              ReimbAlign::Left(), f.body);
    // Only the first ten characters of createTime are shown.
    list.Text(QStringLiteral("报销日期: ") + form.createTime.left(10), {p.left, y1, p.right, y1 + f.H},
              ReimbAlign::Right(), f.body);
    const int y2 = y1 + f.H;
    // The purpose text starts right after the measured caption width cx; on a form not yet
    // submitted, an input cell fills the rest of the row, inset by 1 pixel.
    const int cx = metrics.Width(f.body, QStringLiteral("出差事由: "));
    if (form.reimbursementState == ReimbBillNotSubmitted)
        list.Cell(QStringLiteral("出差事由"), {p.left + cx + 1, y2 + 1, p.right, y2 + f.H});
    list.Text(QStringLiteral("出差事由:"), {p.left, y2, p.left + cx, y2 + f.H}, ReimbAlign::Left(), f.body);
    // The purpose text is taken from form.subsidy.
    list.Text(form.subsidy, {p.left + cx, y2, p.right, y2 + f.H}, ReimbAlign::Left(), f.body);
    // This y is the table top.
    return y2 + f.H;
}

// Departure and arrival each span 0.16 of the width, split into a date and a place column in row
// 1. Invoice-count headers are written as two words over the two header rows, and the other
// captions span both rows.
void Header(ReimbDrawList& list, const Table& t)
{
    t.Text(list, QStringLiteral("出\t发"), 0, 0.16, 0);
    t.Text(list, QStringLiteral("到\t达"), 0.16, 0.32, 0);
    for (const auto& [x0, x1] : {std::pair{0.0, 0.06}, {0.16, 0.22}})
        t.Text(list, QStringLiteral("日期"), x0, x1, 1);
    for (const auto& [x0, x1] : {std::pair{0.06, 0.16}, {0.22, 0.32}})
        t.Text(list, QStringLiteral("地点"), x0, x1, 1);
    t.Span(list, QStringLiteral("交通工具"), 0.32, 0.41, 0, 2);
    for (const auto& [x0, x1] : {std::pair{0.41, 0.46}, {0.85, 0.90}}) {
        t.Text(list, QStringLiteral("单据"), x0, x1, 0);
        t.Text(list, QStringLiteral("张数"), x0, x1, 1);
    }
    t.Span(list, QStringLiteral("金额"), 0.46, 0.56, 0, 2);
    t.Span(list, QStringLiteral("出差补贴"), 0.56, 0.75, 0, 2);
    t.Span(list, QStringLiteral("项目"), 0.75, 0.85, 0, 2);
    t.Span(list, QStringLiteral("金额"), 0.90, 1.0, 0, 2);
}

// Rules for the whole table. The row-1 line runs only under the departure and arrival captions,
// because every other header spans both rows. The 0.65 vertical starts at row 2 and divides the
// subsidy labels from their values. The subtotal row has no verticals left of 0.41, because its
// label spans that width. The total row is split only at 0.16, 0.56 and 0.75.
void Lines(ReimbDrawList& list, const Table& t)
{
    const GdiRect& p = t.f.page;
    const int bottom = t.Row(t.rows + 4);
    ThickOutline(list, p.left, t.top, p.right, bottom, 1);
    list.Line(p.left, t.Row(1), t.X(0.32), t.Row(1));
    t.Verticals(list, {0.16, 0.32, 0.41, 0.46, 0.56, 0.75, 0.85, 0.90}, 0, 1);
    list.Line(p.left, t.Row(2), p.right, t.Row(2));
    t.Verticals(list, {0.06, 0.16, 0.22, 0.32, 0.41, 0.46, 0.56, 0.75, 0.85, 0.90}, 1, 2);
    t.Verticals(list, {0.06, 0.16, 0.22, 0.32, 0.41, 0.46, 0.56, 0.65, 0.75, 0.85, 0.90}, 2, t.rows + 2);
    for (int k = 0; k < t.rows; ++k)
        list.Line(p.left, t.Row(3 + k), p.right, t.Row(3 + k));
    // The subtotal's top rule is drawn 2 pixels wide over the last thin data-row line.
    list.Line(p.left, t.Row(t.rows + 2), p.right, t.Row(t.rows + 2), 2);
    list.Line(p.left, t.Row(t.rows + 3), p.right, t.Row(t.rows + 3));
    for (double x : {0.41, 0.46, 0.56, 0.65, 0.75, 0.85, 0.90})
        list.Line(t.X(x), t.Row(t.rows + 2), t.X(x), t.Row(t.rows + 3));
    for (double x : {0.16, 0.56, 0.75})
        list.Line(t.X(x), t.Row(t.rows + 3), t.X(x), t.Row(t.rows + 4));
}

// Legs and fees both start at row 2 and fill their own columns side by side. Since rows is at
// least the size of each list, every entry has a row. The subsidy block always takes rows 2 to 5.
void Body(ReimbDrawList& list, const Table& t, const ReimbBillRecord& form)
{
    const ReimbBillInfo& info = form.billInfo;
    for (qsizetype i = 0; i < info.allopatry.size(); ++i) {
        const AllopatryLeg& leg = info.allopatry[i];
        const int row = 2 + static_cast<int>(i);
        const double amount = _wtof(leg.amount);
        // right(5) keeps the last five characters of each date.
        t.Text(list, leg.leaveDate.right(5), 0, 0.06, row);
        t.Text(list, leg.from, 0.06, 0.16, row);
        t.Text(list, leg.arriveDate.right(5), 0.16, 0.22, row);
        t.Text(list, leg.to, 0.22, 0.32, row);
        t.Text(list, leg.vehicle, 0.32, 0.41, row);
        // A zero invoice count is left blank rather than printed as 0.
        t.Text(list, leg.invCount == 0 ? QString() : QString::number(leg.invCount), 0.41, 0.46, row);
        t.Text(list, amount > kTinyAmount ? AmountTo2Decimals(amount) : QString(), 0.46, 0.56, row);
    }
    const char16_t* const labels[] = {u"补贴天数", u"补贴金额", u"发票张数", u"发票金额"};
    for (int i = 0; i < 4; ++i)
        t.Text(list, QString::fromUtf16(labels[i]), 0.56, 0.65, 2 + i);
    // Edit cells for days and subsidy amount appear only before submission. Their x comes straight
    // from the width fractions 0.65 and 0.75, inset by 2 pixels on each side and 2 pixels from the
    // row lines.
    if (form.reimbursementState == ReimbBillNotSubmitted) {
        const int x0 = Trunc(t.f.page.left + 0.65 * t.f.W + 2);
        const int x1 = Trunc(t.f.page.left + 0.75 * t.f.W - 2);
        list.Cell(QStringLiteral("days"), {x0, t.Row(2) + 2, x1, t.Row(3) - 2});
        list.Cell(QStringLiteral("subsidyAmount"), {x0, t.Row(3) + 2, x1, t.Row(4) - 2});
    }
    // Days print with one decimal, so 2.5 days shows as "2.5".
    t.Text(list, QString::asprintf("%.1f", info.subsidy.days), 0.65, 0.75, 2);
    t.Text(list, AmountTo2Decimals(info.subsidy.amount), 0.65, 0.75, 3);
    t.Text(list, QString::number(info.subsidy.invCount), 0.65, 0.75, 4);
    t.Text(list, AmountTo2Decimals(info.subsidy.invAmount), 0.65, 0.75, 5);
    for (qsizetype j = 0; j < info.fee.size(); ++j) {
        const int row = 2 + static_cast<int>(j);
        t.Text(list, info.fee[j].feeType, 0.75, 0.85, row);
        t.Text(list, QString::number(info.fee[j].invCount), 0.85, 0.90, row);
        t.Text(list, Amount2(info.fee[j].amount), 0.90, 1.0, row);
    }
}

// The subtotal row shows the record's stored counts and amount texts rather than sums recomputed
// from the legs and fees. Its item column, 0.75 to 0.85, is left empty. The total row shows the
// sum in Chinese capitals between 0.16 and 0.56, and grouped with a ¥ sign in the last quarter.
void Totals(ReimbDrawList& list, const Table& t, const ReimbBillInfo& info)
{
    const int sub = t.rows + 2;
    t.Text(list, QStringLiteral("小        计"), 0, 0.41, sub);
    t.Text(list, QString::number(info.allopatryCount), 0.41, 0.46, sub);
    t.Text(list, Amount2(info.allopatryAmount), 0.46, 0.56, sub);
    t.Text(list, QStringLiteral("-"), 0.56, 0.65, sub);
    t.Text(list, Amount2(info.subsidyAmount), 0.65, 0.75, sub);
    t.Text(list, QString::number(info.feeCount), 0.85, 0.90, sub);
    t.Text(list, Amount2(info.feeAmount), 0.90, 1.0, sub);
    const int total = t.rows + 3;
    const double sum = TravelFormTotal(info);
    t.Text(list, QStringLiteral("金额大写:"), 0, 0.16, total);
    t.Text(list, QStringLiteral("合计:"), 0.56, 0.75, total);
    t.Text(list, AmountToChineseCapital(sum), 0.16, 0.56, total);
    t.Text(list, GroupedYuan(sum), 0.75, 1.0, total);
}

void Signatures(ReimbDrawList& list, const ReimbFrame& f, const ReimbBillRecord& form, int y,
                const ReimbMetrics& metrics)
{
    const QString labels[] = {QStringLiteral("总裁:"), QStringLiteral("部门经理/总监:"),
                              QStringLiteral("审核:"), QStringLiteral("出纳:"), QStringLiteral("领款人:")};
    int c[5];
    // Whatever width the five labels leave is cut into seven gaps g. Two gaps follow each of the
    // first two labels and one gap follows each of the next two. The seventh gap and the division
    // remainder fall after the last label. For example, a width of 1000 with labels summing to 300
    // gives g = 100 and x2 = left + c[0] + 200.
    int rest = f.page.right - f.page.left;
    for (int i = 0; i < 5; ++i) {
        c[i] = metrics.Width(f.body, labels[i]);
        rest -= c[i];
    }
    const int g = rest / 7;
    const int x1 = f.page.left;
    const int x2 = x1 + c[0] + 2 * g;
    const int x3 = x2 + c[1] + 2 * g;
    const int x4 = x3 + c[2] + g;
    const int x5 = x4 + c[3] + g;
    const int r = f.page.right;
    list.Text(labels[0], {x1, y, x1 + c[0], y + f.H}, ReimbAlign::Left(), f.body);
    // Every label but the first has a rect running to the page's right edge, so the appended
    // operator and claimant names are not clipped to the label's width.
    list.Text(labels[1], {x2, y, r, y + f.H}, ReimbAlign::Left(), f.body);
    list.Text(labels[2] + form.operator_, {x3, y, r, y + f.H}, ReimbAlign::Left(), f.body);
    list.Text(labels[3], {x4, y, r, y + f.H}, ReimbAlign::Left(), f.body);
    list.Text(labels[4] + form.userName, {x5, y, r, y + f.H}, ReimbAlign::Left(), f.body);
}

} // namespace

// Each text is parsed with _wtof, so an unparsable part adds 0.
double TravelFormTotal(const ReimbBillInfo& info)
{
    return _wtof(info.subsidyAmount) + _wtof(info.allopatryAmount) + _wtof(info.feeAmount);
}

void ApplyTravelTotals(ReimbBillRecord& form)
{
    const double total = TravelFormTotal(form.billInfo);
    form.totalAcountCn = AmountToChineseCapital(total);
    form.totalAcount = AmountTo2Decimals(total);
}

// Row height is trunc(1.3 × F). For example, a page width of 700 gives F = 20 and H = 26. The
// white fill goes first so every later primitive draws over it.
ReimbDrawList LayoutTravelForm(const ReimbFormInput& input, const ReimbMetrics& metrics)
{
    ReimbDrawList list;
    const ReimbFrame f = MakeReimbFrame(input.client, input.scroll, 0.05, 1.3);
    list.Fill(input.client, Qt::white);
    const ReimbBillInfo& info = input.form.billInfo;
    // The data-row count is the largest of six, the leg count and the fee count.
    const int rows =
        std::max<int>({kMinRows, static_cast<int>(info.allopatry.size()), static_cast<int>(info.fee.size())});
    const Table t{f, Head(list, f, input, metrics), rows};
    Header(list, t);
    Lines(list, t);
    Body(list, t, input.form);
    Totals(list, t, info);
    int y = LayoutRemarks(list, f, input, t.Row(rows + 4));
    // A gap of a fifth of a row (5 pixels when H is 26) separates the remarks from the signatures.
    y += Trunc(0.2 * f.H);
    Signatures(list, f, input.form, y, metrics);
    return list;
}
