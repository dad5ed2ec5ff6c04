/*
 * Computes the rectangles of the company and employee page from its client size alone, with no
 * state kept between calls. The upper frame holds three company buttons over the company list. The
 * lower frame holds a single row of buttons, labels, a combo and an edit, with the user list
 * beneath. Every measure derives from a 20-pixel margin, the inner height H and the scaled gap G.
 */
#include "admin/pages/UserManageLayout.h"

namespace {

QRect Span(int left, int top, int right, int bottom)
{
    // Takes edges rather than a size, so the width is right - left; for example (20, 20, 120, 60)
    // gives a 100 x 40 rectangle.
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

} // namespace

UserManageLayout ComputeUserManageLayout(QSize client, double s, QSize nameExtent, int comboWidth,
                                         bool employee)
{
    UserManageLayout l;
    const int L = 20, T = 20, R = client.width() - 20, B = client.height() - 20;
    const int H = B - T;
    // Button width and height scale with H in integer arithmetic: a client height of 1090 gives H
    // = 1050, A = 80 and Bh = 35.
    const int A = 80 * H / 1050;
    const int Bh = H / 30;
    const int G = static_cast<int>(10 * s);
    const int W1 = static_cast<int>(nameExtent.width() * s);
    const int H1 = static_cast<int>(nameExtent.height() * s);
    const int W2 = comboWidth;
    l.buttonHeight = Bh;

    // For employees the company frame runs down to B. Otherwise it ends 20 pixels above Y3; with T
    // = 20 and H = 1050, Y3 = 440 and Y2 = 420.
    const int Y2 = employee ? B : static_cast<int>(T + 0.4 * H - 20);
    l.companyFrame = Span(L, T, R, Y2);
    const int buttonY = T + H1 + G;
    l.placeCompanyButtons = !employee;
    l.addCompany = QRect(L + 20, buttonY, A, Bh);
    l.modifyCompany = QRect(L + 20 + A + G, buttonY, A, Bh);
    l.deleteCompany = QRect(L + 20 + 2 * (A + G), buttonY, A, Bh);
    // Employees get no company buttons, so the list rises into the button row.
    const int companyListY = employee ? buttonY : buttonY + Bh + G;
    l.companyList = Span(L + 20, companyListY, R - 20, Y2 - G);

    const int Y3 = static_cast<int>(T + 0.4 * H);
    l.userFrame = Span(L, Y3, R, B);
    const int y = Y3 + H1 + G;
    double x = L + 20;
    // Lays controls left to right on one row; x is truncated before each step, so fractional gaps
    // such as 0.5 * 81 = 40.5 lose their fraction at the next control.
    auto place = [&](int width, double gapAfter) {
        const QRect r(static_cast<int>(x), y, width, Bh);
        x = static_cast<int>(x) + width + gapAfter;
        return r;
    };
    l.download = place(A, G);
    l.import = place(A, 0.5 * A + G);
    l.addUser = place(A, G);
    l.modifyUser = place(A, G);
    l.deleteUser = place(A, 0.5 * A + G);
    l.roleLabel = place(W1, 0);
    l.roleCombo = place(W2, 2 * G);
    l.nameLabel = place(W1, 0);
    l.nameEdit = place(2 * A, G);
    l.search = place(A, 0);
    // The list starts one button row plus a gap below the row and stops 2G above the bottom.
    l.userList = Span(L + 20, y + Bh + G, R - 20, B - 2 * G);
    return l;
}
