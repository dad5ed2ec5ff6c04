/*
 * Lays out the expense form from top to bottom, with each step starting where the previous one
 * ended. Head returns the table's top, then come the table grid and its texts, then the remarks
 * block from the table's bottom and the approval row below it. All parts share a frame built from
 * the page width. The Table value holds a reference to that frame, so it lives only within one
 * layout call. The sum shown in capitals and in figures is the plain sum of the fee lines.
 */
#include "expense/forms/ExpenseFormLayout.h"

#include "core/AmountText.h"
#include "expense/forms/ReimbFormParts.h"
#include "render/kit/FormGeometry.h"

#include <cmath>

namespace {

// The fee table keeps at least six rows, empty ones included, so short forms keep their size.
constexpr int kMinRows = 6;
// The most whole digits that still fit the nine digit boxes together with two decimal places:
// 999999.99 fills them exactly as ¥ and eight digits.
constexpr int kMaxBoxedDigits = 6;

// Row(n) is n row heights below top. Row 0 to 1 is the header, row i + 1 to i + 2 holds fee line
// i, rows + 2 to rows + 4 holds the amount in capitals, and rows + 4 to rows + 6 holds the finance
// figure. Third(k) splits the span from top to Row(rows + 2) into thirds for the three signature
// cells.
struct Table {
    const ReimbFrame& f;
    int top = 0; // T3
    int rows = 0;

    int Row(double n) const { return Trunc(top + n * f.H); }
    int Third(int k) const { return top + k * (rows + 2) * f.H / 3; }
};

int Head(ReimbDrawList& list, const ReimbFrame& f, const ReimbFormInput& input, const ReimbMetrics& metrics)
{
    const GdiRect& p = f.page;
    const int cy = metrics.Height(f.title, QStringLiteral("中文"));
    list.Text(ReimbFormTitle(input, QStringLiteral(" 费用报销单")), {p.left, p.top, p.right, p.top + cy},
              ReimbAlign::Centre(), f.title);
    const int y1 = p.top + cy;
    const GdiRect line{p.left, y1, p.right, y1 + f.H};
    list.Text(QStringLiteral("报销人员:") + input.form.userName, line, ReimbAlign::Left(), f.body);
    list.Text(QStringLiteral("报销日期:") + input.form.createTime.left(10), line, ReimbAlign::Right(),
              f.body);
    return y1 + f.H;
}

void Grid(ReimbDrawList& list, const Table& t)
{
    const GdiRect& p = t.f.page;
    // The outer box runs from the table top to the bottom of the finance row.
    const int bottom = t.Row(t.rows + 6);
    ThickOutline(list, p.left, t.top, p.right, bottom, 1);
    list.Line(p.left, t.Row(1), t.f.X(0.58), t.Row(1));
    for (int i = 1; i <= t.rows; ++i)
        list.Line(t.f.X(0.13), t.Row(i + 1), t.f.X(0.58), t.Row(i + 1));
    list.Line(p.left, t.Row(t.rows + 2), p.right, t.Row(t.rows + 2));
    list.Line(p.left, t.Row(t.rows + 4), p.right, t.Row(t.rows + 4));
    list.Line(t.f.X(0.58), t.Third(1), p.right, t.Third(1));
    list.Line(t.f.X(0.58), t.Third(2), p.right, t.Third(2));
    // The fee columns stop at the capitals row; the signature and figure columns at 0.58 and 0.73
    // run to the bottom.
    for (double f : {0.13, 0.28, 0.48})
        list.Line(t.f.X(f), t.top, t.f.X(f), t.Row(t.rows + 2));
    for (double f : {0.58, 0.73})
        list.Line(t.f.X(f), t.top, t.f.X(f), bottom);
}

void TableTexts(ReimbDrawList& list, const Table& t, const ReimbFormInput& input, double sum)
{
    const ReimbFrame& f = t.f;
    // An x0 below 0 or an x1 above 1 stands for the page's own edge.
    const auto cell = [&](const QString& text, double x0, double x1, int y0, int y1) {
        list.Text(text, {x0 < 0 ? f.page.left : f.X(x0), y0, x1 > 1 ? f.page.right : f.X(x1), y1},
                  ReimbAlign::Centre(), f.body);
    };
    cell(QStringLiteral("报销部门"), -1, 0.13, t.top, t.Row(1));
    cell(QStringLiteral("费用类型"), 0.13, 0.28, t.top, t.Row(1));
    cell(QStringLiteral("金额"), 0.28, 0.48, t.top, t.Row(1));
    cell(QStringLiteral("张数"), 0.48, 0.58, t.top, t.Row(1));
    for (qsizetype i = 0; i < input.feeLines.size(); ++i) {
        const FeeSummaryLine& line = input.feeLines[i];
        cell(line.feeType, 0.13, 0.28, t.Row(i + 1), t.Row(i + 2));
        cell(AmountTo2Decimals(line.amount), 0.28, 0.48, t.Row(i + 1), t.Row(i + 2));
        cell(QString::number(line.invCount), 0.48, 0.58, t.Row(i + 1), t.Row(i + 2));
    }
    cell(QStringLiteral("负责人签字"), 0.58, 0.73, t.top, t.Third(1));
    cell(QStringLiteral("部门经理"), 0.58, 0.73, t.Third(1), t.Third(2));
    cell(QStringLiteral("经手人"), 0.58, 0.73, t.Third(2), t.Row(t.rows + 2));
    list.Text(QStringLiteral("申请金额（大写）:") + AmountToChineseCapital(sum),
              {f.page.left + 5, t.Row(t.rows + 2), f.X(0.58), t.Row(t.rows + 4)}, ReimbAlign::Left(), f.body);
    list.Text(QStringLiteral("财务审核金额（大写）:"),
              {f.page.left + 5, t.Row(t.rows + 4), f.X(0.58), t.Row(t.rows + 6)}, ReimbAlign::Left(), f.body);
    cell(QStringLiteral("金额小写"), 0.58, 0.73, t.Row(t.rows + 2), t.Row(t.rows + 4));
    cell(QStringLiteral("金额小写"), 0.58, 0.73, t.Row(t.rows + 4), t.Row(t.rows + 6));
}

void Department(ReimbDrawList& list, const Table& t, const QString& department, const ReimbMetrics& metrics)
{
    const ReimbFrame& f = t.f;
    const int cx = metrics.Width(f.body, QStringLiteral("中"));
    const int cy = metrics.Height(f.body, QStringLiteral("中"));
    // Writes the department one character per line, centred vertically in the first column below
    // its header, over rows + 1 row heights.
    int y = Trunc(t.top + f.H + ((t.rows + 1) * f.H - department.size() * cy) * 0.5);
    const int left = Trunc(f.page.left + 0.5 * (0.13 * f.W - cx));
    const int right = Trunc(f.page.left + 0.5 * (0.13 * f.W + cx));
    for (const QChar c : department) {
        list.Text(QString(c), {left, y, right, y + cy}, ReimbAlign::TopCentre(), f.body);
        y += cy;
    }
}

// The sum in figures: grouped text for more than six whole digits, otherwise nine digit boxes.
void Figures(ReimbDrawList& list, const Table& t, double sum)
{
    const ReimbFrame& f = t.f;
    const QString s = AmountTo2Decimals(sum);
    // k is the count of characters before the point, sign included.
    const qsizetype k = s.indexOf(u'.') < 0 ? s.size() : s.indexOf(u'.');
    if (k > kMaxBoxedDigits) {
        list.Text(GroupedYuan(sum), {f.X(0.73), t.Row(t.rows + 2), f.page.right, t.Row(t.rows + 4)},
                  ReimbAlign::Centre(), f.body);
        return;
    }
    list.Line(f.X(0.73), t.Row(t.rows + 3), f.page.right, t.Row(t.rows + 3));
    list.Line(f.X(0.73), t.Row(t.rows + 5), f.page.right, t.Row(t.rows + 5));
    // Nine boxes of 0.03 page widths each start at 0.73, so the last one ends at 1.0, the page's
    // right edge.
    const auto boxX = [&](int j) { return Trunc(f.page.left + (0.73 + 0.03 * j) * f.W); };
    for (int j = 1; j <= 9; ++j)
        list.Line(boxX(j), t.Row(t.rows + 2), boxX(j), t.Row(t.rows + 6));
    static const char16_t* const kUnits[] = {u"佰", u"拾", u"万", u"仟", u"佰", u"拾", u"元", u"角", u"分"};
    for (int j = 0; j < 9; ++j)
        for (int row : {t.rows + 2, t.rows + 4})
            list.Text(QString::fromUtf16(kUnits[j]), {boxX(j), t.Row(row), boxX(j + 1), t.Row(row + 1)},
                      ReimbAlign::Centre(), f.body);
    // The sum in cents, behind ¥, is right-aligned into the digit row of the first block. Example:
    // 1234.5 gives ¥123450, seven characters, so boxes 2 to 8 get ¥, 1, 2, 3, 4, 5, 0 and the 分
    // box holds 0.
    const QString digits = QStringLiteral("¥") + QString::number(std::llround(sum * 100));
    for (int j = std::max<int>(0, 9 - digits.size()); j < 9; ++j)
        list.Text(digits.at(j + digits.size() - 9),
                  {boxX(j), t.Row(t.rows + 3), boxX(j + 1), t.Row(t.rows + 4)}, ReimbAlign::Centre(), f.body);
}

void ApprovalRow(ReimbDrawList& list, const ReimbFrame& f, const ReimbBillRecord& form, int y)
{
    const GdiRect& p = f.page;
    list.Text(QStringLiteral("审核:") + form.operator_, {p.left, y, p.right, y + f.H}, ReimbAlign::Left(),
              f.body);
    // The three entries start at 0, one third and two thirds of the page width.
    list.Text(QStringLiteral("出纳:"), {Trunc(p.left + f.W / 3.0), y, p.right, y + f.H}, ReimbAlign::Left(),
              f.body);
    list.Text(QStringLiteral("领款人:") + form.userName, {Trunc(p.left + 2 * f.W / 3.0), y, p.right, y + f.H},
              ReimbAlign::Left(), f.body);
}

} // namespace

ReimbDrawList LayoutExpenseForm(const ReimbFormInput& input, const ReimbMetrics& metrics)
{
    ReimbDrawList list;
    const ReimbFrame f = MakeReimbFrame(input.client, input.scroll, 0.1, 1.1);
    list.Fill(input.client, Qt::white);
    double sum = 0.0;
    for (const FeeSummaryLine& line : input.feeLines)
        sum += line.amount;
    // Head draws the title and the claimant line and returns the y where the table starts.
    const Table t{f, Head(list, f, input, metrics), std::max<int>(kMinRows, input.feeLines.size())};
    Grid(list, t);
    TableTexts(list, t, input, sum);
    Department(list, t, input.form.department, metrics);
    Figures(list, t, sum);
    // The remarks block starts at the table's bottom and returns its own bottom; the approval row
    // follows a fifth of a row lower.
    int y = LayoutRemarks(list, f, input, t.Row(t.rows + 6));
    y += Trunc(0.2 * f.H);
    ApprovalRow(list, f, input.form, y);
    return list;
}
