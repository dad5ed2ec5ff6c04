/*
 * Computes every control's rectangle from the client rect, the label, dash, checkbox and
 * page-label sizes, and the scale. Filters fill two rows split into columns of a 7.5th of the
 * inner width. The tree takes the left eighth below them, the list fills the rest down to a bottom
 * bar three rows tall, and the bar holds the action and paging buttons.
 */
#include "capture/CaptureLayout.h"

#include <array>

using namespace CaptureIds;

namespace {

struct Metrics {
    int L, T, R, B;
    int lw, h, u;
    double c;
    int y1, y2;
    int bw, bh, g;
};

Metrics Measure(const CaptureLayoutInput& in)
{
    Metrics m{};
    const QRect inner = in.client.adjusted(5, 5, -5, -5);
    m.L = inner.left();
    m.T = inner.top();
    // R and B sit one past the inner rect's last pixel, so widths taken as R - L need no +1.
    m.R = in.client.right() + 1 - 5;
    m.B = in.client.bottom() + 1 - 5;
    m.lw = static_cast<int>(in.label.width() * in.scale);
    m.h = static_cast<int>(in.label.height() * 1.5 * in.scale);
    m.u = static_cast<int>(in.label.height() * in.scale);
    m.c = (m.R - m.L) / 7.5;
    m.y1 = static_cast<int>(m.T + 0.5 * m.h);
    m.y2 = static_cast<int>(m.T + 2.2 * m.h);
    // Buttons are two label heights tall with an 80:35 width ratio: u = 14 gives bh = 28, bw =
    // 28*80/35 = 64 and gap g = 6.
    m.bw = 2 * m.u * 80 / 35;
    m.bh = 2 * m.u;
    m.g = static_cast<int>(0.1 * m.bw);
    return m;
}

// A filter cell [cl, cr]: its label from cl + 10 % of the cell, then the field up to cr.
void PlaceCell(std::map<int, QRect>& out, const Metrics& m, double cl, double cr, int y, int label, int field)
{
    // The label starts a tenth into the cell: cl = 0, cr = 100 puts it at x = 10. A zero field id
    // places the label only.
    const int x = static_cast<int>(cl + 0.1 * (cr - cl));
    out[label] = QRect(x, y, m.lw, m.h);
    if (field)
        out[field] = QRect(x + m.lw, y, static_cast<int>(cr) - (x + m.lw), m.h);
}

// A range cell: the label, two fields of equal width and the dash between them.
void PlaceRange(std::map<int, QRect>& out, const Metrics& m, const CaptureLayoutInput& in, double cl,
                double cr, int y, int label, int first, int dash, int second)
{
    PlaceCell(out, m, cl, cr, y, label, 0);
    const int x = out[label].left();
    const int d = in.dash.width();
    // Each field gets half of what is left after the label and dash, so the second field's end can
    // fall a pixel short of cr after rounding.
    const int f = static_cast<int>(0.5 * (cr - d - x - m.lw));
    out[first] = QRect(x + m.lw, y, f, m.h);
    out[dash] = QRect(x + m.lw + f, y, d, m.h);
    out[second] = QRect(x + m.lw + f + d, y, f, m.h);
}

void PlaceFilters(std::map<int, QRect>& out, const Metrics& m, const CaptureLayoutInput& in)
{
    const double L = m.L, c = m.c;
    PlaceCell(out, m, L, L + c, m.y1, LabelCode, EditCode);
    PlaceCell(out, m, L, L + c, m.y2, LabelNumber, EditNumber);
    PlaceCell(out, m, L + c, L + 2 * c, m.y1, LabelSeller, EditSeller);
    PlaceCell(out, m, L + c, L + 2 * c, m.y2, LabelBuyer, EditBuyer);
    PlaceCell(out, m, L + 2 * c, L + 3 * c, m.y1, LabelType, ComboType);
    PlaceCell(out, m, L + 2 * c, L + 3 * c, m.y2, LabelState, ComboState);
    PlaceRange(out, m, in, L + 3 * c, L + 4.5 * c, m.y1, LabelAmount, EditAmountMin, DashAmount,
               EditAmountMax);
    PlaceRange(out, m, in, L + 3 * c, L + 4.5 * c, m.y2, LabelDate, DateFrom, DashDate, DateTo);
    PlaceCell(out, m, L + 4.5 * c, L + 5.5 * c, m.y1, LabelGoods, EditGoods);
    PlaceCell(out, m, L + 4.5 * c, L + 5.5 * c, m.y2, LabelInputter, EditInputter);
    PlaceCell(out, m, L + 5.5 * c, L + 6.2 * c, m.y1, LabelUpload, ComboUpload);
    // The upload combo is widened past its cell by 20 scaled pixels.
    out[ComboUpload].setWidth(out[ComboUpload].width() + static_cast<int>(20 * in.scale));
    // Query is right-aligned with one gap before R, and Reset sits one button-and-gap further
    // left.
    out[Query] = QRect(m.R - m.bw - m.g, m.y1, m.bw, m.bh);
    out[Reset] = QRect(m.R - 2 * (m.bw + m.g), m.y1, m.bw, m.bh);
}

void PlaceBottomBar(std::map<int, QRect>& out, const Metrics& m, const CaptureLayoutInput& in, int treeRight)
{
    // The bar starts three rows above the bottom, and its controls sit on its middle row, with
    // buttons centred in it.
    const int barTop = m.B - 3 * m.h;
    const int row = barTop + m.h;
    const int buttonY = row + (m.h - m.bh) / 2;
    int x = treeRight + 10;
    out[SelectAllPages] = QRect(QPoint(x, row + (m.h - in.checkBox.height()) / 2), in.checkBox);
    x += in.checkBox.width() + 10;
    for (const int id : {Recheck, Print, Delete, AutoBind, Upload}) {
        out[id] = QRect(x, buttonY, m.bw, m.bh);
        x += m.bw + m.g;
    }
    // The right-hand group is laid out leftwards from R - 10: LastPage rightmost, then NextPage, a
    // page-number box half a button wide, PrevPage, FirstPage, and finally the page label.
    x = m.R - 10;
    for (const int id : {LastPage, NextPage}) {
        x -= m.bw;
        out[id] = QRect(x, buttonY, m.bw, m.bh);
        x -= m.g;
    }
    x -= m.bw / 2;
    out[PageNumber] = QRect(x, row, m.bw / 2, m.h);
    x -= m.g;
    for (const int id : {PrevPage, FirstPage}) {
        x -= m.bw;
        out[id] = QRect(x, buttonY, m.bw, m.bh);
        x -= m.g;
    }
    x -= in.pageLabel.width();
    out[PageLabel] = QRect(x, row, in.pageLabel.width(), m.h);
}

} // namespace

std::map<int, QRect> LayoutControls(const CaptureLayoutInput& in)
{
    const Metrics m = Measure(in);
    std::map<int, QRect> out;
    PlaceFilters(out, m, in);
    // Content starts four rows below the top. The tree runs to the bottom, but the list stops
    // where the bottom bar begins.
    const int top = m.T + 4 * m.h;
    const int treeWidth = static_cast<int>((m.R - m.L) * 0.125);
    out[Tree] = QRect(m.L, top, treeWidth, m.B - top);
    const int treeRight = m.L + treeWidth;
    out[List] = QRect(treeRight, top, m.R - treeRight, m.B - 3 * m.h - top);
    PlaceBottomBar(out, m, in, treeRight);
    return out;
}
